// 32-bit top-down device-independent bitmaps of blue, green, red, alpha
// pixels, as the decoders give them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "app/win/handle.h"

namespace win {

BITMAPINFO top_down_info(std::uint32_t width, std::uint32_t height);
// A DIB section holding a copy of the pixels (as many as the size takes and
// the span has); none when the system cannot make one.
UniqueGdi<HBITMAP> make_dib(std::span<const std::uint8_t> pixels, std::uint32_t width,
                            std::uint32_t height);

}  // namespace win
