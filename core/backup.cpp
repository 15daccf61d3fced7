#include "core/backup.h"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "core/picture_files.h"
#include "core/text.h"

namespace backup {
namespace {

constexpr char32_t CAPITAL_SIGMA = 0x03A3;
constexpr char32_t SMALL_SIGMA = 0x03C3;
constexpr char32_t FINAL_SIGMA = 0x03C2;
// U+03A3 in UTF-8: texts without it take the plain lower-casing.
constexpr std::string_view CAPITAL_SIGMA_UTF8 = "\xCE\xA3";

using Range = std::pair<char32_t, char32_t>;

bool in_ranges(char32_t ch, std::span<const Range> ranges) {
  return std::ranges::any_of(ranges,
                             [ch](const Range& r) { return ch >= r.first && ch <= r.second; });
}

// Characters that the final-sigma rule looks through: apostrophes, word-inner
// punctuation, modifier letters, combining marks and format characters of
// the scripts file names are written in.
constexpr std::array CASE_IGNORABLE = {
    Range{0x0027, 0x0027},   Range{0x002E, 0x002E},   Range{0x003A, 0x003A},
    Range{0x005E, 0x005E},   Range{0x0060, 0x0060},   Range{0x00A8, 0x00A8},
    Range{0x00AD, 0x00AD},   Range{0x00AF, 0x00AF},   Range{0x00B4, 0x00B4},
    Range{0x00B7, 0x00B8},   Range{0x02B0, 0x036F},   Range{0x0374, 0x0375},
    Range{0x037A, 0x037A},   Range{0x0384, 0x0385},   Range{0x0387, 0x0387},
    Range{0x0483, 0x0489},   Range{0x0559, 0x0559},   Range{0x055F, 0x055F},
    Range{0x0591, 0x05BD},   Range{0x1AB0, 0x1AFF},   Range{0x1DC0, 0x1DFF},
    Range{0x200B, 0x200F},   Range{0x2018, 0x2019},   Range{0x2024, 0x2024},
    Range{0x2027, 0x2027},   Range{0x2060, 0x2064},   Range{0x20D0, 0x20F0},
    Range{0xFE00, 0xFE0F},   Range{0xFE13, 0xFE13},   Range{0xFE20, 0xFE2F},
    Range{0xFE52, 0xFE52},   Range{0xFE55, 0xFE55},   Range{0xFF07, 0xFF07},
    Range{0xFF0E, 0xFF0E},   Range{0xFF1A, 0xFF1A},   Range{0xFF3E, 0xFF3E},
    Range{0xFF40, 0xFF40},   Range{0xE0001, 0xE0001}, Range{0xE0020, 0xE007F},
    Range{0xE0100, 0xE01EF},
};

// Lower-case letters (and the other characters of the Lowercase property) of
// the cased scripts; upper-case ones are found by their lower-case mapping.
constexpr std::array LOWERCASE = {
    Range{0x0061, 0x007A},   Range{0x00AA, 0x00AA}, Range{0x00B5, 0x00B5}, Range{0x00BA, 0x00BA},
    Range{0x00DF, 0x00F6},   Range{0x00F8, 0x024F}, Range{0x0250, 0x02B8}, Range{0x02C0, 0x02C1},
    Range{0x02E0, 0x02E4},   Range{0x0345, 0x0345}, Range{0x0371, 0x0373}, Range{0x0377, 0x0377},
    Range{0x037A, 0x037D},   Range{0x0390, 0x0390}, Range{0x03AC, 0x03CE}, Range{0x03D0, 0x03FF},
    Range{0x0430, 0x045F},   Range{0x0461, 0x0481}, Range{0x048B, 0x052F}, Range{0x0560, 0x0588},
    Range{0x10D0, 0x10FA},   Range{0x10FD, 0x10FF}, Range{0x13F8, 0x13FD}, Range{0x1D00, 0x1DBF},
    Range{0x1E00, 0x1FBC},   Range{0x1FBE, 0x1FBE}, Range{0x1FC2, 0x1FCC}, Range{0x1FD0, 0x1FDB},
    Range{0x1FE0, 0x1FEC},   Range{0x1FF2, 0x1FFC}, Range{0x2071, 0x2071}, Range{0x207F, 0x207F},
    Range{0x2090, 0x209C},   Range{0x2170, 0x217F}, Range{0x24D0, 0x24E9}, Range{0x2C30, 0x2C7F},
    Range{0x2C81, 0x2CE4},   Range{0x2D00, 0x2D2D}, Range{0xA641, 0xA69D}, Range{0xA723, 0xA7FF},
    Range{0xAB30, 0xAB69},   Range{0xFB00, 0xFB17}, Range{0xFF41, 0xFF5A}, Range{0x10428, 0x1044F},
    Range{0x1D41A, 0x1D433},
};

bool is_case_ignorable(char32_t ch) { return in_ranges(ch, CASE_IGNORABLE); }

bool is_cased(char32_t ch, std::string_view raw) {
  return in_ranges(ch, LOWERCASE) || text::to_lower(raw) != raw;
}

struct Char {
  char32_t ch;
  std::string_view raw;
};

std::vector<Char> decode_all(std::string_view s) {
  std::vector<Char> chars;
  for (std::size_t pos = 0; pos < s.size();) {
    const text::Decoded d = text::decode_at(s, pos);
    chars.push_back({d.ch, s.substr(pos, d.size)});
    pos += d.size;
  }
  return chars;
}

// A cased letter before position i (looking through case-ignorables) and
// none after it: the capital sigma there ends a word.
bool ends_word(const std::vector<Char>& chars, std::size_t i) {
  auto cased_at = [&chars](std::size_t j) { return is_cased(chars[j].ch, chars[j].raw); };
  std::size_t before = i;
  while (before > 0 && is_case_ignorable(chars[before - 1].ch)) --before;
  if (before == 0 || !cased_at(before - 1)) return false;
  std::size_t after = i + 1;
  while (after < chars.size() && is_case_ignorable(chars[after].ch)) ++after;
  return after == chars.size() || !cased_at(after);
}

std::string path_lower(std::string_view s) {
  if (s.find(CAPITAL_SIGMA_UTF8) == std::string_view::npos) return text::to_lower(s);
  const std::vector<Char> chars = decode_all(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i].ch == CAPITAL_SIGMA)
      text::append_utf8(out, ends_word(chars, i) ? FINAL_SIGMA : SMALL_SIGMA);
    else
      out += text::to_lower(chars[i].raw);
  }
  return out;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The picture backgrounds in the order the helpers walk them: the global
// one, then each tab's own.
template <class Config, class Visit>
void for_each_picture(Config& config, Visit visit) {
  if (auto* image = std::get_if<model::BackgroundImage>(&config.settings.background)) visit(*image);
  for (auto& tab : config.library.tabs) {
    if (!tab.background) continue;
    if (auto* image = std::get_if<model::BackgroundImage>(&*tab.background)) visit(*image);
  }
}

}  // namespace

