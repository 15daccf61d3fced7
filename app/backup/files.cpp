// The file and system calls of backups and restores with Win32.
#include <algorithm>
#include <array>

#include "app/backup/backup.h"
#include "app/render/ico_make.h"
#include "app/render/icons.h"
#include "app/render/pictures.h"
#include "app/win/util.h"
#include "app/win/error.h"
#include "app/win/handle.h"
#include "app/win/text.h"
#include "core/ico.h"

namespace backup {
namespace {

std::wstring wide(std::string_view path) { return win::to_utf16(path); }

std::string last_error_text() { return win::system_message(GetLastError()); }

// Reads at explicit offsets, so no call depends on where the one before it stopped. The size is
// the one found when the file was opened.
class WinInput final : public InputFile {
 public:
  WinInput(win::UniqueHandle file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  std::uint64_t size() const override { return size_; }
  // Fills the whole span or fails: reaching the end of the file early gives false, although part
  // of the span may have been written by then. An empty span succeeds without a read.
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      OVERLAPPED at{};
      const std::uint64_t position = offset + done;
      // The 64-bit position goes in as two halves: 0x100000010 becomes Offset 0x10 and OffsetHigh
      // 1.
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      // ReadFile takes a 32-bit count, so at most 1 GiB is asked for at a time; a span of 2.5 GiB
      // needs at least three rounds.
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
      DWORD n = 0;
      if (!ReadFile(file_.get(), out.data() + done, chunk, &n, &at) || n == 0) return false;
      done += n;
    }
    return true;
  }

 private:
  win::UniqueHandle file_;
  std::uint64_t size_;
};

class WinOutput final : public OutputFile {
 public:
  explicit WinOutput(win::UniqueHandle file) : file_(std::move(file)) {}
  std::expected<void, std::string> write(std::span<const std::uint8_t> bytes) override {
    // write_all hands back the error code itself, zero for success, so the last error is not
    // consulted here.
    if (const DWORD error = util::write_all(file_.get(), bytes))
      return std::unexpected(win::system_message(error));
    return {};
  }
  // Lets the caller hear of a failed close; leaving it to the destructor would give the error
  // nowhere to go.
  std::expected<void, std::string> close() override {
    if (!file_.close()) return std::unexpected(last_error_text());
    return {};
  }

 private:
  win::UniqueHandle file_;
};

// Share mode 0 keeps everyone else from opening the file while it is written. Callers test the
// handle and read the last error themselves.
win::UniqueHandle create(const std::string& path, DWORD disposition) {
  return win::UniqueHandle(CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool is_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled out
  // before that bit is tested.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Returns zero or the Win32 error. The folder itself is tried first, and its parents only when the
// path to it is missing: for C:\a\b on an empty drive, b fails, a is created, and b is tried
// again.
DWORD make_folders(const std::filesystem::path& folder) {
  if (is_folder(folder.wstring()) || CreateDirectoryW(folder.c_str(), nullptr)) return 0;
  DWORD error = GetLastError();
  const std::filesystem::path parent = folder.parent_path();
  // The parent of a root is the root itself and the parent of a lone name is empty; both end the
  // recursion.
  if (error == ERROR_PATH_NOT_FOUND && !parent.empty() && parent != folder) {
    if (const DWORD parent_error = make_folders(parent)) return parent_error;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return 0;
    error = GetLastError();
  }
  // Another process may have made the folder between the check and the call, so a folder that is
  // there now counts as success whatever the error was.
  return is_folder(folder.wstring()) ? 0 : error;
}

}  // namespace

// A separator is added only where one is missing: C:\x and a.png give C:\x\a.png. An empty folder
// adds none, so the name stays relative and does not point at the drive's root.
std::string WinPlatform::join(std::string_view folder, std::string_view name) const {
  std::string path(folder);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  return path + std::string(name);
}

std::expected<std::unique_ptr<InputFile>, std::string> WinPlatform::open(const std::string& path) {
  // Others may read, rename or delete the file meanwhile, but not open it for writing, which keeps
  // the size taken below true for later reads. Opening fails while someone else holds the file
  // open for writing.
  win::UniqueHandle file(CreateFileW(wide(path).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::unexpected(last_error_text());
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return std::unexpected(last_error_text());
  return std::make_unique<WinInput>(std::move(file), static_cast<std::uint64_t>(size.QuadPart));
}

std::expected<std::unique_ptr<OutputFile>, CreateError> WinPlatform::create_new(
    const std::string& path) {
  win::UniqueHandle file = create(path, CREATE_NEW);
  if (file) return std::make_unique<WinOutput>(std::move(file));
  // Saved first, because the call to exists below can overwrite the last error.
  const DWORD error = GetLastError();
  // A folder, or a file being deleted, refuses access where a file would
  // say that it exists.
  const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                     (error == ERROR_ACCESS_DENIED && exists(path));
  return std::unexpected(CreateError{win::system_message(error), taken});
}

std::expected<std::unique_ptr<OutputFile>, std::string> WinPlatform::create_always(
    const std::string& path) {
  // An existing file of this name is emptied.
  win::UniqueHandle file = create(path, CREATE_ALWAYS);
  if (!file) return std::unexpected(last_error_text());
  return std::make_unique<WinOutput>(std::move(file));
}

// Folders count as well. A path whose attributes cannot be read, for whatever reason, counts as
// absent.
bool WinPlatform::exists(const std::string& path) {
  return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::expected<void, std::string> WinPlatform::copy(const std::string& from, const std::string& to) {
  // FALSE lets the copy replace an existing target.
  if (!CopyFileW(wide(from).c_str(), wide(to).c_str(), FALSE))
    return std::unexpected(last_error_text());
  return {};
}

std::expected<void, std::string> WinPlatform::rename(const std::string& from,
                                                     const std::string& to) {
  // Write-through holds the call until the move has reached the disk. Copying is not allowed for,
  // so a move to another volume fails.
  if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return std::unexpected(last_error_text());
  return {};
}

// Deletes files, not folders, and reports no failure to the caller.
void WinPlatform::remove(const std::string& path) { DeleteFileW(wide(path).c_str()); }

std::expected<void, std::string> WinPlatform::make_folder(const std::string& path) {
  if (const DWORD error = make_folders(std::filesystem::path(wide(path))))
    return std::unexpected(win::system_message(error));
  return {};
}

std::vector<std::string> WinPlatform::list_pictures(const std::string& folder) {
  std::vector<std::string> paths;
  for (const std::filesystem::path& path : pictures::list(std::filesystem::path(wide(folder))))
    paths.push_back(win::to_utf8(path.wstring()));
  return paths;
}

bool WinPlatform::decodes(std::span<const std::uint8_t> bytes) {
  // A small side keeps the check cheap: the decoder still reads every pixel.
  return icons::decode_image_bytes(bytes, 64).has_value();
}

std::optional<std::vector<std::uint8_t>> WinPlatform::icon_file(const std::string& path,
                                                                std::int32_t index) {
  return icons::path_icon_ico(path, index);
}

std::string WinPlatform::expand(std::string_view path) { return util::expand_env(path); }

}  // namespace backup
