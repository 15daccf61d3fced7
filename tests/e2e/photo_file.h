// JPEG photos of any size written by the imaging component's encoder, a band
// of rows at a time, for the tests and benchmarks that need a picture large
// enough to be slow or costly to decode.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/win/handle.h"

namespace e2e {

// Blue, green and red of the pixel at (x, y).
using PhotoPixel = std::function<void(UINT x, UINT y, BYTE* bgr)>;

// False when the encoder cannot be made or refuses; COM must be initialised.
inline bool write_photo_jpeg(const std::filesystem::path& path, UINT width, UINT height,
                             const PhotoPixel& pixel) {
  constexpr UINT BAND = 16;
  win::ComPtr<IWICImagingFactory> factory;
  win::ComPtr<IWICStream> stream;
  win::ComPtr<IWICBitmapEncoder> encoder;
  win::ComPtr<IWICBitmapFrameEncode> frame;
  win::ComPtr<IPropertyBag2> options;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&factory))) ||
      FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(&frame, &options)) ||
      FAILED(frame->Initialize(options.Get())) || FAILED(frame->SetSize(width, height)) ||
      FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR)
    return false;
  const UINT stride = width * 3;
  std::vector<BYTE> band(std::size_t{stride} * BAND);
  for (UINT top = 0; top < height; top += BAND) {
    const UINT rows = std::min(BAND, height - top);
    for (UINT y = 0; y < rows; ++y)
      for (UINT x = 0; x < width; ++x)
        pixel(x, top + y, &band[std::size_t{y} * stride + std::size_t{x} * 3]);
    if (FAILED(frame->WritePixels(rows, stride, stride * rows, band.data()))) return false;
  }
  return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace e2e
