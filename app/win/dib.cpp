#include "app/win/dib.h"

#include <algorithm>
#include <cstring>

namespace win {

BITMAPINFO top_down_info(std::uint32_t width, std::uint32_t height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

UniqueGdi<HBITMAP> make_dib(std::span<const std::uint8_t> pixels, std::uint32_t width,
                            std::uint32_t height) {
  const BITMAPINFO info = top_down_info(width, height);
  void* bits = nullptr;
  UniqueGdi<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return nullptr;
  const std::size_t size = static_cast<std::size_t>(width) * height * 4;
  std::memcpy(bits, pixels.data(), std::min(size, pixels.size()));
  return bitmap;
}

}  // namespace win
