// Hostile sizes for the icon writer and the size fitter: nothing crashes,
// a list is refused exactly when no faithful file can hold it, and every
// file written agrees with itself: the directory's sizes and offsets chain
// through the image data to the end of the file, and each image holds the
// pixels it was given, bottom row first.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "core/ico.h"

namespace {

// Reads numbers from the fuzzer's bytes; past the end every byte is 0.
class Input {
 public:
  explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t u8() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  std::uint16_t u16() {
    const std::uint8_t low = u8();
    return static_cast<std::uint16_t>(low | u8() << 8);
  }
  std::uint32_t u32() {
    const std::uint16_t low = u16();
    return low | std::uint32_t{u16()} << 16;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

void check(bool ok) {
  if (!ok) std::abort();
}

std::uint64_t read_le(const std::vector<std::uint8_t>& file, std::uint64_t at, int bytes) {
  check(at + bytes <= file.size());
  std::uint64_t v = 0;
  for (int i = bytes; i-- > 0;) v = v << 8 | file[at + i];
  return v;
}

void check_fit(Input& in) {
  const std::uint32_t w = in.u32(), h = in.u32(), t = in.u32();
  const bool cover = in.u8() & 1;
  const ico::FitSize fit = ico::fit_size(w, h, t, cover);
  check(fit.width >= 1 && fit.height >= 1);
  const std::uint32_t side = std::max<std::uint32_t>(t, 1);
  if (w == 0 || h == 0) {
    check(fit.width == side && fit.height == side);
    return;
  }
  if (cover) {
    check(std::min(fit.width, fit.height) == side && std::max(fit.width, fit.height) >= side);
  } else {
    check(std::max(fit.width, fit.height) == side && std::min(fit.width, fit.height) <= side);
  }
  // The proportion never turns round.
  if (w <= h) check(fit.width <= fit.height);
  if (h <= w) check(fit.height <= fit.width);
}

void check_image(const std::vector<std::uint8_t>& file, std::uint64_t at,
                 const ico::SquareImage& image) {
  const std::uint64_t s = image.size;
  check(read_le(file, at, 4) == 40 && read_le(file, at + 4, 4) == s &&
        read_le(file, at + 8, 4) == 2 * s);
  check(read_le(file, at + 12, 2) == 1 && read_le(file, at + 14, 2) == 32);
  for (std::uint64_t i = 16; i < 40; ++i) check(file[at + i] == 0);
  const std::uint64_t row = s * 4;
  for (std::uint64_t y = 0; y < s; ++y) {
    const std::uint64_t written = at + 40 + (s - 1 - y) * row;
    check(std::memcmp(file.data() + written, image.pixels.data() + y * row, row) == 0);
  }
  const std::uint64_t mask = at + 40 + s * row;
  for (std::uint64_t i = mask; i < at + ico::image_data_bytes(s); ++i) check(file[i] == 0);
}

void check_file(const std::vector<std::uint8_t>& file, std::span<const ico::SquareImage> images) {
  const std::uint64_t n = images.size();
  check(read_le(file, 0, 2) == 0 && read_le(file, 2, 2) == 1 && read_le(file, 4, 2) == n);
  std::uint64_t next = 6 + 16 * n;
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t entry = 6 + 16 * i, s = images[i].size;
    const std::uint64_t edge = s == 256 ? 0 : s;
    check(file[entry] == edge && file[entry + 1] == edge && file[entry + 2] == 0 &&
          file[entry + 3] == 0);
    check(read_le(file, entry + 4, 2) == 1 && read_le(file, entry + 6, 2) == 32);
    const std::uint64_t size = read_le(file, entry + 8, 4), offset = read_le(file, entry + 12, 4);
    check(size == 40 + s * s * 4 + s * ((s + 31) / 32) * 4);
    check(offset == next && offset + size <= file.size());
    check_image(file, offset, images[i]);
    next = offset + size;
  }
  check(next == file.size());
}

struct Claim {
  std::uint32_t side;
  std::size_t length;
};

// Each image's side and pixel bytes; past the pool's end an image gets what
// the pool holds.
std::vector<Claim> read_claims(Input& in, std::size_t pool_size) {
  std::vector<Claim> claims(in.u8() % 9);
  for (Claim& claim : claims) {
    std::uint32_t side = in.u16();
    side = side & 0x8000 ? in.u32() : side % 272;
    const std::uint8_t slack = in.u8();
    const std::uint64_t needed = side > 0xFFFF ? UINT64_MAX : std::uint64_t{side} * side * 4;
    const std::uint64_t length =
        slack & 1 ? needed - std::min<std::uint64_t>(needed, slack / 2 + 1) : needed + slack / 2;
    claim = {side, static_cast<std::size_t>(std::min<std::uint64_t>(length, pool_size))};
  }
  return claims;
}

void check_ico(Input& in, std::span<const std::uint8_t> bytes) {
  // The images' pixels: the input repeated to fill the largest image.
  static std::vector<std::uint8_t> pool(std::size_t{ico::MAX_SIDE} * ico::MAX_SIDE * 4 + 200);
  const std::vector<Claim> claims = read_claims(in, pool.size());
  std::size_t filled = 0;
  for (const Claim& claim : claims) filled = std::max(filled, claim.length);
  for (std::size_t i = 0; i < filled; ++i) pool[i] = bytes.empty() ? 0 : bytes[i % bytes.size()];

  std::vector<ico::SquareImage> images;
  bool writable = !claims.empty();
  for (const Claim& claim : claims) {
    images.push_back({std::span(pool).first(claim.length), claim.side});
    writable = writable && claim.side >= 1 && claim.side <= ico::MAX_SIDE &&
               claim.length >= std::uint64_t{claim.side} * claim.side * 4;
  }
  const auto file = ico::write_ico(images);
  check(file.has_value() == writable);
  if (file) check_file(*file, images);
}

void check_unpremultiply(std::span<const std::uint8_t> pixels) {
  const std::vector<std::uint8_t> straight = ico::unpremultiply(pixels);
  check(straight.size() == pixels.size());
  const std::size_t whole = pixels.size() / 4 * 4;
  for (std::size_t i = 0; i < whole; i += 4) {
    const std::uint8_t a = pixels[i + 3];
    check(straight[i + 3] == a);
    for (std::size_t c = i; c < i + 3; ++c) {
      if (a == 0) check(straight[c] == 0);
      if (a == 255) check(straight[c] == pixels[c]);
      // Rounded to the nearest: within half a step of the exact colour.
      if (pixels[c] <= a && a != 0) check(2 * std::abs(straight[c] * a - pixels[c] * 255) <= a);
    }
  }
  check(std::equal(pixels.begin() + whole, pixels.end(), straight.begin() + whole));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Input in(bytes);
  check_fit(in);
  check_ico(in, bytes);
  check_unpremultiply(bytes);
  return 0;
}
