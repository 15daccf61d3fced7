// Pictures and icon files decoded into premultiplied BGRA through the imaging
// component. No size from a file is trusted: the headers are checked before a
// decoder sees the file, a frame against the frame budget before anything is
// read (a JPEG frame beyond it is read at a fraction of its size where the
// decoder can), and every buffer against the image budget before it is
// allocated.
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <array>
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

namespace {

constexpr UINT PROBE_SIDE = 8;
constexpr std::size_t PROBE_BYTES = 4096;

// An 8 × 8 grey JPEG made by the system's own encoder, in the buffer; its
// length, or none.
std::optional<std::size_t> small_jpeg(IWICImagingFactory* factory, std::span<BYTE> buffer) {
  win::ComPtr<IWICStream> stream;
  win::ComPtr<IWICBitmapEncoder> encoder;
  win::ComPtr<IWICBitmapFrameEncode> frame;
  win::ComPtr<IPropertyBag2> options;
  WICPixelFormatGUID format = GUID_WICPixelFormat8bppGray;
  std::array<BYTE, PROBE_SIDE * PROBE_SIDE> grey{};
  ULARGE_INTEGER written{};
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(buffer.data(), static_cast<DWORD>(buffer.size()))) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(&frame, &options)) ||
      FAILED(frame->Initialize(options.Get())) || FAILED(frame->SetSize(PROBE_SIDE, PROBE_SIDE)) ||
      FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat8bppGray ||
      FAILED(frame->WritePixels(PROBE_SIDE, PROBE_SIDE, grey.size(), grey.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit()) ||
      FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &written)))
    return std::nullopt;
  return static_cast<std::size_t>(written.QuadPart);
}

