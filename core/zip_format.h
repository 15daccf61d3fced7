// The record layouts of the classic ZIP format that the reader and the
// writer share: little-endian numbers, signatures and the fixed values of
// the archives written here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zip::format {

inline constexpr std::uint32_t LOCAL_SIGNATURE = 0x04034B50;
inline constexpr std::uint32_t DIRECTORY_SIGNATURE = 0x02014B50;
inline constexpr std::uint32_t END_SIGNATURE = 0x06054B50;
inline constexpr std::uint32_t ZIP64_LOCATOR_SIGNATURE = 0x07064B50;

inline constexpr std::size_t LOCAL_HEADER_BYTES = 30;
inline constexpr std::size_t DIRECTORY_HEADER_BYTES = 46;
inline constexpr std::size_t END_BYTES = 22;
inline constexpr std::size_t ZIP64_LOCATOR_BYTES = 20;

inline constexpr std::uint16_t ENCRYPTED = 1 << 0;
inline constexpr std::uint16_t UTF8_NAME = 1 << 11;
inline constexpr std::uint16_t STORED = 0;
inline constexpr std::uint16_t DEFLATED = 8;

// Version 2.0 (deflate) needed, and made by it on host 0, MS-DOS.
inline constexpr std::uint16_t VERSION = 20;
inline constexpr std::uint16_t DOS_TIME = 0x0000;  // 00:00:00
inline constexpr std::uint16_t DOS_DATE = 0x0021;  // 1980-01-01
// A regular file with rw-r--r-- in the upper half, no MS-DOS attributes.
inline constexpr std::uint32_t REGULAR_FILE_ATTRIBUTES = 0x81A4u << 16;

// Enough room for deflate's output in one call, as deflateBound reckons it
// for level 6, in 64 bits.
inline std::uint64_t deflate_room(std::uint64_t n) {
  return n + (n >> 12) + (n >> 14) + (n >> 25) + 64;
}

inline void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

inline std::uint16_t get16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
inline std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return get16(bytes, at) | std::uint32_t{get16(bytes, at + 2)} << 16;
}

}  // namespace zip::format
