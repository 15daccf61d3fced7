// What a fetched web page says about itself: its character encoding, its
// title and the icons it links to. The page is not parsed as HTML: the few
// tags that matter ("<meta", "<title", "<link") are found by a plain
// ASCII-case-insensitive search anywhere in the text, so comments and scripts
// count too. Nothing here fails: malformed input gives no value, an empty
// list or the text unchanged.
//
// Every function reads its text in a fixed number of passes, whatever the
// text holds: a page is at most 1 MiB, and a page of ampersands or of tags
// that never close must cost no more than any other page of that size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// One icon link of a page.
struct IconCandidate {
  std::string href;        // trimmed, references decoded, never empty
  std::uint32_t size = 0;  // the largest declared size, else the rel's default
  bool svg = false;        // by its type attribute or its href's extension
  bool operator==(const IconCandidate&) const = default;
};

// The Windows code pages a page can be read in.
inline constexpr unsigned CODE_PAGE_SHIFT_JIS = 932;
inline constexpr unsigned CODE_PAGE_EUC_JP = 20932;
inline constexpr unsigned CODE_PAGE_ISO_2022_JP = 50220;
inline constexpr unsigned CODE_PAGE_UTF8 = 65001;

// A title becomes a tile's name; a page cannot hand it more than a file
// path's worth of characters.
inline constexpr std::size_t MAX_TITLE_CHARS = 260;

// Bytes looked at by the scans of one call, for the tests that hold the
// parser to a small multiple of its input's size.
struct ScanCount {
  std::uint64_t bytes = 0;
};

// The charset the page declares, lower-cased: a UTF-8 byte-order mark, else
// the Content-Type's parameter, else the first <meta> in the first 1024 bytes
// that names one.
std::optional<std::string> detect_charset(std::string_view body, std::string_view content_type);

// The code page to read a charset in; UTF-8 for every name it does not know.
unsigned charset_code_page(std::optional<std::string_view> name);

// The value after the first "charset" of an already lower-cased text, as in
// `charset=utf-8` or `charset = "euc-jp"`; none when that first one has no
// "=" after it.
std::optional<std::string> charset_param(std::string_view text);

// The page title: references decoded, white space collapsed to single spaces,
// control and invisible format characters shown as U+FFFD, cut to
// MAX_TITLE_CHARS characters.
std::optional<std::string> page_title(std::string_view text, ScanCount* count = nullptr);

// The raw text of the title element, a view into `text`: after the ">" of the
// first <title> tag, up to the first "</title" after it or the end. Only
// ASCII bytes are looked for, so this works on the page's bytes before they
// are decoded in any ASCII-compatible code page.
std::optional<std::string_view> title_raw(std::string_view text, ScanCount* count = nullptr);

// The title made from a title element's raw text (decoded to UTF-8).
std::optional<std::string> title_from_raw(std::string_view raw, ScanCount* count = nullptr);

// A text fit for a tile's name: words separated by single spaces, control
// characters and invisible format characters (text::is_invisible_format) as
// U+FFFD, each broken UTF-8 sequence as one U+FFFD, at most MAX_TITLE_CHARS
// characters. None when no word is left.
std::optional<std::string> clean_title(std::string_view text);

// The page's icon links in document order.
std::vector<IconCandidate> icon_links(std::string_view text, ScanCount* count = nullptr);

// The text with the named references of the parser's table and the numeric
// references decoded, in one pass: "&amp;lt;" gives "&lt;".
std::string decode_entities(std::string_view text, ScanCount* count = nullptr);

// The size one token of a sizes attribute declares: "16x16" gives 16,
// "48X" gives 48, "any" gives none, "0x0" gives 0.
std::optional<std::uint32_t> size_token(std::string_view token);

}  // namespace web
