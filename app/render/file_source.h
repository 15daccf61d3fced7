// A picture file read in place: its headers checked, compared with another
// file and copied piece by piece, without the whole file in memory.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "app/win/handle.h"
#include "core/image_header.h"

namespace icons {

// A file opened for reading, its length taken when it was opened. Others may
// read it meanwhile but not write it, so the bytes checked are the bytes
// used. Small reads are served from a window of the file, so that walking a
// header byte by byte does not cost a system call each.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::filesystem::path& path);
  bool is_open() const { return static_cast<bool>(file_); }
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override;

  // The pieces that copying and comparing go by.
  static constexpr std::size_t WINDOW = 64 * 1024;

 private:
  bool read_at(std::uint64_t offset, std::span<std::uint8_t> out);
  bool fill(std::uint64_t offset);

  win::UniqueHandle file_;
  std::uint64_t size_ = 0;
  std::uint64_t window_at_ = 0;
  std::vector<std::uint8_t> window_;
};

// True when both hold the same bytes, compared a window at a time.
bool same_bytes(ByteSource& a, ByteSource& b);

}  // namespace icons
