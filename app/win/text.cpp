#include "app/win/text.h"

#include "core/text.h"

namespace win {

std::wstring to_utf16(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const text::Decoded d = text::decode_lossy_at(text, i);
    i += d.size;
    const char32_t ch = d.ch;
    if (ch < 0x10000) {
      out.push_back(static_cast<wchar_t>(ch));
    } else {
      out.push_back(static_cast<wchar_t>(0xD800 + ((ch - 0x10000) >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + ((ch - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::string to_utf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    char32_t ch = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ch = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
    }
    text::append_utf8(out, ch);  // a lone surrogate is written as U+FFFD
  }
  return out;
}

}  // namespace win
