// Pictures and icon files decoded into premultiplied BGRA through the imaging
// component. No size from a file is trusted: the headers are checked before a
// decoder sees the file, a frame against the frame budget before anything is
// read, and every buffer against the image budget before it is allocated.
#include <wincodec.h>
#include <windows.h>

#include <new>
#include <vector>

#include "app/render/file_source.h"
#include "app/render/icons.h"
#include "app/render/image_wic.h"
#include "app/win/handle.h"
#include "core/image_header.h"

namespace icons {

namespace wic {

win::ComPtr<IWICImagingFactory> factory() {
  win::ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&factory))))
    return nullptr;
  return factory;
}

win::ComPtr<IWICBitmapDecoder> decoder_from_bytes(IWICImagingFactory* factory,
                                                  std::span<const std::uint8_t> bytes) {
  MemorySource source(bytes);
  if (!factory || bytes.empty() || bytes.size() > MAXDWORD || !header_claims_fit(source))
    return nullptr;
  win::ComPtr<IWICStream> stream;
  win::ComPtr<IWICBitmapDecoder> decoder;
  // The stream only reads the bytes, and only while the decoder lives.
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                          static_cast<DWORD>(bytes.size()))) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              &decoder)))
    return nullptr;
  return decoder;
}

}  // namespace wic

namespace {

// The first frame at its own size, or scaled down so that its larger side is
// the limit.
std::optional<Image> decode_first_frame(IWICImagingFactory* factory, IWICBitmapDecoder* decoder,
                                        std::uint32_t limit) {
  win::ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame))) return std::nullopt;
  UINT width = 0, height = 0;
  if (FAILED(frame->GetSize(&width, &height))) return std::nullopt;
  const auto size = decode_size(width, height, limit);
  if (!size) return std::nullopt;
  if (size->width == width && size->height == height) return to_pbgra_pixels(frame.Get());
  win::ComPtr<IWICBitmapScaler> scaler;
  if (FAILED(factory->CreateBitmapScaler(&scaler)) ||
      FAILED(scaler->Initialize(frame.Get(), size->width, size->height,
                                WICBitmapInterpolationModeFant)))
    return std::nullopt;
  return to_pbgra_pixels(scaler.Get());
}

}  // namespace

std::optional<Image> to_pbgra_pixels(IWICBitmapSource* source) {
  const auto factory = wic::factory();
  if (!source || !factory) return std::nullopt;
  win::ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom)))
    return std::nullopt;
  UINT width = 0, height = 0;
  if (FAILED(converter->GetSize(&width, &height))) return std::nullopt;
  // Within the image budget both the stride and the whole buffer fit a UINT.
  const auto bytes = image_bytes(width, height);
  if (!bytes) return std::nullopt;
  Image image;
  try {
    image.pixels.resize(*bytes);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  image.width = width;
  image.height = height;
  if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(*bytes),
                                   image.pixels.data())))
    return std::nullopt;
  return image;
}

std::optional<Image> decode_image_file(const std::filesystem::path& path, std::uint32_t max_side) {
  FileSource file(path);
  if (!file.is_open() || !header_claims_fit(file)) return std::nullopt;
  const auto factory = wic::factory();
  if (!factory) return std::nullopt;
  win::ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, &decoder)))
    return std::nullopt;
  return decode_first_frame(factory.Get(), decoder.Get(), max_side);
}

std::optional<Image> decode_image_bytes(std::span<const std::uint8_t> bytes,
                                        std::uint32_t max_side) {
  const auto factory = wic::factory();
  const auto decoder = wic::decoder_from_bytes(factory.Get(), bytes);
  if (!decoder) return std::nullopt;
  return decode_first_frame(factory.Get(), decoder.Get(), max_side);
}

}  // namespace icons
