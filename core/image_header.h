// What the headers of a picture file claim, read before any decoder sees the
// file. Decoders set aside memory for the size a header states, and a file of
// a hundred bytes may state sixteen thousand pixels squared; pictures also
// come from restored backups. The checks here need only the header bytes and
// the file's length.
#pragma once

#include <cstdint>
#include <span>

#include "core/icons.h"

namespace icons {

// Random access to the bytes of a picture: a file or a buffer in memory.
class ByteSource {
 public:
  virtual std::uint64_t size() const = 0;
  // Fills `out` with the bytes at the offset; false when not all are there.
  virtual bool read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;

 protected:
  ~ByteSource() = default;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// Deflate packs at most 1032 bytes into one.
inline constexpr std::uint64_t MAX_DEFLATE_RATIO = 1032;

// A Huffman-coded JPEG spends at least a bit on every few 8 × 8 blocks of
// its largest component, whatever its sampling: one byte holds no more than
// this many of its pixels.
inline constexpr std::uint64_t MAX_JPEG_PIXELS_PER_BYTE = 4096;

// True when a decoder may be given the file: its header, that of a JPEG,
// PNG, GIF, BMP, ICO, CUR, WebP or TIFF, states sides within the frame budget
// (MAX_FRAME_PIXELS; for a JPEG the given budget, since a JPEG decoder may
// decode at a fraction of its size), and no more pixels than the file's
// bytes can hold: where pixels are stored as they are (BMP and the bitmaps
// of icons), for PNG no more than deflate could pack into the whole file, for
// a Huffman-coded JPEG MAX_JPEG_PIXELS_PER_BYTE to a byte. False for every
// other format and for a JPEG, WebP or TIFF file whose sides cannot be read,
// as a decoder would set aside memory for sides this check never saw. A BMP,
// PNG, GIF or icon header cut too short to tell is left to its decoder,
// which refuses it.
bool header_claims_fit(ByteSource& source, std::uint64_t max_jpeg_pixels = MAX_FRAME_PIXELS);

// True when the file starts as a JPEG file does.
bool is_jpeg(ByteSource& source);

}  // namespace icons