bool same_path(std::string_view a, std::string_view b) {
  if (a == b) return true;
  return path_lower(a) == path_lower(b);
}

bool any_path_matches(std::string_view path, std::span<const std::string> paths) {
  const std::string key = path_lower(path);
  return std::ranges::any_of(paths, [&key](const std::string& p) { return path_lower(p) == key; });
}

bool is_in_folder(std::string_view path, std::string_view folder) {
  const std::size_t last = path.find_last_of("\\/");
  if (last == std::string_view::npos || last + 1 == path.size()) return false;
  while (!folder.empty() && is_separator(folder.back())) folder.remove_suffix(1);
  return same_path(path.substr(0, last), folder);
}

bool is_picture_file(std::string_view name) { return pictures::has_picture_extension(name); }

std::vector<std::string> pictures_in_use(const model::Config& config) {
  std::vector<std::string> paths;
  std::vector<std::string> keys;
  for_each_picture(config, [&](const model::BackgroundImage& image) {
    std::string key = path_lower(image.path);
    if (std::ranges::find(keys, key) != keys.end()) return;
    keys.push_back(std::move(key));
    paths.push_back(image.path);
  });
  return paths;
}

bool replace_picture_path(model::Config& config, std::string_view old_path,
                          std::string_view new_path) {
  const std::string old_key = path_lower(old_path);
  bool changed = false;
  for_each_picture(config, [&](model::BackgroundImage& image) {
    if (image.path == new_path || path_lower(image.path) != old_key) return;
    image.path = new_path;
    changed = true;
  });
  return changed;
}

}  // namespace backup
