// Icon files made under Windows: from picture bytes of every format the
// imaging component writes, from picture files at the byte limit, and from
// the icon resource of a program the build makes with three sizes of its own.
// Every file made is read back by the imaging component's icon decoder, a
// reader we did not write.
#include "app/render/ico_make.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/win/text.h"
#include "core/ico.h"
#include "core/picture_files.h"
#include "tests/app/render/picture_bytes.h"
#include "tests/app/support.h"

namespace {

namespace fs = std::filesystem;
using test::Bgra;
using test::Bytes;
using test::Image;

constexpr Bgra GREEN{0, 255, 0, 255}, RED{0, 0, 255, 255}, BLUE{255, 0, 0, 255};
constexpr Bgra CLEAR{0, 0, 0, 0};

// A 100 × 50 picture in three upright bands: green to column 24, red to
// column 74, blue after.
Image bands() {
  return test::make_image(100, 50, [](std::uint32_t x, std::uint32_t) {
    return x < 25 ? GREEN : x < 75 ? RED : BLUE;
  });
}

// One image of an icon file as the imaging component's decoder reads it.
struct ReadImage {
  std::uint32_t side = 0;
  Image straight;
};

Bgra pixel(const Image& image, std::uint32_t x, std::uint32_t y) {
  Bgra c{};
  std::memcpy(&c, &image.pixels[(std::size_t{y} * image.width + x) * 4], 4);
  return c;
}

bool close_to(Bgra a, Bgra b, int tolerance) {
  return std::abs(a.b - b.b) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.r - b.r) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string text(Bgra c) {
  return "(" + std::to_string(c.b) + ", " + std::to_string(c.g) + ", " + std::to_string(c.r) +
         ", " + std::to_string(c.a) + ")";
}

// Every image of the icon file in file order, straight BGRA; none when the
// decoder does not take the file or any image of it.
std::optional<std::vector<ReadImage>> decode_ico(const Bytes& file) {
  const auto factory = test::wic_factory();
  win::ComPtr<IWICStream> stream;
  win::ComPtr<IWICBitmapDecoder> decoder;
  UINT count = 0;
  if (!factory || FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(file.data()),
                                          static_cast<DWORD>(file.size()))) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), &GUID_VendorMicrosoft,
                                              WICDecodeMetadataCacheOnDemand, &decoder)) ||
      FAILED(decoder->GetFrameCount(&count)))
    return std::nullopt;
  GUID container{};
  if (FAILED(decoder->GetContainerFormat(&container)) || container != GUID_ContainerFormatIco)
    return std::nullopt;
  std::vector<ReadImage> images;
  for (UINT i = 0; i < count; ++i) {
    win::ComPtr<IWICBitmapFrameDecode> frame;
    win::ComPtr<IWICFormatConverter> converter;
    UINT w = 0, h = 0;
    if (FAILED(decoder->GetFrame(i, &frame)) || FAILED(frame->GetSize(&w, &h)) || w != h ||
        FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
      return std::nullopt;
    Image image{Bytes(std::size_t{w} * h * 4), w, h};
    if (FAILED(converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(image.pixels.size()),
                                     image.pixels.data())))
      return std::nullopt;
    images.push_back({w, std::move(image)});
  }
  return images;
}

std::optional<std::wstring> samples_folder() {
  wchar_t folder[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"VORLAPAN_ICO_SAMPLES", folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  return std::wstring(folder, n);
}

void write_bytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The icon file read as decode_ico does; when VORLAPAN_ICO_SAMPLES names a
// folder, also left there as the sample `name` for the foreign readers'
// script (tests/ico/check_ico.py), which must see the same images with the
// same pixels.
std::optional<std::vector<ReadImage>> read_ico(const Bytes& file, const std::string& name) {
  auto images = decode_ico(file);
  const auto folder = samples_folder();
  if (!images || !folder) return images;
  const fs::path at(*folder);
  write_bytes(at / (name + ".ico"), file);
  std::string line = name;
  for (const ReadImage& image : *images) {
    write_bytes(at / (name + "." + std::to_string(image.side) + ".bgra"), image.straight.pixels);
    line += " " + std::to_string(image.side);
  }
  std::ofstream(at / "samples.txt", std::ios::app) << line << "\n";
  return images;
}

std::vector<std::uint32_t> sides_of(const std::vector<ReadImage>& images) {
  std::vector<std::uint32_t> sides;
  for (const ReadImage& image : images) sides.push_back(image.side);
  return sides;
}

// A pixel expected at (x, y) of the image of a given side.
struct Expected {
  std::uint32_t side, x, y;
  Bgra colour;
};

class IcoMake : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    dir_ = test::fresh_temp_path(L"ico-make");
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    CoUninitialize();
  }
  fs::path write(const wchar_t* name, const Bytes& bytes) const {
    const fs::path path = dir_ / name;
    write_bytes(path, bytes);
    return path;
  }
  static Bytes read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