win::ComPtr<IWICBitmapDecoder> decoder_of_memory(IWICImagingFactory* factory,
                                                 std::span<const std::uint8_t> bytes) {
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

// Asked of a JPEG made here, never of the picture: a decoder that cannot
// decode scaled has decoded the picture's whole frame once it is made.
bool jpeg_decodes_scaled(IWICImagingFactory* factory) {
  std::array<BYTE, PROBE_BYTES> buffer{};
  const auto length = small_jpeg(factory, buffer);
  if (!length) return false;
  const auto decoder = decoder_of_memory(factory, std::span(buffer).first(*length));
  win::ComPtr<IWICBitmapFrameDecode> frame;
  win::ComPtr<IWICBitmapSourceTransform> transform;
  return decoder && SUCCEEDED(decoder->GetFrame(0, &frame)) &&
         SUCCEEDED(frame->QueryInterface(IID_PPV_ARGS(&transform)));
}

// The frame read through its transform at width × height, into a bitmap of
// the pixel format the transform gives most cheaply.
win::ComPtr<IWICBitmapSource> read_reduced(IWICImagingFactory* factory,
                                           IWICBitmapSourceTransform* transform, UINT width,
                                           UINT height) {
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppPBGRA;
  win::ComPtr<IWICBitmap> bitmap;
  if (FAILED(transform->GetClosestPixelFormat(&format)) ||
      FAILED(factory->CreateBitmap(width, height, format, WICBitmapCacheOnLoad, &bitmap)))
    return nullptr;
  const WICRect all{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
  win::ComPtr<IWICBitmapLock> lock;
  UINT stride = 0, size = 0;
  BYTE* pixels = nullptr;
  if (FAILED(bitmap->Lock(&all, WICBitmapLockWrite, &lock)) || FAILED(lock->GetStride(&stride)) ||
      FAILED(lock->GetDataPointer(&size, &pixels)) ||
      FAILED(transform->CopyPixels(nullptr, width, height, &format, WICBitmapTransformRotate0,
                                   stride, size, pixels)))
    return nullptr;
  return bitmap;
}

// The smallest fraction of the frame that the frame decodes at and that is
// no smaller than the target, read; a null source when that fraction is past
// the frame budget or cannot be read; none when the frame decodes only whole,
// or when no fraction but the whole is large enough.
std::optional<win::ComPtr<IWICBitmapSource>> reduced_frame(IWICImagingFactory* factory,
                                                           IWICBitmapSource* frame,
                                                           ImageSize whole, ImageSize target) {
  win::ComPtr<IWICBitmapSourceTransform> transform;
  if (FAILED(frame->QueryInterface(IID_PPV_ARGS(&transform)))) return std::nullopt;
  for (const UINT fraction : {8u, 4u, 2u}) {
    UINT width = (whole.width + fraction - 1) / fraction;
    UINT height = (whole.height + fraction - 1) / fraction;
    if (FAILED(transform->GetClosestSize(&width, &height))) continue;
    if (width < target.width || height < target.height) continue;
    if (width >= whole.width && height >= whole.height) return std::nullopt;
    if (!image_bytes(width, height, MAX_FRAME_PIXELS)) return nullptr;
    return read_reduced(factory, transform.Get(), width, height);
  }
  return std::nullopt;
}

// The source at its own size, or scaled to the target.
std::optional<Image> scaled_pixels(IWICImagingFactory* factory, IWICBitmapSource* source,
                                   ImageSize target) {
  UINT width = 0, height = 0;
  if (FAILED(source->GetSize(&width, &height))) return std::nullopt;
  if (target.width == width && target.height == height) return to_pbgra_pixels(source);
  win::ComPtr<IWICBitmapScaler> scaler;
  if (FAILED(factory->CreateBitmapScaler(&scaler)) ||
      FAILED(scaler->Initialize(source, target.width, target.height,
                                WICBitmapInterpolationModeFant)))
    return std::nullopt;
  return to_pbgra_pixels(scaler.Get());
}

}  // namespace

bool decoder_may_take(IWICImagingFactory* factory, ByteSource& source) {
  if (header_claims_fit(source)) return true;
  return factory && is_jpeg(source) && header_claims_fit(source, MAX_SCALED_JPEG_PIXELS) &&
         jpeg_decodes_scaled(factory);
}

std::optional<Image> decode_frame(IWICImagingFactory* factory, IWICBitmapSource* frame,
                                  std::uint32_t limit) {
  UINT width = 0, height = 0;
  if (!factory || !frame || FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0)
    return std::nullopt;
  const ImageSize target = scaled_to_limit(width, height, limit);
  if (std::max(target.width, target.height) > MAX_DECODED_SIDE) return std::nullopt;
  if (auto reduced = reduced_frame(factory, frame, {width, height}, target)) {
    if (!*reduced) return std::nullopt;
    return scaled_pixels(factory, reduced->Get(), target);
  }
  if (!image_bytes(width, height, MAX_FRAME_PIXELS)) return std::nullopt;
  return scaled_pixels(factory, frame, target);
}

win::ComPtr<IWICBitmapDecoder> decoder_from_bytes(IWICImagingFactory* factory,
                                                  std::span<const std::uint8_t> bytes) {
  MemorySource source(bytes);
  if (!factory || bytes.empty() || bytes.size() > MAXDWORD || !decoder_may_take(factory, source))
    return nullptr;
  return decoder_of_memory(factory, bytes);
}

}  // namespace wic

namespace {

constexpr UINT COPY_BAND = 128;

// The first frame at its own size, or scaled down so that its larger side is
// the limit.
std::optional<Image> decode_first_frame(IWICImagingFactory* factory, IWICBitmapDecoder* decoder,
                                        std::uint32_t limit) {
  win::ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame))) return std::nullopt;
  return wic::decode_frame(factory, frame.Get(), limit);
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
  // A band at a time: a converter or scaler asked for the whole picture at
  // once may hold a copy of all its source pixels meanwhile.
  const UINT stride = width * 4;
  for (UINT top = 0; top < height; top += COPY_BAND) {
    const UINT rows = std::min(COPY_BAND, height - top);
    const WICRect band{0, static_cast<INT>(top), static_cast<INT>(width), static_cast<INT>(rows)};
    if (FAILED(converter->CopyPixels(&band, stride, stride * rows,
                                     image.pixels.data() + std::size_t{stride} * top)))
      return std::nullopt;
  }
  return image;
}

std::optional<Image> decode_image_file(const std::filesystem::path& path, std::uint32_t max_side) {
  FileSource file(path);
  const auto factory = wic::factory();
  if (!file.is_open() || !factory || !wic::decoder_may_take(factory.Get(), file))
    return std::nullopt;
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
