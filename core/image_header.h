// What the headers of a picture file claim, read before any decoder sees the
// file. Decoders set aside memory for the size a header states, and a file of
// a hundred bytes may state sixteen thousand pixels squared; pictures also
// come from restored backups. The checks here need only the header bytes and
// the file's length.
#pragma once

#include <cstdint>
#include <span>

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

// False when a BMP, PNG, GIF, ICO or CUR header claims a frame beyond the
// frame budget (MAX_FRAME_PIXELS), or more pixels than the file's bytes can
// hold: where pixels are stored as they are (BMP and the bitmaps of icons),
// and for PNG more than deflate could pack into the whole file. True for
// every other format and for headers too short to tell: the decoder then
// refuses them itself.
bool header_claims_fit(ByteSource& source);

}  // namespace icons
