#include "core/edit_names.h"

#include "core/text.h"

namespace edit {

namespace {

// Only ASCII counts: a blank between two Japanese words would be wrong, and
// a line ending in "-" or "(" continues directly.
bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool needs_blank_between(std::string_view joined, std::string_view next) {
  return !joined.empty() && is_ascii_alnum(joined.back()) && is_ascii_alnum(next.front());
}

}  // namespace

std::string join_lines(std::string_view text) {
  if (text.find('\n') == std::string_view::npos) return std::string(text);
  std::string joined;
  joined.reserve(text.size());
  for (std::string_view line : text::nonempty_lines(text)) {
    if (needs_blank_between(joined, line)) joined.push_back(' ');
    joined.append(line);
  }
  return joined;
}

}  // namespace edit
