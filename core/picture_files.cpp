/*
 * Recognises pictures in two independent ways, by the extension of a name and by the first bytes
 * of the content, and builds the dialog filters from the same table of extensions. The names given
 * for signatures are literals that must also stand in that table.
 */
#include "core/picture_files.h"

#include <algorithm>

#include "core/text.h"

namespace pictures {

bool has_picture_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // ".png" is refused here, while a name ending in "." goes on with an empty extension that
  // matches no entry.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  return std::ranges::any_of(EXTENSIONS, [extension](std::string_view known) {
    return text::equals_ignoring_ascii_case(extension, known);
  });
}

std::optional<std::string_view> extension_of(std::span<const std::uint8_t> bytes) {
  auto at = [&](std::size_t offset, std::string_view magic) {
    // The length is tested first, so short or empty input matches nothing and is not read past its
    // end.
    return bytes.size() >= offset + magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
  };
  using namespace std::string_view_literals;
  if (at(0, "\x89PNG\r\n\x1A\n"sv)) return "png";
  if (at(0, "\xFF\xD8\xFF"sv)) return "jpg";
  if (at(0, "GIF87a"sv) || at(0, "GIF89a"sv)) return "gif";
  if (at(0, "BM"sv)) return "bmp";
  // The sv suffix keeps all four bytes; a plain C string would end at the first zero.
  if (at(0, "\0\0\1\0"sv)) return "ico";
  // Bytes 4 to 7 hold the RIFF size, which varies by file, so they are not compared.
  if (at(0, "RIFF"sv) && at(8, "WEBP"sv)) return "webp";
  return std::nullopt;
}

std::string filter_patterns() {
  std::string patterns;
  for (std::string_view extension : EXTENSIONS) {
    if (!patterns.empty()) patterns += ';';
    patterns += "*.";
    patterns += extension;
  }
  return patterns;
}

std::string open_dialog_filter() {
  using namespace std::string_literals;
  const std::string patterns = filter_patterns();
  // The zeros are appended as single characters, which a std::string keeps inside its length.
  return "画像 ("s + patterns + ")" + '\0' + patterns + '\0' + "すべてのファイル" + '\0' + "*.*" +
         '\0' + '\0';
}

}  // namespace pictures
