#include "core/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace text {

namespace {

struct LowerRun {
  char32_t first;
  char32_t last;
  std::uint8_t stride;
  std::int32_t delta;
};

struct LowerSpecial {
  char32_t ch;
  std::array<char32_t, 3> lower;  // zero-padded
};

#include "core/text_lower_table.inc"

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// The allowed range of the second byte depends on the lead byte: this is
// what rules out overlong forms, surrogates and values above U+10FFFF.
bool second_byte_fits(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0:
      return in_range(second, 0xA0, 0xBF);
    case 0xED:
      return in_range(second, 0x80, 0x9F);
    case 0xF0:
      return in_range(second, 0x90, 0xBF);
    case 0xF4:
      return in_range(second, 0x80, 0x8F);
    default:
      return is_continuation(second);
  }
}

std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (in_range(lead, 0xC2, 0xDF)) return 2;
  if (in_range(lead, 0xE0, 0xEF)) return 3;
  if (in_range(lead, 0xF0, 0xF4)) return 4;
  return 0;  // a continuation byte, an overlong lead or beyond U+10FFFF
}

constexpr Decoded invalid_byte() { return {REPLACEMENT_CHARACTER, 1}; }

// The bytes at `pos` that begin a well-formed sequence without finishing it:
// the lead byte, and the bytes after it for as long as they fit.
std::size_t broken_sequence_size(std::string_view s, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  const std::size_t length = sequence_length(lead);
  if (length < 2 || pos + 1 >= s.size() ||
      !second_byte_fits(lead, static_cast<unsigned char>(s[pos + 1])))
    return 1;
  std::size_t size = 2;
  while (size < length && pos + size < s.size() &&
         is_continuation(static_cast<unsigned char>(s[pos + size])))
    ++size;
  return size;
}

bool is_surrogate(char32_t ch) { return ch >= 0xD800 && ch <= 0xDFFF; }

const LowerRun* find_run(char32_t ch) {
  const auto after =
      std::upper_bound(std::begin(LOWER_RUNS), std::end(LOWER_RUNS), ch,
                       [](char32_t value, const LowerRun& run) { return value < run.first; });
  if (after == std::begin(LOWER_RUNS)) return nullptr;
  const LowerRun* run = std::prev(after);
  if (ch > run->last || (ch - run->first) % run->stride != 0) return nullptr;
  return run;
}

const LowerSpecial* find_special(char32_t ch) {
  for (const LowerSpecial& special : LOWER_SPECIALS) {
    if (special.ch == ch) return &special;
  }
  return nullptr;
}

// Appends the lower-case form of the character `raw` (which decodes to `ch`);
// a character without a mapping keeps its own bytes, so invalid bytes survive.
void append_lower(std::string& out, char32_t ch, std::string_view raw) {
  if (ch < 0x80) {
    const char c = raw.front();
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return;
  }
  if (const LowerRun* run = find_run(ch)) {
    append_utf8(out, static_cast<char32_t>(static_cast<std::int32_t>(ch) + run->delta));
    return;
  }
  if (const LowerSpecial* special = find_special(ch)) {
    for (char32_t lower : special->lower) {
      if (lower != 0) append_utf8(out, lower);
    }
    return;
  }
  out.append(raw);
}

// Calls visit(ch, raw bytes) for each character of `s`.
template <typename Visit>
void for_each_char(std::string_view s, Visit visit) {
  for (std::size_t pos = 0; pos < s.size();) {
    const Decoded d = decode_at(s, pos);
    visit(d.ch, s.substr(pos, d.size));
    pos += d.size;
  }
}

