// Pictures made for the tests of the icon pipeline: images of given pixels,
// files of each format written by the imaging component's encoders, and icon
// files put together by hand.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <wincodec.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "app/render/icons.h"
#include "app/win/handle.h"

namespace test {

using icons::Image;
using Bytes = std::vector<std::uint8_t>;

struct Bgra {
  std::uint8_t b, g, r, a;
};

// A w × h image whose pixel (x, y) is colour(x, y), in the given alpha form.
inline Image make_image(std::uint32_t w, std::uint32_t h,
                        const std::function<Bgra(std::uint32_t, std::uint32_t)>& colour) {
  Image image{Bytes(std::size_t{w} * h * 4), w, h};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const Bgra c = colour(x, y);
      std::memcpy(&image.pixels[(std::size_t{y} * w + x) * 4], &c, 4);
    }
  }
  return image;
}

inline Image solid(std::uint32_t w, std::uint32_t h, Bgra c) {
  return make_image(w, h, [c](auto, auto) { return c; });
}

// Straight alpha as encoders take it to premultiplied as decoders give it.
inline Image premultiplied(Image image) {
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    const unsigned a = image.pixels[i + 3];
    for (int c = 0; c < 3; ++c)
      image.pixels[i + c] = static_cast<std::uint8_t>((image.pixels[i + c] * a + 127) / 255);
  }
  return image;
}

// Equal sizes, and every byte within the tolerance.
inline testing::AssertionResult same_pixels(const std::optional<Image>& got, const Image& expected,
                                            int tolerance = 0) {
  if (!got) return testing::AssertionFailure() << "no image";
  if (got->width != expected.width || got->height != expected.height)
    return testing::AssertionFailure() << got->width << " x " << got->height << " instead of "
                                       << expected.width << " x " << expected.height;
  if (got->pixels.size() != expected.pixels.size())
    return testing::AssertionFailure()
           << got->pixels.size() << " bytes instead of " << expected.pixels.size();
  for (std::size_t i = 0; i < got->pixels.size(); ++i) {
    if (std::abs(got->pixels[i] - expected.pixels[i]) > tolerance)
      return testing::AssertionFailure()
             << "byte " << i << " (pixel " << i / 4 << ") is " << int{got->pixels[i]}
             << " instead of " << int{expected.pixels[i]};
  }
  return testing::AssertionSuccess();
}

inline win::ComPtr<IWICImagingFactory> wic_factory() {
  win::ComPtr<IWICImagingFactory> factory;
  EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_PPV_ARGS(&factory))));
  return factory;
}

// The bytes of a file of the container format holding the straight-alpha
// image, written by the imaging component's encoder.
inline Bytes encode(const GUID& container, const Image& image) {
  const auto factory = wic_factory();
  win::ComPtr<IStream> stream;
  win::ComPtr<IWICBitmapEncoder> encoder;
  win::ComPtr<IWICBitmapFrameEncode> frame;
  if (!factory || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
      FAILED(factory->CreateEncoder(container, nullptr, &encoder)) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(image.width, image.height)))
    return {};
  // A format the encoder does not take is converted from straight BGRA.
  win::ComPtr<IWICBitmap> bitmap;
  if (FAILED(factory->CreateBitmapFromMemory(image.width, image.height,
                                             GUID_WICPixelFormat32bppBGRA, image.width * 4,
                                             static_cast<UINT>(image.pixels.size()),
                                             const_cast<BYTE*>(image.pixels.data()), &bitmap)) ||
      FAILED(frame->WriteSource(bitmap.Get(), nullptr)) || FAILED(frame->Commit()) ||
      FAILED(encoder->Commit()))
    return {};
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(stream.Get(), &memory))) return {};
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  const auto* data = static_cast<const std::uint8_t*>(GlobalLock(memory));
  Bytes bytes(data, data + stat.cbSize.QuadPart);
  GlobalUnlock(memory);
  return bytes;
}

inline void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// The JPEG with its frame header (the first SOFn segment) claiming another
// size and the file cut to `length` bytes (0: as long as it is); no JPEG
// when it has no frame header.
inline Bytes jpeg_claiming(Bytes jpeg, std::uint16_t width, std::uint16_t height,
                           std::size_t length = 0) {
  for (std::size_t at = 2; at + 9 <= jpeg.size() && jpeg[at] == 0xFF;) {
    const std::uint8_t marker = jpeg[at + 1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[at + 6] = static_cast<std::uint8_t>(height);
      jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[at + 8] = static_cast<std::uint8_t>(width);
      if (length) jpeg.resize(length);
      return jpeg;
    }
    at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
  }
  return {};
}

// One image of an icon file: a 32-bit bitmap with straight alpha, or the
// bytes of a PNG file.
struct IcoImage {
  std::uint32_t side;
  Bytes data;
};

inline IcoImage bitmap_entry(const Image& straight) {
  const std::uint32_t s = straight.width;
  Bytes data(40);
  put32(data, 0, 40);
  put32(data, 4, s);
  put32(data, 8, 2 * s);  // colour rows and mask rows
  put16(data, 12, 1);
  put16(data, 14, 32);
  for (std::uint32_t row = s; row-- > 0;)  // bottom row first
    data.insert(data.end(), straight.pixels.begin() + row * s * 4,
                straight.pixels.begin() + (row + 1) * s * 4);
  data.resize(data.size() + s * ((s + 31) / 32) * 4);  // an AND mask that masks nothing
  return {s, std::move(data)};
}

// The icon directory: header, one 16-byte entry per image, the images.
inline Bytes ico_file(const std::vector<IcoImage>& images) {
  Bytes file(6 + 16 * images.size());
  put16(file, 2, 1);
  put16(file, 4, static_cast<std::uint16_t>(images.size()));
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    file[entry] = file[entry + 1] =
        images[i].side < 256 ? static_cast<std::uint8_t>(images[i].side) : 0;
    put16(file, entry + 4, 1);
    put16(file, entry + 6, 32);
    put32(file, entry + 8, static_cast<std::uint32_t>(images[i].data.size()));
    put32(file, entry + 12, static_cast<std::uint32_t>(file.size()));
    file.insert(file.end(), images[i].data.begin(), images[i].data.end());
  }
  return file;
}

}  // namespace test
