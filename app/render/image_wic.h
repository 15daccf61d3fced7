// The imaging component's factory, made afresh for each decode or conversion
// so that every call stays on its own thread's objects.
#pragma once

#include <wincodec.h>

#include <cstdint>
#include <span>

#include "app/win/handle.h"

namespace icons::wic {

// Null when the imaging component cannot be created (COM not initialised).
win::ComPtr<IWICImagingFactory> factory();

// A decoder of picture bytes in memory, which must outlive it; null when
// they are none, when their header claims more than they hold, or when no
// decoder takes them.
win::ComPtr<IWICBitmapDecoder> decoder_from_bytes(IWICImagingFactory* factory,
                                                  std::span<const std::uint8_t> bytes);

}  // namespace icons::wic
