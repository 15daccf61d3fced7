/*
 * Derives names, kinds and whole items from strings: paths, shortcut fields, key combinations and
 * free text. The strings are all it looks at, so the caller has to say whether a path is a folder.
 * default_name picks the rule for a kind, and suggest_name decides whether such a default may
 * replace what stands in a field. Helpers that return a string_view return a part of their
 * argument, which must outlive the result.
 */
#include "core/edit_names.h"

#include <algorithm>
#include <span>
#include <vector>

#include "core/keys.h"
#include "core/shell.h"
#include "core/text.h"

namespace edit {

namespace {

using text::equals_ignoring_ascii_case;
using text::is_ascii_alnum;

// Only ASCII counts: a blank between two Japanese words would be wrong, and
// a line ending in "-" or "(" continues directly.
bool needs_blank_between(std::string_view joined, std::string_view next) {
  // front() needs a line that is not empty; join_lines ensures this by taking its lines from
  // nonempty_lines.
  return !joined.empty() && is_ascii_alnum(joined.back()) && is_ascii_alnum(next.front());
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A path made only of separators ends up empty, while 'C:\' becomes 'C:'.
std::string_view without_trailing_separators(std::string_view path) {
  while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
  return path;
}

// The last part of a path once separators at its end are dropped, so a
// folder written as 'C:\Tools\' is named 'Tools'.
std::string_view last_part(std::string_view path) {
  return file_name_part(without_trailing_separators(path));
}

// Where the extension's "." is; a leading "." starts a name such as
// '.profile' rather than an extension.
std::optional<std::size_t> extension_dot(std::string_view part) {
  // The last dot counts, so 'a.tar.gz' has the extension 'gz' and keeps the name 'a.tar'.
  const std::size_t dot = part.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return dot;
}

bool is_program_extension(std::string_view extension) {
  constexpr std::string_view PROGRAM_EXTENSIONS[] = {"exe", "com", "bat", "cmd"};
  return std::ranges::any_of(PROGRAM_EXTENSIONS, [extension](std::string_view program) {
    return equals_ignoring_ascii_case(extension, program);
  });
}

// Counts decoded characters, not bytes, so limits treat all scripts alike. The loop relies on
// decode_at reporting a size of at least 1.
std::size_t char_count(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < s.size(); pos += text::decode_at(s, pos).size) ++count;
  return count;
}

model::Show show_from_command(std::int32_t show_cmd) {
  switch (show_cmd) {
    case 2:  // SW_SHOWMINIMIZED
    case 6:  // SW_MINIMIZE
    case 7:  // SW_SHOWMINNOACTIVE
      return model::Show::minimized;
    case 3:  // SW_SHOWMAXIMIZED
      return model::Show::maximized;
    // Any other number, 0 and negative ones included, ends up here, so an odd value in a link is
    // no error.
    default:
      return model::Show::normal;
  }
}

std::string keys_default_name(std::string_view target) {
  const auto combo = keys::parse_combo(target);
  // The name is written anew from the parsed combination, not copied from the input; input that
  // does not parse gives an empty name.
  return combo ? keys::combo_text(*combo) : std::string();
}

std::string path_default_name(model::ItemKind kind, std::string_view target) {
  const std::string_view trimmed = text::trim(target);
  if (trimmed.empty()) return {};
  // Only the name is used. The kind matters just for folders, whose names keep everything after a
  // dot.
  return item_from_path(trimmed, kind == model::ItemKind::folder).name;
}

std::string join_with_line_feeds(std::span<const std::string_view> lines) {
  std::string joined;
  for (std::string_view line : lines) {
    if (!joined.empty()) joined.push_back('\n');
    joined.append(line);
  }
  return joined;
}

bool is_scheme_char(char32_t ch) {
  // The range check must come before the cast: U+0141 cut down to a char would be 0x41, the letter
  // A.
  return ch < 0x80 &&
         (is_ascii_alnum(static_cast<char>(ch)) || ch == '+' || ch == '-' || ch == '.');
}

bool is_scheme(std::string_view prefix) {
  for (std::size_t pos = 0; pos < prefix.size();) {
    const text::Decoded d = text::decode_at(prefix, pos);
    if (!is_scheme_char(d.ch)) return false;
    pos += d.size;
  }
  return true;
}

}  // namespace

model::ItemKind kind_from_path(std::string_view path, bool is_folder) {
  // This test comes before the folder flag and the extension, so an address ending in '.exe' is
  // still a url. The folder test likewise precedes the extension.
  if (path.find("://") != std::string_view::npos) return model::ItemKind::url;
  if (is_folder) return model::ItemKind::folder;
  const std::string_view part = last_part(path);
  if (const std::optional<std::size_t> dot = extension_dot(part)) {
    if (is_program_extension(part.substr(*dot + 1))) return model::ItemKind::app;
  }
  return model::ItemKind::file;
}

// 'C:\Tools\edit.exe' gives the name 'edit', the kind app and the unchanged path as target.
model::Item item_from_path(std::string_view path, bool is_folder) {
  std::string_view name = last_part(path);
  // A folder named 'Backup.old' has no extension to lose.
  if (!is_folder) {
    if (const std::optional<std::size_t> dot = extension_dot(name)) name = name.substr(0, *dot);
  }
  model::Item item;
  item.name = std::string(name);
  item.kind = kind_from_path(path, is_folder);
  item.target = std::string(path);
  return item;
}

model::Item item_from_link(std::string_view link_path, const ShortcutFields& link, bool is_folder) {
  // The name comes from the link file, so false is passed even when the link leads to a folder:
  // 'Tools.lnk' must lose its extension. is_folder describes the target and is used for the kind
  // below.
  model::Item item = item_from_path(link_path, false);
  item.kind = kind_from_path(link.target, is_folder);
  item.target = link.target;
  item.params = link.arguments;
  item.dir = link.work_dir;
  item.tip = link.description;
  item.show = show_from_command(link.show_cmd);
  return item;
}

bool is_lnk_path(std::string_view path) {
  constexpr std::string_view LNK = ".lnk";
  // The strict comparison rejects a bare '.lnk' and keeps the subtraction from wrapping on shorter
  // paths.
  return path.size() > LNK.size() &&
         equals_ignoring_ascii_case(path.substr(path.size() - LNK.size()), LNK);
}

// A path ending in a separator gives an empty part, which is why last_part strips those first.
std::string_view file_name_part(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string default_name(model::ItemKind kind, std::string_view target) {
  switch (kind) {
    case model::ItemKind::keys:
      return keys_default_name(target);
    case model::ItemKind::text:
      return label_from_text(target);
    case model::ItemKind::system:
      return std::string(shell::system_action_display_name(shell::system_action_from_key(target)));
    case model::ItemKind::special_folder:
      return std::string(
          shell::special_folder_display_name(shell::special_folder_from_key(target)));
    default:
      return path_default_name(kind, target);
  }
}

std::string label_from_text(std::string_view text) {
  constexpr std::size_t MAX_LABEL_CHARS = 20;
  const text::NonemptyLines lines = text::nonempty_lines(text);
  const auto first = lines.begin();
  if (first == lines.end()) return {};
  const std::string_view line = *first;
  // A line of exactly 20 characters stays whole; one of 21 is cut to 20 plus the ellipsis.
  if (char_count(line) <= MAX_LABEL_CHARS) return std::string(line);
  return text::take_chars(line, MAX_LABEL_CHARS) + "…";
}

std::string limit_name_lines(std::string_view name) {
  constexpr std::size_t MAX_LINES = 3;
  const text::NonemptyLines nonempty = text::nonempty_lines(name);
  const std::vector<std::string_view> lines(nonempty.begin(), nonempty.end());
  if (lines.size() <= MAX_LINES) return join_with_line_feeds(lines);
  const std::span<const std::string_view> all(lines);
  // The first two lines stay and all the others are merged into the third: a, b, c, d becomes a,
  // b, 'c d'.
  std::string limited = join_with_line_feeds(all.first(MAX_LINES - 1));
  limited.push_back('\n');
  limited.append(join_lines(join_with_line_feeds(all.subspan(MAX_LINES - 1))));
  return limited;
}

std::string join_lines(std::string_view text) {
  // Text without a line feed is returned untouched, blanks included; the loop below would drop
  // what nonempty_lines skips.
  if (text.find('\n') == std::string_view::npos) return std::string(text);
  std::string joined;
  joined.reserve(text.size());
  for (std::string_view line : text::nonempty_lines(text)) {
    if (needs_blank_between(joined, line)) joined.push_back(' ');
    joined.append(line);
  }
  return joined;
}

TargetClass classify_target(std::string_view text) {
  if (text.find("://") != std::string_view::npos) return TARGET_URL;
  const shell::SpecialFolder folder = shell::special_folder_from_name(text);
  // Folder values pass through unchanged, so TARGET_URL and TARGET_OTHER have to differ from every
  // one of them.
  return folder == shell::NO_SPECIAL_FOLDER ? TARGET_OTHER : folder;
}

std::string clean_target_text(std::string_view text) {
  // The inner trim exposes the quotes, and the outer one removes blanks that stood inside them.
  return std::string(text::trim(text::trim_quotes(text::trim(text))));
}

bool is_plain_path(std::string_view text) {
  if (text.empty()) return false;
  // Must come before the prefix test, where the empty text before the first colon would count as a
  // plain path.
  if (text.starts_with("::")) return false;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return true;
  // A drive letter, or nothing, before the colon.
  const std::string_view prefix = text.substr(0, colon);
  if (char_count(prefix) <= 1) return true;
  // 'mailto:x' is refused because 'mailto' could be a scheme; 'my file:x' passes because a blank
  // cannot be in one.
  return !is_scheme(prefix);
}

std::optional<std::string> suggest_name(std::string_view field, std::string_view previous_default,
                                        std::string_view new_default) {
  const std::string_view typed = text::trim(field);
  // Text equal to the previous default counts as not typed by hand. With the previous default
  // 'edit' and the new one 'view', a field of 'edit' gets 'view', while 'My editor' is left alone.
  const bool field_is_automatic = typed.empty() || typed == previous_default;
  if (!field_is_automatic || new_default.empty() || new_default == typed) return std::nullopt;
  return std::string(new_default);
}

}  // namespace edit
