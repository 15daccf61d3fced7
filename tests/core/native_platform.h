// The file calls of backups and restores over std::filesystem, for the
// core tests (natively and under Wine) and the benchmarks. Pictures "decode" when their header is one
// of the picture formats and claims no more than the file holds; the icon
// of a library "file" at an index is a one-colour ICO made from the index,
// given only while the file exists.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "core/backup.h"
#include "core/backup_archive.h"
#include "core/ico.h"
#include "core/image_header.h"

namespace test {

namespace fs = std::filesystem;

// UTF-8 texts as paths: MinGW would widen each byte of a plain string.
inline fs::path as_path(std::string_view utf8) {
  // A path built from char8_t text is read as UTF-8 on every platform, which is why the bytes are
  // copied into a u8string first.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string as_text(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// Gives random access to an open file. The size is taken once at opening, and a read either fills
// the whole span or returns false.
class NativeInput final : public backup::InputFile {
 public:
  NativeInput(std::ifstream in, std::uint64_t size) : in_(std::move(in)), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    // The offset is tested first so that the subtraction cannot wrap. With a size of 10, offset 8
    // and 3 bytes fails because only 2 remain; offset 10 with an empty span passes.
    if (offset > size_ || out.size() > size_ - offset) return false;
    // An earlier short read leaves the stream in a failed state, in which the seek and the read
    // would do nothing.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return in_.gcount() == static_cast<std::streamsize>(out.size());
  }

 private:
  std::ifstream in_;
  std::uint64_t size_;
};

class NativeOutput final : public backup::OutputFile {
 public:
  explicit NativeOutput(std::ofstream out) : out_(std::move(out)) {}
  std::expected<void, std::string> write(std::span<const std::uint8_t> bytes) override {
    // The limit is tested before anything is written, so a refused call leaves the file as it was.
    // With a limit of 100 and 90 bytes written, 10 more pass and 11 are refused.
    if (fail_writes_after && written_ + bytes.size() > *fail_writes_after)
      return std::unexpected(std::string("disk full"));
    out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out_) return std::unexpected(std::string("write failed"));
    written_ += bytes.size();
    return {};
  }
  std::expected<void, std::string> close() override {
    // Closing flushes what the stream still buffers, so an error that write() could not see yet
    // surfaces here.
    out_.close();
    if (!out_) return std::unexpected(std::string("close failed"));
    return {};
  }
  // Empty means no limit. create_always sets it from the platform's field of the same name;
  // create_new leaves it empty.
  std::optional<std::uint64_t> fail_writes_after;

 private:
  std::ofstream out_;
  std::uint64_t written_ = 0;
};

inline bool has_picture_signature(std::span<const std::uint8_t> bytes) {
  // The length is compared first, because std::equal would otherwise read past the end of a short
  // span.
  auto starts = [&](std::initializer_list<std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
  };
  return starts({0xFF, 0xD8, 0xFF}) || starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}) ||
         starts({'G', 'I', 'F', '8'}) || starts({'B', 'M'}) || starts({0, 0, 1, 0});
}

// The headers of a 16 x 16 JPEG (a frame's sides are read before any decoder
// is given a picture), then `length` bytes of the seed.
inline std::vector<std::uint8_t> seeded_jpeg(std::uint8_t seed, int length = 200) {
  std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0,    16, 'J', 'F', 'I', 'F', 0, 1,
                                     1,    0,    0,    1,    0,    1,  0,   0,   0xFF, 0xC0, 0, 11,
                                     8,    0,    16,   0,    16,   1,  1,   0x11, 0};
  // Different seeds give different bytes, since 31 is odd and the sum wraps at 256. Seed 1 at i =
  // 100 gives 31 + 3 = 34.
  for (int i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(seed * 31 + i % 97));
  return bytes;
}

// A one-colour ICO of 16 pixels; its colour tells the index apart.
inline std::vector<std::uint8_t> one_colour_ico(std::int32_t index, std::uint32_t side = 16) {
  // The side is widened before multiplying, so the product is computed in size_t: 16 * 16 * 4 =
  // 1024 bytes, four per pixel.
  std::vector<std::uint8_t> pixels(std::size_t{side} * side * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    // The low 16 bits of the index go into the first two bytes of each pixel: 258 gives 2 and 1,
    // and -3 gives 0xFD and 0xFF. The third byte follows the position instead.
    pixels[i] = static_cast<std::uint8_t>(index);
    pixels[i + 1] = static_cast<std::uint8_t>(index >> 8);
    pixels[i + 2] = static_cast<std::uint8_t>(i);
    pixels[i + 3] = 255;
  }
  const ico::SquareImage image{pixels, side};
  return ico::write_ico(std::span(&image, 1)).value();
}

