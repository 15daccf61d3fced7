#pragma once

// Text helpers shared across the core. Texts are UTF-8 in std::string /
// std::string_view; a character is a Unicode scalar value (char32_t).
//
// Input is never trusted to be valid UTF-8: a byte that does not start a
// well-formed sequence reads as U+FFFD, one byte long. Operations that copy
// text copy such bytes through unchanged, so nothing is lost that a later
// UTF-16 conversion at the Windows edge could still report.

#include <cstddef>
#include <iterator>
#include <ranges>
#include <string>
#include <string_view>

namespace text {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// One character read from a UTF-8 text: its value and how many bytes it took
// (always at least 1, so a loop over a text always moves on).
struct Decoded {
  char32_t ch;
  std::size_t size;
};

// Reads the character that starts at byte `pos`; requires pos < s.size().
Decoded decode_at(std::string_view s, std::size_t pos);

// As decode_at, but a sequence that is broken or cut short reads as one
// U+FFFD as long as the start of a well-formed sequence it holds (at least
// one byte), as decoders count it: "E3 81" before the end is one U+FFFD, not
// two. For text that is made valid, where the count of U+FFFD shows.
Decoded decode_lossy_at(std::string_view s, std::size_t pos);

// Appends `ch` as UTF-8; a surrogate or a value above U+10FFFF is written as
// U+FFFD.
void append_utf8(std::string& out, char32_t ch);

// True when every byte of `s` belongs to a well-formed sequence.
bool is_valid_utf8(std::string_view s);

// `s` with every broken or cut sequence written as one U+FFFD
// (decode_lossy_at), for text that leaves the core for good (a page's title
// and links).
std::string to_valid_utf8(std::string_view s);

// ASCII-only letter case and letters: file extensions, schemes and program
// names are compared this way, so full-width look-alikes never match.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// A copy with only A to Z lower-cased: every byte keeps its position, so a
// place found in the copy is the same place in the original.
std::string to_ascii_lower(std::string_view s);

// The Unicode White_Space property (U+3000 and U+00A0 included).
bool is_white_space(char32_t ch);

// The C0 and C1 control characters (U+0000 to U+001F, U+007F to U+009F).
bool is_control(char32_t ch);

// Invisible characters that change how the text around them shows: the
// bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066
// to U+2069), the zero-width characters and marks (U+200B to U+200F), the
// word joiner U+2060 and the byte-order mark U+FEFF. A name holding them can
// show as another: U+202E writes the rest of it backwards.
bool is_invisible_format(char32_t ch);

// `s` without Unicode white space at both ends (a view into `s`).
std::string_view trim(std::string_view s);

// Every character replaced by its full Unicode lower-case mapping, white
// space kept; compares names and paths without regard to letter case.
std::string to_lower(std::string_view s);

// Every "\n" written as "\r\n"; carriage returns already there are copied as
// they are.
std::string lf_to_crlf(std::string_view s);
// Every "\r\n" written as "\n"; a carriage return alone stays.
std::string crlf_to_lf(std::string_view s);

// The first `n` characters of `s` (all of them when it has fewer).
std::string take_chars(std::string_view s, std::size_t n);

// The longest start of `s` made of whole characters that takes at most
// `units` UTF-16 units (a view into `s`): a character above U+FFFF takes two,
// so a surrogate pair is never split; each byte of a broken sequence counts
// as one, at least what it takes once converted.
std::string_view take_utf16_units(std::string_view s, std::size_t units);

// The longest start of `s` that an edit control limited to `units` UTF-16
// units holds, with no character and no CR LF split.
std::string take_edit_units(std::string_view s, std::size_t units);

// The key by which typed names are matched: white space dropped, every other
// character lower-cased (full mapping).
std::string name_key(std::string_view s);

// Appends the match key of `s` to `out`.
void push_name_key_chars(std::string_view s, std::string& out);

// `s` without leading and trailing "." and " " (U+0020 only).
std::string_view trim_dots_spaces(std::string_view s);

// `s` without leading and trailing double quotes.
std::string_view trim_quotes(std::string_view s);

// True for the nine characters a Windows file name may not hold:
// < > : " / \ | ? *
bool is_forbidden_file_char(char32_t ch);

// A copy of `s` with every control character and every forbidden file-name
// character replaced by "_"; the character count stays the same.
std::string sanitize_file_name(std::string_view s);

// The part of a path after its last "\" or "/"; the whole path when that
// part is empty or there is no separator.
std::string_view file_name_or_path(std::string_view path);

// The device name a file name opens instead of a file, as Windows reads it:
// the part before the first "." without the blanks before that ".", when it
// is CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 or LPT0 to LPT9 (also
// with a superscript 1, 2 or 3), in any ASCII case. Empty when the name opens
// a file. A view into `name`.
std::string_view device_name_in(std::string_view name);

// The name with "_" after a device name at its start, so that it opens a
// file: a tile named "CON" or a site named "nul" would otherwise get no icon
// file.
std::string without_device_name(std::string_view name);

// The lines of a text split at "\n", each trimmed of white space, empty ones
// skipped. Lazy: lines are found while iterating; the views point into the
// text, which must outlive the range.
class NonemptyLines : public std::ranges::view_base {
 public:
  class iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;

    iterator() = default;

    std::string_view operator*() const { return line_; }
    iterator& operator++();
    iterator operator++(int);
    friend bool operator==(const iterator& a, const iterator& b) {
      return a.at_end_ == b.at_end_ && a.line_.data() == b.line_.data();
    }

   private:
    friend class NonemptyLines;
    explicit iterator(std::string_view s);

    std::string_view text_;
    std::size_t rest_ = 0;  // where the unread part of text_ begins
    std::string_view line_;
    bool at_end_ = true;
  };

  NonemptyLines() = default;
  explicit NonemptyLines(std::string_view s) : text_(s) {}

  iterator begin() const { return iterator(text_); }
  iterator end() const { return iterator(); }

 private:
  std::string_view text_;
};

NonemptyLines nonempty_lines(std::string_view s);

}  // namespace text
