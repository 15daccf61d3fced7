#include "core/picture_files.h"

#include <algorithm>

#include "core/text.h"

namespace pictures {

bool has_picture_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  return std::ranges::any_of(EXTENSIONS, [extension](std::string_view known) {
    return text::equals_ignoring_ascii_case(extension, known);
  });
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
  return "画像 ("s + patterns + ")" + '\0' + patterns + '\0' + "すべてのファイル" + '\0' + "*.*" +
         '\0' + '\0';
}

}  // namespace pictures