template <typename Strip>
std::string_view trim_ascii_if(std::string_view s, Strip strip) {
  while (!s.empty() && strip(s.front())) s.remove_prefix(1);
  while (!s.empty() && strip(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

Decoded decode_at(std::string_view s, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  const std::size_t length = sequence_length(lead);
  if (length == 1) return {lead, 1};
  if (length == 0 || pos + length > s.size()) return invalid_byte();
  if (!second_byte_fits(lead, static_cast<unsigned char>(s[pos + 1]))) return invalid_byte();

  static constexpr unsigned char lead_mask[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t ch = lead & lead_mask[length];
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(s[pos + i]);
    if (!is_continuation(byte)) return invalid_byte();
    ch = (ch << 6) | (byte & 0x3F);
  }
  return {ch, length};
}

Decoded decode_lossy_at(std::string_view s, std::size_t pos) {
  const Decoded d = decode_at(s, pos);
  if (d.ch != REPLACEMENT_CHARACTER || d.size != 1) return d;
  return {REPLACEMENT_CHARACTER, broken_sequence_size(s, pos)};
}

void append_utf8(std::string& out, char32_t ch) {
  if (is_surrogate(ch) || ch > 0x10FFFF) ch = REPLACEMENT_CHARACTER;
  auto put = [&out](char32_t byte) { out.push_back(static_cast<char>(byte)); };
  if (ch < 0x80) {
    put(ch);
  } else if (ch < 0x800) {
    put(0xC0 | (ch >> 6));
    put(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    put(0xE0 | (ch >> 12));
    put(0x80 | ((ch >> 6) & 0x3F));
    put(0x80 | (ch & 0x3F));
  } else {
    put(0xF0 | (ch >> 18));
    put(0x80 | ((ch >> 12) & 0x3F));
    put(0x80 | ((ch >> 6) & 0x3F));
    put(0x80 | (ch & 0x3F));
  }
}

bool is_valid_utf8(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    const Decoded d = decode_at(s, pos);
    if (d.ch == REPLACEMENT_CHARACTER && d.size == 1) return false;
    pos += d.size;
  }
  return true;
}

std::string to_valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    const Decoded d = decode_lossy_at(s, pos);
    if (d.ch == REPLACEMENT_CHARACTER) {
      append_utf8(out, d.ch);
    } else {
      out.append(s.substr(pos, d.size));
    }
    pos += d.size;
  }
  return out;
}

bool is_white_space(char32_t ch) {
  switch (ch) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return ch >= 0x2000 && ch <= 0x200A;
  }
}

bool is_control(char32_t ch) { return ch <= 0x1F || (ch >= 0x7F && ch <= 0x9F); }

bool is_invisible_format(char32_t ch) {
  return (ch >= 0x200B && ch <= 0x200F) || (ch >= 0x202A && ch <= 0x202E) || ch == 0x2060 ||
         (ch >= 0x2066 && ch <= 0x2069) || ch == 0xFEFF;
}

std::string_view trim(std::string_view s) {
  std::size_t first = s.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < s.size();) {
    const Decoded d = decode_at(s, pos);
    if (!is_white_space(d.ch)) {
      first = std::min(first, pos);
      end = pos + d.size;
    }
    pos += d.size;
  }
  return first < end ? s.substr(first, end - first) : s.substr(0, 0);
}

std::string to_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for_each_char(s, [&out](char32_t ch, std::string_view raw) { append_lower(out, ch, raw); });
  return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string to_ascii_lower(std::string_view s) {
  std::string out(s);
  std::ranges::transform(out, out.begin(), ascii_lower);
  return out;
}

std::string lf_to_crlf(std::string_view s) {
  std::string out;
  out.reserve(s.size() + static_cast<std::size_t>(std::ranges::count(s, '\n')));
  for (char c : s) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::string crlf_to_lf(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] != '\r' || i + 1 == s.size() || s[i + 1] != '\n') out.push_back(s[i]);
  return out;
}

std::string take_chars(std::string_view s, std::size_t n) {
  std::size_t end = 0;
  for (std::size_t taken = 0; taken < n && end < s.size(); ++taken) {
    end += decode_at(s, end).size;
  }
  return std::string(s.substr(0, end));
}

