// Pictures and icon files decoded into premultiplied BGRA through the imaging
// component. No size from a file is trusted: the headers are checked before a
// decoder sees the file, a frame against the frame budget before anything is
// read, and every buffer against the image budget before it is allocated.
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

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

}  // namespace wic

namespace {

// A file read through a window of its bytes, so that walking a header byte by
// byte does not cost a system call each. Opened without sharing for writes:
// the file the decoder reads is the one whose headers were checked.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::filesystem::path& path)
      : file_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
    LARGE_INTEGER size{};
    if (file_ && GetFileSizeEx(file_.get(), &size))
      size_ = static_cast<std::uint64_t>(size.QuadPart);
  }
  bool is_open() const { return static_cast<bool>(file_); }
  std::uint64_t size() const override { return size_; }

  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (offset > size_ || out.size() > size_ - offset) return false;
    if (offset < window_at_ || offset + out.size() > window_at_ + window_.size()) {
      if (out.size() > WINDOW || !fill(offset)) return false;
    }
    std::memcpy(out.data(), window_.data() + (offset - window_at_), out.size());
    return true;
  }

 private:
  static constexpr std::size_t WINDOW = 64 * 1024;

  bool fill(std::uint64_t offset) {
    window_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(WINDOW, size_ - offset)));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(file_.get(), window_.data(), static_cast<DWORD>(window_.size()), &got, &at) ||
        got != window_.size()) {
      window_.clear();
      return false;
    }
    window_at_ = offset;
    return true;
  }

  win::UniqueHandle file_;
  std::uint64_t size_ = 0;
  std::uint64_t window_at_ = 0;
  std::vector<std::uint8_t> window_;
};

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
  MemorySource source(bytes);
  if (!header_claims_fit(source)) return std::nullopt;
  const auto factory = wic::factory();
  if (!factory || bytes.empty() || bytes.size() > MAXDWORD) return std::nullopt;
  win::ComPtr<IWICStream> stream;
  win::ComPtr<IWICBitmapDecoder> decoder;
  // The stream only reads the bytes, and only during this call.
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                          static_cast<DWORD>(bytes.size()))) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              &decoder)))
    return std::nullopt;
  return decode_first_frame(factory.Get(), decoder.Get(), max_side);
}

}  // namespace icons
