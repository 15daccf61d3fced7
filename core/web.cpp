#include "core/web.h"

#include <algorithm>
#include <array>

#include "core/text.h"

namespace web {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The meta search looks no further: a charset declared later cannot change
// how the bytes before it were read.
constexpr std::size_t CHARSET_SCAN_BYTES = 1024;

// A reference's body is at most this long; a ";" further away leaves the "&"
// as it stands, so no search for it needs to look further.
constexpr std::size_t MAX_REFERENCE_BODY = 10;

constexpr std::uint32_t APPLE_TOUCH_ICON_SIZE = 180;
constexpr std::uint32_t PLAIN_ICON_SIZE = 16;

struct NamedReference {
  std::string_view name;
  char32_t ch;
};

constexpr NamedReference NAMED_REFERENCES[] = {
    {"lt", U'<'},           {"gt", U'>'},           {"amp", U'&'},         {"quot", U'"'},
    {"apos", U'\''},        {"nbsp", U'\u00A0'},    {"copy", U'\u00A9'},   {"reg", U'\u00AE'},
    {"trade", U'\u2122'},   {"ndash", U'\u2013'},   {"mdash", U'\u2014'},  {"laquo", U'\u00AB'},
    {"raquo", U'\u00BB'},   {"hellip", U'\u2026'},  {"middot", U'\u00B7'},
};

struct CharsetCodePage {
  std::string_view name;
  unsigned code_page;
};

constexpr CharsetCodePage CHARSET_CODE_PAGES[] = {
    {"sjis", CODE_PAGE_SHIFT_JIS},      {"cp932", CODE_PAGE_SHIFT_JIS},
    {"ms932", CODE_PAGE_SHIFT_JIS},     {"x-sjis", CODE_PAGE_SHIFT_JIS},
    {"shift_jis", CODE_PAGE_SHIFT_JIS}, {"shift-jis", CODE_PAGE_SHIFT_JIS},
    {"windows-31j", CODE_PAGE_SHIFT_JIS}, {"euc-jp", CODE_PAGE_EUC_JP},
    {"x-euc-jp", CODE_PAGE_EUC_JP},     {"iso-2022-jp", CODE_PAGE_ISO_2022_JP},
};

// Every scan of the parser goes through here, so that ScanCount sees the
// bytes each search passes over.
std::size_t find_counted(std::string_view hay, std::string_view needle, std::size_t from,
                         ScanCount* count) {
  const std::size_t at = hay.find(needle, from);
  if (count) count->bytes += (at == npos ? hay.size() : at + needle.size()) - from;
  return at;
}

std::size_t find_counted(std::string_view hay, char needle, std::size_t from, ScanCount* count) {
  return find_counted(hay, std::string_view(&needle, 1), from, count);
}

bool is_white_space_at(std::string_view s, std::size_t pos) {
  return text::is_white_space(text::decode_at(s, pos).ch);
}

std::size_t skip_white_space(std::string_view s, std::size_t pos) {
  while (pos < s.size()) {
    const text::Decoded d = text::decode_at(s, pos);
    if (!text::is_white_space(d.ch)) break;
    pos += d.size;
  }
  return pos;
}

// What a tile's name must not show as it stands: what it holds would be
// invisible, or would make the name look like another.
bool is_hidden_in_a_name(char32_t ch) {
  return text::is_control(ch) || text::is_invisible_format(ch);
}

// Calls visit(word) for each run of non-white-space in `s`.
template <typename Visit>
void for_each_word(std::string_view s, Visit visit) {
  std::size_t pos = skip_white_space(s, 0);
  while (pos < s.size()) {
    std::size_t end = pos;
    while (end < s.size() && !is_white_space_at(s, end)) end += text::decode_at(s, end).size;
    visit(s.substr(pos, end - pos));
    pos = skip_white_space(s, end);
  }
}

// --- decimal and hexadecimal numbers -------------------------------------

// An unsigned 32-bit number with one optional leading "+"; anything else
// (empty, a lone sign, a "-", a stray character, overflow) is none.
std::optional<std::uint32_t> parse_u32(std::string_view s, unsigned base) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : s) {
    const char lower = text::ascii_lower(c);
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && lower >= 'a' && lower <= 'f') {
      digit = static_cast<unsigned>(lower - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// --- character references ------------------------------------------------

std::optional<char32_t> numeric_reference(std::string_view digits) {
  std::optional<std::uint32_t> value;
  if (digits.starts_with('x') || digits.starts_with('X')) {
    value = parse_u32(digits.substr(1), 16);
  } else {
    value = parse_u32(digits, 10);
  }
  if (!value || *value > 0x10FFFF || (*value >= 0xD800 && *value <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(*value);
}

std::optional<char32_t> reference_char(std::string_view body) {
  if (body.starts_with('#')) return numeric_reference(body.substr(1));
  for (const NamedReference& named : NAMED_REFERENCES) {
    if (named.name == body) return named.ch;
  }
  return std::nullopt;
}

// --- link attributes -----------------------------------------------------

// The attributes a link is judged by; of a repeated name only the first
// counts.
struct LinkAttributes {
  std::optional<std::string_view> rel, href, sizes, type;

  void add(std::string_view name, std::string_view value) {
    auto first = [&](std::optional<std::string_view>& slot, std::string_view wanted) {
      if (!slot && text::equals_ignoring_ascii_case(name, wanted)) slot = value;
    };
    first(rel, "rel");
    first(href, "href");
    first(sizes, "sizes");
    first(type, "type");
  }
};

bool ends_name(std::string_view a, std::size_t pos) {
  return a[pos] == '/' || a[pos] == '=' || is_white_space_at(a, pos);
}

// Reads the value after "=" at `pos`; moves `pos` past it.
std::string_view read_value(std::string_view a, std::size_t& pos) {
  if (pos >= a.size()) return {};
  const char quote = a[pos];
  if (quote == '"' || quote == '\'') {
    const std::size_t close = a.find(quote, pos + 1);
    const std::size_t end = close == npos ? a.size() : close;
    const std::string_view value = a.substr(pos + 1, end - pos - 1);
    pos = close == npos ? a.size() : close + 1;
    return value;
  }
  const std::size_t start = pos;
  while (pos < a.size() && !is_white_space_at(a, pos)) pos += text::decode_at(a, pos).size;
  return a.substr(start, pos - start);
}

// Each byte of the attribute text is read once: values end at their quote or
// at white space, and every round moves on by at least one byte.
LinkAttributes read_attributes(std::string_view a, ScanCount* count) {
  if (count) count->bytes += a.size();
  LinkAttributes attributes;
  std::size_t pos = 0;
  for (;;) {
    while (pos < a.size() && (a[pos] == '/' || is_white_space_at(a, pos)))
      pos += text::decode_at(a, pos).size;
    if (pos >= a.size()) break;
    const std::size_t name_start = pos;
    while (pos < a.size() && !ends_name(a, pos)) pos += text::decode_at(a, pos).size;
    const std::string_view name = a.substr(name_start, pos - name_start);
    pos = skip_white_space(a, pos);
    std::string_view value;
    if (pos < a.size() && a[pos] == '=') {
      pos = skip_white_space(a, pos + 1);
      value = read_value(a, pos);
    }
    if (!name.empty()) {
      attributes.add(name, value);
    } else if (pos < a.size()) {
      // A "=" where a name should begin: the byte after its value goes too,
      // and with it the rest when that byte is part of a longer character.
      if (text::decode_at(a, pos).size != 1) break;
      ++pos;
    }
  }
  return attributes;
}

std::optional<std::uint32_t> default_icon_size(std::string_view rel) {
  const std::string lower = text::to_ascii_lower(rel);
  bool icon = false;
  bool apple_touch = false;
  for_each_word(lower, [&](std::string_view token) {
    apple_touch = apple_touch || token.starts_with("apple-touch-icon");
    icon = icon || token == "icon";
  });
  if (apple_touch) return APPLE_TOUCH_ICON_SIZE;
  if (icon) return PLAIN_ICON_SIZE;
  return std::nullopt;
}

std::optional<std::uint32_t> declared_size(std::string_view sizes) {
  std::optional<std::uint32_t> largest;
  for_each_word(sizes, [&](std::string_view token) {
    if (const auto size = size_token(token)) largest = std::max(largest.value_or(0), *size);
  });
  if (largest && *largest > 0) return largest;
  return std::nullopt;
}

bool names_svg(std::string_view type, std::string_view href) {
  if (text::to_ascii_lower(type).find("svg") != npos) return true;
  const std::string_view path = href.substr(0, href.find_first_of("?#"));
  return text::to_ascii_lower(path).ends_with(".svg");
}

// A NUL would cut the href short in the calls that resolve and fetch it, so
// that another resource than the page named would be asked for. Every other
// character stays, to be resolved as the system resolves it.
std::optional<std::string> usable_href(std::string_view raw, ScanCount* count) {
  std::string href = decode_entities(text::trim(raw), count);
  if (href.empty() || href.find('\0') != std::string::npos) return std::nullopt;
  return text::to_valid_utf8(href);
}

std::optional<IconCandidate> candidate_from(const LinkAttributes& attributes, ScanCount* count) {
  const auto default_size = default_icon_size(attributes.rel.value_or(""));
  if (!default_size) return std::nullopt;
  auto href = usable_href(attributes.href.value_or(""), count);
  if (!href) return std::nullopt;
  const std::uint32_t size = declared_size(attributes.sizes.value_or("")).value_or(*default_size);
  const bool svg = names_svg(attributes.type.value_or(""), *href);
  return IconCandidate{std::move(*href), size, svg};
}

}  // namespace

std::optional<std::string> detect_charset(std::string_view body, std::string_view content_type) {
  if (body.starts_with("\xEF\xBB\xBF")) return "utf-8";
  if (auto declared = charset_param(text::to_ascii_lower(content_type))) return declared;
  const std::string head = text::to_ascii_lower(text::to_valid_utf8(body.substr(0, CHARSET_SCAN_BYTES)));
  for (std::size_t meta = head.find("<meta"); meta != npos;) {
    const std::size_t close = head.find('>', meta);
    const std::string_view tag = std::string_view(head).substr(meta, close - meta);
    if (auto declared = charset_param(tag)) return declared;
    if (close == npos) break;
    meta = head.find("<meta", close);
  }
  return std::nullopt;
}

unsigned charset_code_page(std::optional<std::string_view> name) {
  if (!name) return CODE_PAGE_UTF8;
  const std::string lower = text::to_ascii_lower(*name);
  for (const CharsetCodePage& entry : CHARSET_CODE_PAGES) {
    if (entry.name == lower) return entry.code_page;
  }
  return CODE_PAGE_UTF8;
}

std::optional<std::string> charset_param(std::string_view text) {
  const std::size_t found = text.find("charset");
  if (found == npos) return std::nullopt;
  std::size_t pos = skip_white_space(text, found + std::string_view("charset").size());
  if (pos >= text.size() || text[pos] != '=') return std::nullopt;
  pos = skip_white_space(text, pos + 1);
  while (pos < text.size() && (text[pos] == '\'' || text[pos] == '"')) ++pos;
  const std::size_t start = pos;
  while (pos < text.size() &&
         (text::is_ascii_alnum(text[pos]) || std::string_view("-.:_").find(text[pos]) != npos))
    ++pos;
  if (pos == start) return std::nullopt;
  return std::string(text.substr(start, pos - start));
}

std::optional<std::string_view> title_raw(std::string_view text, ScanCount* count) {
  constexpr std::string_view open = "<title";
  const std::string lower = text::to_ascii_lower(text);
  std::size_t tag = 0;
  for (std::size_t from = 0;; from = tag + open.size()) {
    tag = find_counted(lower, open, from, count);
    if (tag == npos) return std::nullopt;
    const std::size_t after = tag + open.size();
    if (after >= text.size()) return std::nullopt;
    if (text[after] == '>' || is_white_space_at(text, after)) break;
  }
  const std::size_t close = find_counted(lower, '>', tag, count);
  if (close == npos) return std::nullopt;
  const std::size_t start = close + 1;
  const std::size_t end = std::min(find_counted(lower, "</title", start, count), text.size());
  return text.substr(start, end - start);
}

std::optional<std::string> title_from_raw(std::string_view raw, ScanCount* count) {
  return clean_title(decode_entities(raw, count));
}

std::optional<std::string> page_title(std::string_view text, ScanCount* count) {
  const auto raw = title_raw(text, count);
  if (!raw) return std::nullopt;
  return title_from_raw(*raw, count);
}

std::optional<std::string> clean_title(std::string_view s) {
  std::string out;
  std::size_t chars = 0;
  bool space_before = false;
  for (std::size_t pos = 0; pos < s.size() && chars < MAX_TITLE_CHARS;) {
    const text::Decoded d = text::decode_lossy_at(s, pos);
    pos += d.size;
    if (text::is_white_space(d.ch)) {
      space_before = !out.empty();
      continue;
    }
    if (space_before) {
      out.push_back(' ');
      space_before = false;
      if (++chars == MAX_TITLE_CHARS) break;
    }
    text::append_utf8(out, is_hidden_in_a_name(d.ch) ? text::REPLACEMENT_CHARACTER : d.ch);
    ++chars;
  }
  if (out.ends_with(' ')) out.pop_back();
  if (out.empty()) return std::nullopt;
  return out;
}

std::vector<IconCandidate> icon_links(std::string_view text, ScanCount* count) {
  constexpr std::string_view open = "<link";
  const std::string lower = text::to_ascii_lower(text);
  std::vector<IconCandidate> candidates;
  for (std::size_t tag = find_counted(lower, open, 0, count); tag != npos;) {
    const std::size_t start = tag + open.size();
    const std::size_t close = find_counted(lower, '>', start, count);
    const std::size_t end = std::min(close, text.size());
    const LinkAttributes attributes = read_attributes(text.substr(start, end - start), count);
    if (auto candidate = candidate_from(attributes, count)) candidates.push_back(std::move(*candidate));
    // An unclosed tag takes the rest of the text, and so would every later
    // "<link": there is nothing left to look for.
    if (close == npos) break;
    tag = find_counted(lower, open, close, count);
  }
  return candidates;
}

std::string decode_entities(std::string_view text, ScanCount* count) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t amp = find_counted(text, '&', pos, count);
    out.append(text.substr(pos, amp == npos ? npos : amp - pos));
    if (amp == npos) return out;
    const std::string_view window = text.substr(amp + 1, MAX_REFERENCE_BODY + 1);
    const std::size_t semicolon = find_counted(window, ';', 0, count);
    const auto ch = semicolon == npos || semicolon == 0 ? std::nullopt
                                                        : reference_char(window.substr(0, semicolon));
    if (ch) {
      text::append_utf8(out, *ch);
      pos = amp + 1 + semicolon + 1;
    } else {
      out.push_back('&');
      pos = amp + 1;
    }
  }
}

std::optional<std::uint32_t> size_token(std::string_view token) {
  const std::string lower = text::to_ascii_lower(token);
  const std::size_t x = lower.find('x');
  if (x == npos) return std::nullopt;
  const std::string_view s = lower;
  return std::max(parse_u32(s.substr(0, x), 10).value_or(0),
                  parse_u32(s.substr(x + 1), 10).value_or(0));
}

}  // namespace web