// The three bands through each format: with cover the middle of the picture
// fills each square up to the smaller side; without it the whole picture is
// fitted up to the larger side, with clear rows above and below.
TEST_F(IcoMake, APictureOfEachFormatAtTheSizesItFills) {
  struct Format {
    const char* name;
    GUID container;
    int tolerance;  // JPEG is lossy
  };
  const Format formats[] = {
      {"PNG", GUID_ContainerFormatPng, 8},
      {"JPEG", GUID_ContainerFormatJpeg, 48},
      {"BMP", GUID_ContainerFormatBmp, 8},
      {"GIF", GUID_ContainerFormatGif, 8},
  };
  struct Fit {
    bool cover;
    std::vector<std::uint32_t> sides;
    std::vector<Expected> pixels;
  };
  const Fit fits[] = {
      // At 48 the picture is 96 × 48 and its columns 24 to 71 are kept: all
      // red but for the blend at the band edges.
      {true,
       {16, 32, 48},
       {{48, 4, 24, RED}, {48, 24, 0, RED}, {48, 43, 47, RED}, {16, 8, 8, RED}}},
      // At 64 the picture is 64 × 32 in rows 16 to 47.
      {false,
       {16, 32, 48, 64},
       {{64, 32, 0, CLEAR},
        {64, 32, 15, CLEAR},
        {64, 32, 48, CLEAR},
        {64, 32, 63, CLEAR},
        {64, 3, 32, GREEN},
        {64, 32, 16, RED},
        {64, 32, 47, RED},
        {64, 60, 32, BLUE},
        {16, 8, 3, CLEAR},
        {16, 8, 8, RED}}},
  };
  for (const Format& format : formats) {
    const Bytes picture = test::encode(format.container, bands());
    ASSERT_FALSE(picture.empty()) << format.name;
    for (const Fit& fit : fits) {
      SCOPED_TRACE(std::string(format.name) + (fit.cover ? ", cover" : ", whole"));
      const auto made = icons::image_bytes_to_ico(picture, fit.cover);
      ASSERT_TRUE(made);
      EXPECT_EQ(made->source_size, 100u);
      const auto images =
          read_ico(made->file, std::string(format.name) + (fit.cover ? "_cover" : "_whole"));
      ASSERT_TRUE(images);
      EXPECT_EQ(sides_of(*images), fit.sides);
      for (const Expected& e : fit.pixels) {
        const auto image = std::ranges::find(*images, e.side, &ReadImage::side);
        ASSERT_NE(image, images->end()) << e.side;
        const Bgra got = pixel(image->straight, e.x, e.y);
        EXPECT_TRUE(close_to(got, e.colour, e.colour.a ? format.tolerance : 0))
            << e.side << " at (" << e.x << ", " << e.y << "): " << text(got) << " instead of "
            << text(e.colour);
      }
    }
  }
}

TEST_F(IcoMake, APictureSmallerThanEverySizeIsEnlargedToTheSmallest) {
  const Bytes picture = test::encode(GUID_ContainerFormatPng, test::solid(10, 10, BLUE));
  for (const bool cover : {true, false}) {
    const auto made = icons::image_bytes_to_ico(picture, cover);
    ASSERT_TRUE(made) << cover;
    EXPECT_EQ(made->source_size, 10u);
    const auto images = read_ico(made->file, cover ? "small_cover" : "small_whole");
    ASSERT_TRUE(images);
    ASSERT_EQ(sides_of(*images), std::vector<std::uint32_t>{16});
    for (const auto [x, y] : {std::pair{0u, 0u}, {15u, 15u}, {8u, 8u}})
      EXPECT_TRUE(close_to(pixel(images->front().straight, x, y), BLUE, 8)) << x << ", " << y;
  }
}