// Runs backup code against real files. The public fields at the end are switches a test sets
// beforehand to define variables or to make creations and writes fail at a chosen point.
class NativePlatform : public backup::Platform {
 public:
  std::string join(std::string_view folder, std::string_view name) const override {
    // With std::filesystem's operator/, an absolute name replaces the folder instead of being
    // appended to it.
    return as_text(as_path(folder) / as_path(name));
  }
  std::expected<std::unique_ptr<backup::InputFile>, std::string> open(
      const std::string& text) override {
    const fs::path path = as_path(text);
    std::error_code error;
    // Folders are refused here too, not only missing paths.
    if (!fs::is_regular_file(path, error)) return std::unexpected(std::string("no such file"));
    const std::uint64_t size = fs::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    // The error now holds the outcome of file_size, whose return value means nothing when it
    // failed.
    if (error || !in) return std::unexpected(std::string("cannot open"));
    return std::make_unique<NativeInput>(std::move(in), size);
  }
  std::expected<std::unique_ptr<backup::OutputFile>, backup::CreateError> create_new(
      const std::string& path) override {
    // Counted before the test below, so each call uses up the allowance, even one that ends in
    // "exists". With a limit of 2, the third call is the first to be denied.
    ++creations;
    if (fail_create_new_after && creations > *fail_create_new_after)
      return std::unexpected(backup::CreateError{"access denied", false});
    // Not atomic, which a test that writes alone does not need.
    if (exists(path)) return std::unexpected(backup::CreateError{"exists", true});
    std::ofstream out(as_path(path), std::ios::binary);
    if (!out) return std::unexpected(backup::CreateError{"cannot create", false});
    return std::make_unique<NativeOutput>(std::move(out));
  }
  std::expected<std::unique_ptr<backup::OutputFile>, std::string> create_always(
      const std::string& path) override {
    std::ofstream file(as_path(path), std::ios::binary | std::ios::trunc);
    if (!file) return std::unexpected(std::string("cannot create"));
    auto out = std::make_unique<NativeOutput>(std::move(file));
    // The limit is copied when the file is created, so changing it later affects only files
    // created after that.
    out->fail_writes_after = fail_writes_after;
    return out;
  }
  bool exists(const std::string& path) override {
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone still counts as taking
    // the name.
    return fs::exists(fs::symlink_status(as_path(path), error));
  }
  std::expected<void, std::string> copy(const std::string& from, const std::string& to) override {
    std::error_code error;
    // MinGW's copy_file refuses an existing destination even when told to
    // overwrite it.
    if (fs::exists(as_path(from), error)) fs::remove(as_path(to), error);
    // copy_file sets the error anew, so a failed removal above is reported only if the copy fails
    // as well. The source is checked before that removal so that a missing source does not cost
    // the old destination.
    fs::copy_file(as_path(from), as_path(to), fs::copy_options::overwrite_existing, error);
    if (error) return std::unexpected(error.message());
    return {};
  }
  std::expected<void, std::string> rename(const std::string& from, const std::string& to) override {
    std::error_code error;
    // An existing file at the destination is replaced.
    fs::rename(as_path(from), as_path(to), error);
    if (error) return std::unexpected(error.message());
    return {};
  }
  void remove(const std::string& path) override {
    std::error_code ignored;
    fs::remove(as_path(path), ignored);
  }
  std::expected<void, std::string> make_folder(const std::string& path) override {
    std::error_code error;
    fs::create_directories(as_path(path), error);
    // Missing parents are created as well, and an error is passed over when the folder is there
    // afterwards.
    if (error && !fs::is_directory(as_path(path))) return std::unexpected(error.message());
    return {};
  }
  std::vector<std::string> list_pictures(const std::string& folder) override {
    std::vector<std::string> paths;
    std::error_code error;
    // A folder that cannot be opened yields an end iterator, and so an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(as_path(folder), error))
      if (entry.is_regular_file() && backup::is_picture_file(as_text(entry.path().filename())))
        paths.push_back(as_text(entry.path()));
    // Directory iteration has no specified order; sorting keeps results the same from run to run.
    std::ranges::sort(paths);
    return paths;
  }
  bool decodes(std::span<const std::uint8_t> bytes) override {
    icons::MemorySource source(bytes);
    // The header is examined only for bytes that start with a known signature, and both checks
    // must pass.
    return has_picture_signature(bytes) && icons::header_claims_fit(source);
  }
  std::optional<std::vector<std::uint8_t>> icon_file(const std::string& path,
                                                     std::int32_t index) override {
    std::error_code error;
    if (!fs::is_regular_file(as_path(path), error)) return std::nullopt;
    return one_colour_ico(index);
  }
  // Replaces %name% with its value, case-sensitively and in the order of the list; unknown
  // references stay as they are. With A set to C:\x, %A%\b becomes C:\x\b. Each search starts
  // again at the front, so a value must not contain its own reference.
  std::string expand(std::string_view path) override {
    std::string out(path);
    for (const auto& [name, value] : variables) {
      const std::string reference = "%" + name + "%";
      for (std::size_t at; (at = out.find(reference)) != std::string::npos;)
        out.replace(at, reference.size(), value);
    }
    return out;
  }

  std::vector<std::pair<std::string, std::string>> variables;
  std::optional<std::uint64_t> fail_writes_after;        // of the archive being written
  std::optional<std::size_t> fail_create_new_after;      // creations that succeed first
  std::size_t creations = 0;
};

// Every file under the folder, as paths relative to it.
inline std::set<std::string> files_under(const fs::path& folder) {
  std::set<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    if (entry.is_directory()) continue;
    // The generic form uses forward slashes on Windows too, so expected sets can be written one
    // way. Folders are skipped, so an empty one leaves no trace in the set.
    const std::u8string relative = fs::relative(entry.path(), folder).generic_u8string();
    files.emplace(relative.begin(), relative.end());
  }
  return files;
}

inline std::vector<std::uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators take every byte, whitespace included, and binary mode prevents newline
  // translation. A file that cannot be opened gives an empty vector, just like an empty file.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  // An ofstream does not create folders, so the parent has to exist first. The temporary stream
  // closes at the end of its statement, so the data is flushed before the function returns.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace test
