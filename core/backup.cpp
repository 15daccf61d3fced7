#include "core/backup.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <variant>

#include "core/iconpick.h"
#include "core/image_header.h"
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

std::string_view file_part(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

// Sources of one kind naming one file (and index) are stored once.
std::string source_key(const BackupSource& source) {
  std::string key = std::to_string(source.index());
  if (const auto* from_file = std::get_if<IconFromFile>(&source))
    key += ":" + std::to_string(from_file->index);
  return key + ":" + path_lower(source_path(source));
}

std::string stored_file_name(const BackupSource& source) {
  const std::string_view part = file_part(source_path(source));
  const auto* from_file = std::get_if<IconFromFile>(&source);
  if (!from_file) return text::sanitize_file_name(part);
  const std::string_view stem = part.substr(0, std::min(part.rfind('.'), part.size()));
  return text::sanitize_file_name(std::string(stem) + "_" + std::to_string(from_file->index) +
                                  ".ico");
}

std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}
std::uint16_t le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool is_icon_image(std::span<const std::uint8_t> image) {
  static constexpr std::uint8_t PNG[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (image.size() >= sizeof PNG && std::equal(std::begin(PNG), std::end(PNG), image.begin()))
    return true;
  // BITMAPINFOHEADER or one of its longer successors, one plane.
  if (image.size() < 40) return false;
  const std::uint32_t header = le32(image, 0);
  return (header == 40 || header == 108 || header == 124) && le16(image, 12) == 1;
}

// The first record of each icon file, of each of its indices and of each
// picture path, so that each tile finds its record without a search.
struct IconRecords {
  std::optional<std::size_t> copied;
  std::unordered_map<std::int32_t, std::size_t> by_index;
};

std::unordered_map<std::string, IconRecords> first_icon_records(const Manifest& manifest) {
  std::unordered_map<std::string, IconRecords> records;
  for (std::size_t i = 0; i < manifest.icons.size(); ++i) {
    const IconEntry& entry = manifest.icons[i];
    IconRecords& of_file = records[path_lower(entry.file)];
    if (entry.copied) {
      if (!of_file.copied) of_file.copied = i;
    } else {
      of_file.by_index.emplace(entry.index, i);
    }
  }
  return records;
}

std::optional<std::size_t> first_icon_record(
    const std::unordered_map<std::string, IconRecords>& records, const model::IconRef& icon) {
  const auto found = records.find(path_lower(icon.file));
  if (found == records.end()) return std::nullopt;
  std::optional<std::size_t> first = found->second.copied;
  if (const auto at = found->second.by_index.find(icon.index); at != found->second.by_index.end())
    first = first ? std::min(*first, at->second) : at->second;
  return first;
}

void remap_icons(model::Config& config, const Manifest& manifest, const RestoredPaths& icons) {
  if (manifest.icons.empty() || icons.empty()) return;
  const auto records = first_icon_records(manifest);
  for (model::Tab& tab : config.library.tabs) {
    for (model::Item& tile : tab.items) {
      if (!tile.icon) continue;
      const auto first = first_icon_record(records, *tile.icon);
      if (!first) continue;
      const IconEntry& entry = manifest.icons[*first];
      const auto restored = icons.find(entry.entry);
      if (restored == icons.end()) continue;
      tile.icon->file = restored->second;
      if (!entry.copied) tile.icon->index = 0;
    }
  }
}

void remap_pictures(model::Config& config, const Manifest& manifest,
                    const RestoredPaths& pictures) {
  std::unordered_map<std::string, std::size_t> first;
  for (std::size_t i = 0; i < manifest.pictures.size(); ++i)
    first.emplace(path_lower(manifest.pictures[i].path), i);
  for_each_picture(config, [&](model::BackgroundImage& image) {
    const auto record = first.find(path_lower(image.path));
    if (record == first.end()) return;
    const auto restored = pictures.find(manifest.pictures[record->second].entry);
    if (restored != pictures.end()) image.path = restored->second;
  });
}

}  // namespace

std::string path_key(std::string_view path) { return path_lower(path); }

const std::string& source_path(const BackupSource& source) {
  return std::visit([](const auto& s) -> const std::string& { return s.path; }, source);
}

std::vector<BackupSource> collect_sources(const model::Config& config,
                                          std::span<const std::string> listed_pictures) {
  std::vector<BackupSource> sources;
  std::unordered_set<std::string> kept;
  auto add = [&](BackupSource source) {
    if (kept.insert(source_key(source)).second) sources.push_back(std::move(source));
  };
  for (const model::Tab& tab : config.library.tabs) {
    for (const model::Item& tile : tab.items) {
      if (!tile.icon) continue;
      if (iconpick::is_ico(tile.icon->file))
        add(IconFile{tile.icon->file});
      else
        add(IconFromFile{tile.icon->file, tile.icon->index});
    }
  }
  for (std::string& path : pictures_in_use(config)) add(Picture{std::move(path)});
  for (const std::string& path : listed_pictures) add(Picture{path});
  return sources;
}

std::string entry_name(std::uint64_t n, const BackupSource& source) {
  std::string counter = std::to_string(n);
  if (counter.size() < 3) counter.insert(0, 3 - counter.size(), '0');
  return "files/" + counter + "_" + stored_file_name(source);
}

std::optional<std::string> restore_file_name(std::string_view entry) {
  const std::string sanitized = text::sanitize_file_name(file_part(entry));
  std::string_view name = sanitized;
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  if (name.empty()) return std::nullopt;
  if (!text::device_name_in(name).empty()) return "_" + std::string(name);
  return std::string(name);
}

bool is_ico_file(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t HEADER = 6, ENTRY = 16;
  if (bytes.size() < HEADER || le16(bytes, 0) != 0 || le16(bytes, 2) != 1) return false;
  const std::size_t count = le16(bytes, 4);
  const std::size_t directory_end = HEADER + ENTRY * count;
  if (count == 0 || directory_end > bytes.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = HEADER + ENTRY * i;
    const std::uint64_t length = le32(bytes, entry + 8), offset = le32(bytes, entry + 12);
    if (length == 0 || offset < directory_end || offset + length > bytes.size()) return false;
    if (!is_icon_image(bytes.subspan(offset, length))) return false;
  }
  icons::MemorySource source(bytes);
  return icons::header_claims_fit(source);
}

void remap_paths(model::Config& config, const Manifest& manifest, const RestoredPaths& icons,
                 const RestoredPaths& pictures) {
  remap_icons(config, manifest, icons);
  remap_pictures(config, manifest, pictures);
}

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