// Of an icon file's images the largest is the source of every size, and of
// two as large the first; its other images are not.
TEST_F(IcoMake, AnIconFileIsMadeFromItsFirstLargestImage) {
  const Bytes file = test::ico_file({
      test::bitmap_entry(test::solid(16, 16, GREEN)),
      test::bitmap_entry(test::solid(48, 48, RED)),
      test::bitmap_entry(test::solid(48, 48, BLUE)),
      test::bitmap_entry(test::solid(32, 32, GREEN)),
  });
  const auto made = icons::image_bytes_to_ico(file, true);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->source_size, 48u);
  const auto images = read_ico(made->file, "from_icon_file");
  ASSERT_TRUE(images);
  EXPECT_EQ(sides_of(*images), (std::vector<std::uint32_t>{16, 32, 48}));
  for (const ReadImage& image : *images) {
    const std::uint32_t mid = image.side / 2;
    EXPECT_TRUE(close_to(pixel(image.straight, mid, mid), RED, 8)) << image.side;
  }
}

TEST_F(IcoMake, BytesThatAreNoPictureGiveNothing) {
  const Bytes png = test::encode(GUID_ContainerFormatPng, bands());
  Bytes lying = test::ico_file({test::bitmap_entry(test::solid(16, 16, RED))});
  test::put32(lying, 6 + 12, 1u << 20);  // the image said to be far beyond the file
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'i', 'c', 'o', 'n'}},
      {"a PNG cut after its header", Bytes(png.begin(), png.begin() + 40)},
      {"an icon file whose image lies beyond it", lying},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(icons::image_bytes_to_ico(c.bytes, true)) << c.what;
    EXPECT_FALSE(icons::image_bytes_to_ico(c.bytes, false)) << c.what;
  }
}

