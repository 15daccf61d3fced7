// Writes icon files the way the program makes them, for readers we did not
// write to open: for each sample NAME, NAME.ico and, per image in file order,
// NAME.SIDE.bgra with the straight pixels the image was given; samples.txt
// lists each sample's name and sides.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ico.h"

namespace {

struct Sample {
  const char* name;
  std::vector<std::uint32_t> sides;
};

const Sample SAMPLES[] = {
    {"one", {16}},
    {"picture_sizes", {16, 32, 48, 64, 128, 256}},
    {"exact_sizes", {16, 32, 48, 256}},
    {"tiny", {1, 2, 3}},
    {"odd", {33, 255}},
    {"given_order", {48, 16}},
};

// Premultiplied pixels of every alpha from 0 to 255, so that the straight
// colours the readers see come out of unpremultiply's rounding and clamping.
std::vector<std::uint8_t> premultiplied(std::uint32_t side) {
  std::vector<std::uint8_t> pixels(std::size_t{side} * side * 4);
  for (std::size_t p = 0; p < pixels.size() / 4; ++p) {
    const auto alpha = static_cast<std::uint8_t>(p * 37 + side);
    for (std::size_t c = 0; c < 3; ++c)
      pixels[p * 4 + c] = static_cast<std::uint8_t>((p * (c + 3) + c * 50) % (alpha + 1u));
    pixels[p * 4 + 3] = alpha;
  }
  return pixels;
}

bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool write_sample(const std::filesystem::path& folder, const Sample& sample, std::ofstream& list) {
  std::vector<std::vector<std::uint8_t>> straight;
  std::vector<ico::SquareImage> images;
  straight.reserve(sample.sides.size());
  for (std::uint32_t side : sample.sides) {
    straight.push_back(ico::unpremultiply(premultiplied(side)));
    images.push_back({straight.back(), side});
  }
  const auto file = ico::write_ico(images);
  if (!file) {
    std::fprintf(stderr, "%s: %s\n", sample.name, file.error().c_str());
    return false;
  }
  const std::string name = sample.name;
  if (!write_file(folder / (name + ".ico"), *file)) return false;
  list << name;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::string side = std::to_string(sample.sides[i]);
    if (!write_file(folder / (name + "." + side + ".bgra"), straight[i])) return false;
    list << ' ' << side;
  }
  list << '\n';
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_samples FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::ofstream list(folder / "samples.txt");
  for (const Sample& sample : SAMPLES) {
    if (!write_sample(folder, sample, list)) return 1;
  }
  return list ? 0 : 1;
}
