/*
 * Reads byte ranges of a file through a single buffered window. A small read is copied from the
 * window, which is refilled from the requested offset when it does not hold the whole range; a
 * larger one goes straight to the file. Both end in a loop that gives each read its own offset, so
 * no file position is kept between calls.
 */
#include "app/render/file_source.h"

#include <algorithm>
#include <cstring>

namespace icons {

FileSource::FileSource(const std::filesystem::path& path)
    : file_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr)) {
  LARGE_INTEGER size{};
  if (file_ && GetFileSizeEx(file_.get(), &size)) size_ = static_cast<std::uint64_t>(size.QuadPart);
}

bool FileSource::read(std::uint64_t offset, std::span<std::uint8_t> out) {
  // Subtracting avoids the overflow that offset + out.size() could have: with size 100, 10 bytes
  // at 90 pass and 11 fail.
  if (offset > size_ || out.size() > size_ - offset) return false;
  if (out.size() > WINDOW) return read_at(offset, out);
  if (offset < window_at_ || offset + out.size() > window_at_ + window_.size()) {
    if (!fill(offset)) return false;
  }
  std::memcpy(out.data(), window_.data() + (offset - window_at_), out.size());
  return true;
}

bool FileSource::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  while (!out.empty()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(out.size(), 1u << 30));
    DWORD got = 0;
    // A file cut short since it was opened ends the read.
    if (!ReadFile(file_.get(), out.data(), chunk, &got, &at) || got == 0) return false;
    offset += got;
    out = out.subspan(got);
  }
  return true;
}

bool FileSource::fill(std::uint64_t offset) {
  // Shorter near the end of the file, yet long enough for the request, which read has already
  // checked.
  window_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(WINDOW, size_ - offset)));
  if (!read_at(offset, window_)) {
    // A half-filled window must not serve later reads.
    window_.clear();
    return false;
  }
  window_at_ = offset;
  return true;
}

bool same_bytes(ByteSource& a, ByteSource& b) {
  if (a.size() != b.size()) return false;
  std::vector<std::uint8_t> piece_a(FileSource::WINDOW), piece_b(FileSource::WINDOW);
  for (std::uint64_t at = 0; at < a.size(); at += FileSource::WINDOW) {
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(FileSource::WINDOW, a.size() - at));
    const std::span<std::uint8_t> x = std::span(piece_a).first(n), y = std::span(piece_b).first(n);
    // Equal sizes were checked first, so n fits both.
    if (!a.read(at, x) || !b.read(at, y) || !std::ranges::equal(x, y)) return false;
  }
  return true;
}

}  // namespace icons
