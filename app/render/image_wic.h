// The imaging component's factory, made afresh for each decode or conversion
// so that every call stays on its own thread's objects.
#pragma once

#include <wincodec.h>

#include <cstdint>
#include <optional>
#include <span>

#include "app/render/icons.h"
#include "app/win/handle.h"
#include "core/image_header.h"

// A decoder's frame that decodes at a smaller size than its own: a JPEG
// decoder gives 1/2, 1/4 and 1/8 of its sides, reading no more than that.
// Not declared by the compiler's headers.
MIDL_INTERFACE("3B16811B-6A43-4ec9-B713-3D5A0C13B940")
IWICBitmapSourceTransform : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height,
                                               WICPixelFormatGUID* format,
                                               WICBitmapTransformOptions transform, UINT stride,
                                               UINT size, BYTE* pixels) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) = 0;
  virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform,
                                                         BOOL* supported) = 0;
};
__CRT_UUID_DECL(IWICBitmapSourceTransform, 0x3B16811B, 0x6A43, 0x4ec9, 0xB7, 0x13, 0x3D, 0x5A,
                0x0C, 0x13, 0xB9, 0x40)

namespace icons::wic {

// Null when the imaging component cannot be created (COM not initialised).
win::ComPtr<IWICImagingFactory> factory();

// A decoder of picture bytes in memory, which must outlive it; null when
// they are none, when their header claims more than they hold, or when no
// decoder takes them.
// Whether a decoder may be given the picture whose bytes the source reads:
// its header checked against the frame budget, or for a JPEG beyond it,
// against MAX_SCALED_JPEG_PIXELS when the system's JPEG decoder decodes
// scaled. A decoder that cannot (Wine's) decodes the whole frame as soon as
// it is made, before any size can be asked of it.
bool decoder_may_take(IWICImagingFactory* factory, ByteSource& source);

// The source (a decoder's frame) scaled down so that its larger side is the
// limit, premultiplied; read at a fraction of its size where it decodes so
// and that is no smaller than the result. None past the frame budget, at the
// size it is read at, or past MAX_DECODED_SIDE after scaling.
std::optional<Image> decode_frame(IWICImagingFactory* factory, IWICBitmapSource* frame,
                                  std::uint32_t limit);

win::ComPtr<IWICBitmapDecoder> decoder_from_bytes(IWICImagingFactory* factory,
                                                  std::span<const std::uint8_t> bytes);

}  // namespace icons::wic