// An icon file keeps all its images as they are, whatever the letter case of
// its name; another picture is made into an icon with cover.
TEST_F(IcoMake, APictureFileAndAnIconFile) {
  const Bytes icon = test::ico_file({test::bitmap_entry(test::solid(16, 16, GREEN)),
                                     test::bitmap_entry(test::solid(32, 32, RED))});
  const fs::path upper = write(L"ロゴ.ICO", icon);
  EXPECT_EQ(icons::picture_file_ico(upper, pictures::MAX_FILE_BYTES), icon);

  const Bytes png = test::encode(GUID_ContainerFormatPng, bands());
  const auto from_png = icons::picture_file_ico(write(L"bands.png", png), pictures::MAX_FILE_BYTES);
  ASSERT_TRUE(from_png);
  const auto images = read_ico(*from_png, "picture_file");
  ASSERT_TRUE(images);
  EXPECT_EQ(sides_of(*images), (std::vector<std::uint32_t>{16, 32, 48}));

  struct Case {
    const char* what;
    fs::path path;
  };
  const Case refused[] = {
      {"an icon file cut short", write(L"damaged.ico", Bytes(icon.begin(), icon.begin() + 100))},
      {"an icon file of text", write(L"text.ico", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i'})},
      {"a file that is not there", dir_ / L"missing.png"},
      {"a folder", dir_},
  };
  for (const Case& c : refused)
    EXPECT_EQ(icons::picture_file_ico(c.path, pictures::MAX_FILE_BYTES), std::nullopt) << c.what;
}

// A file of exactly the limit is read; one longer is refused before a byte of
// it is read.
TEST_F(IcoMake, APictureFileLongerThanTheLimitIsRefusedBeforeItIsRead) {
  const Bytes png = test::encode(GUID_ContainerFormatPng, bands());
  const fs::path path = write(L"bands.png", png);
  EXPECT_TRUE(icons::picture_file_ico(path, png.size()));
  EXPECT_FALSE(icons::picture_file_ico(path, png.size() - 1));

  // A valid picture at its head, and long enough that reading it would show.
  const fs::path huge = write(L"huge.png", png);
  fs::resize_file(huge, pictures::MAX_FILE_BYTES + 1);
  const test::PeakMemory before = test::peak_memory();
  ASSERT_GT(before.working_set, 0u);
  EXPECT_EQ(icons::picture_file_ico(huge, pictures::MAX_FILE_BYTES), std::nullopt);
  const test::PeakMemory after = test::peak_memory();
  EXPECT_LT(after.committed - before.committed, pictures::MAX_FILE_BYTES / 4);
}

// The build gives the holder's path as the Linux side sees it.
std::wstring icon_holder_path() {
  std::string path = VORLAPAN_ICON_HOLDER;
  std::ranges::replace(path, '/', '\\');
  return L"Z:" + win::to_utf16(path);
}

// The holder's resource has 16, 32 and 48 pixels, each a colour of its own
// with a clear top-left pixel. The icon file keeps exactly the sizes that came
// back at their size, each as it came back: the resource's own images, not
// one scaled to the others.
TEST_F(IcoMake, TheIconOfAProgramKeepsTheSizesThatCameBackExactly) {
  const std::string holder = win::to_utf8(icon_holder_path());
  std::map<std::uint32_t, icons::SquareIcon> came_back;
  for (const std::uint32_t side : ico::EXACT_SIZES) {
    if (auto icon = icons::exact_file_icon(holder, 0, side)) {
      EXPECT_EQ(icon->size, side);
      came_back.emplace(side, std::move(*icon));
    }
  }
  const auto file = icons::path_icon_ico(holder, 0);
  ASSERT_TRUE(file);
  const auto images = read_ico(*file, "program_icon");
  ASSERT_TRUE(images);
  std::vector<std::uint32_t> expected_sides;
  for (const auto& [side, icon] : came_back) expected_sides.push_back(side);
  ASSERT_EQ(sides_of(*images), expected_sides);
  for (const ReadImage& image : *images)
    EXPECT_EQ(image.straight.pixels, came_back.at(image.side).pixels) << image.side;

  const std::map<std::uint32_t, Bgra> own = {{16, RED}, {32, GREEN}, {48, BLUE}};
  for (const auto& [side, colour] : own) {
    SCOPED_TRACE(side);
    const auto image = std::ranges::find(*images, side, &ReadImage::side);
    ASSERT_NE(image, images->end());
    EXPECT_TRUE(close_to(pixel(image->straight, 0, 0), CLEAR, 0));
    EXPECT_TRUE(close_to(pixel(image->straight, 1, 0), colour, 0));
    EXPECT_TRUE(close_to(pixel(image->straight, side - 1, side - 1), colour, 0));
  }

  // A tile whose own icon is the holder's, named through a variable.
  const fs::path holder_path(icon_holder_path());
  const test::ScopedVariable folder(L"VORLAPAN_TEST_HOLDER", holder_path.parent_path().c_str());
  model::Item tile;
  tile.kind = model::ItemKind::file;
  tile.target = "C:\\windows\\win.ini";
  tile.icon = model::IconRef{
      "%VORLAPAN_TEST_HOLDER%\\" + win::to_utf8(holder_path.filename().wstring()), 0};
  EXPECT_EQ(icons::item_icon_ico(tile), file);
  const auto at_48 = icons::exact_item_icon(tile, 48);
  ASSERT_TRUE(at_48);
  EXPECT_EQ(at_48->pixels, came_back.at(48).pixels);
}

TEST_F(IcoMake, AFileWithoutAnIconGivesNone) {
  const std::string missing = win::to_utf8((dir_ / L"missing.exe").wstring());
  EXPECT_EQ(icons::path_icon_ico(missing, 0), std::nullopt);
  EXPECT_EQ(icons::exact_file_icon(missing, 0, 32), std::nullopt);
  EXPECT_EQ(icons::path_icon_ico(win::to_utf8(icon_holder_path()), 5), std::nullopt);
}

}  // namespace