std::string_view take_utf16_units(std::string_view s, std::size_t units) {
  std::size_t end = 0;
  for (std::size_t taken = 0; end < s.size();) {
    const Decoded d = decode_at(s, end);
    taken += d.ch > 0xFFFF ? 2 : 1;
    if (taken > units) break;
    end += d.size;
  }
  return s.substr(0, end);
}

std::string take_edit_units(std::string_view s, std::size_t units) {
  std::string_view kept = take_utf16_units(s, units);
  // A CR whose LF did not fit would end the text in half a line end.
  if (!kept.empty() && kept.size() < s.size() && kept.back() == '\r' && s[kept.size()] == '\n')
    kept.remove_suffix(1);
  return std::string(kept);
}

std::string name_key(std::string_view s) {
  std::string key;
  key.reserve(s.size());
  push_name_key_chars(s, key);
  return key;
}

void push_name_key_chars(std::string_view s, std::string& out) {
  for_each_char(s, [&out](char32_t ch, std::string_view raw) {
    if (!is_white_space(ch)) append_lower(out, ch, raw);
  });
}

std::string_view trim_dots_spaces(std::string_view s) {
  return trim_ascii_if(s, [](char c) { return c == '.' || c == ' '; });
}

std::string_view trim_quotes(std::string_view s) {
  return trim_ascii_if(s, [](char c) { return c == '"'; });
}

bool is_forbidden_file_char(char32_t ch) {
  return std::u32string_view(U"<>:\"/\\|?*").find(ch) != std::u32string_view::npos;
}

std::string sanitize_file_name(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for_each_char(s, [&out](char32_t ch, std::string_view raw) {
    if (is_control(ch) || is_forbidden_file_char(ch)) {
      out.push_back('_');
    } else {
      out.append(raw);
    }
  });
  return out;
}

namespace {

bool is_device_stem(std::string_view stem) {
  for (std::string_view device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
    if (equals_ignoring_ascii_case(stem, device)) return true;
  if (stem.size() < 4) return false;
  const std::string_view prefix = stem.substr(0, 3);
  if (!equals_ignoring_ascii_case(prefix, "com") && !equals_ignoring_ascii_case(prefix, "lpt"))
    return false;
  const std::string_view number = stem.substr(3);
  if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
  return number == "\u00B9" || number == "\u00B2" || number == "\u00B3";
}

}  // namespace

std::string_view device_name_in(std::string_view name) {
  std::size_t end = std::min(name.find('.'), name.size());
  while (end > 0 && name[end - 1] == ' ') --end;
  const std::string_view stem = name.substr(0, end);
  return is_device_stem(stem) ? stem : std::string_view();
}

std::string without_device_name(std::string_view name) {
  std::string out(name);
  if (const std::string_view device = device_name_in(name); !device.empty())
    out.insert(device.size(), "_");
  return out;
}

NonemptyLines::iterator::iterator(std::string_view s) : text_(s), at_end_(false) { ++*this; }

NonemptyLines::iterator& NonemptyLines::iterator::operator++() {
  while (rest_ <= text_.size()) {
    const std::size_t newline = text_.find('\n', rest_);
    const std::size_t line_end = newline == std::string_view::npos ? text_.size() : newline;
    // A "\r" before the "\n" is white space, so trimming removes it with
    // the rest of the break.
    const std::string_view line = trim(text_.substr(rest_, line_end - rest_));
    rest_ = line_end + 1;
    if (!line.empty()) {
      line_ = line;
      return *this;
    }
  }
  *this = iterator();
  return *this;
}

NonemptyLines::iterator NonemptyLines::iterator::operator++(int) {
  iterator before = *this;
  ++*this;
  return before;
}

NonemptyLines nonempty_lines(std::string_view s) { return NonemptyLines(s); }

std::string_view file_name_or_path(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string_view::npos) return path;
  const std::string_view name = path.substr(slash + 1);
  return name.empty() ? path : name;
}

}  // namespace text
