/*
 * Reads JSON straight from the text into typed values, building no tree in between. The Reader
 * members move one position through the text and check each token as they pass it; the free
 * functions peek at the next byte, choose a token reader and turn its result into a bool, number,
 * string, record or enumeration. A failure is recorded once, with its place, and then travels up
 * as a plain false, so a result must be tested before the outputs are used. Containers are walked
 * by calls in a fixed order: begin_record, then next_key, read_colon and the value for an object,
 * or next_element and the value for an array, closed by end_record_array; begin_enum pairs with
 * end_enum. Decoded text that is handed out as a view lies in one shared scratch buffer, so such a
 * view does not outlive the next decoding.
 */
#include "core/json_read.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "core/json_scan.h"
#include "core/json_write.h"
#include "core/text.h"

namespace json {
namespace {

// enter_container lets 127 containers be open at once and refuses the next. skip_value does not
// count against this, as it keeps its own stack instead of recursing.
constexpr int kMaxDepth = 127;

// Takes an int so that the -1 which skip_space gives at the end of the text can be passed in; it
// is no digit.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The escapes that are complete after one letter. The letter u is left out because its four hex
// digits and surrogate pairs need check_unicode_escape.
bool is_short_escape(char c) {
  switch (c) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return true;
    default:
      return false;
  }
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Gives -1 for anything but a hex digit. read_hex4 turns that into an error; hex4_at does not test
// for it.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void put_code_escape(std::string& out, unsigned code) {
  char buf[8];
  const auto res = std::to_chars(buf, buf + sizeof buf, code, 16);
  out += "\\u{";
  out.append(buf, res.ptr);
  out += '}';
}

// A text in double quotes with the quote, the backslash and control
// characters escaped, as the "invalid type" messages show strings. The text
// is valid UTF-8, so the C1 controls U+0080 to U+009F are C2 80 to C2 9F.
std::string quoted_for_message(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0xC2 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0x80) {
      put_code_escape(out, static_cast<unsigned char>(s[++i]));
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          put_code_escape(out, c);
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::string number_for_message(const Number& n) {
  std::string out;
  // Each case opens the backquote that the line after the switch closes, as in integer `5`.
  switch (n.kind) {
    case Number::Kind::unsigned_int:
      out = "integer `" + std::to_string(n.u);
      break;
    case Number::Kind::signed_int:
      out = "integer `" + std::to_string(n.i);
      break;
    case Number::Kind::floating:
      out = "floating point `" + float_text(n.f);
      break;
  }
  out += '`';
  return out;
}

// Decimal exponent of the first significant figure of a number token; used
// only to tell an overflow from an underflow, so it saturates.
long magnitude_of(std::string_view token) {
  // The token must have passed scan_number: the indexing here relies on a first byte and on a
  // digit after the exponent's sign.
  std::size_t i = token[0] == '-' ? 1 : 0;
  long whole_figures = 0;
  long leading_fraction_zeros = 0;
  bool significant = false;
  for (; i < token.size() && is_digit(token[i]); ++i) {
    if (token[i] != '0') significant = true;
    if (significant) ++whole_figures;
  }
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && is_digit(token[i]); ++i) {
      // Zeros count only while no other figure has been seen, in the whole part or here; they push
      // the first significant figure further down.
      if (!significant && token[i] == '0')
        ++leading_fraction_zeros;
      else
        significant = true;
    }
  }
  long exponent = 0;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    bool negative = false;
    if (token[i] == '+' || token[i] == '-') negative = token[i++] == '-';
    // The cap keeps an exponent of any number of digits from overflowing the long.
    for (; i < token.size(); ++i) exponent = std::min(exponent * 10 + (token[i] - '0'), 100000L);
    if (negative) exponent = -exponent;
  }
  // 1234e2 has 4 whole figures and gives 3 + 2 = 5. 0.00123 has none and 2 leading zeros, so it
  // gives -2 - 1 = -3.
  return (whole_figures > 0 ? whole_figures - 1 : -leading_fraction_zeros - 1) + exponent;
}

std::string expected_variants(std::span<const Variant> variants) {
  std::string out;
  // One name stands alone, two are joined by "or", and longer lists read as: one of `a`, `b`, `c`.
  if (variants.size() == 1) return "`" + std::string(variants[0].name) + "`";
  if (variants.size() == 2)
    return "`" + std::string(variants[0].name) + "` or `" + std::string(variants[1].name) + "`";
  out = "one of ";
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (i > 0) out += ", ";
    out += '`';
    out += variants[i].name;
    out += '`';
  }
  return out;
}

// Returns the number of variants when no name matches, which read_variant_name tests before it
// uses the index. With equal names the first wins.
std::size_t find_variant(std::span<const Variant> variants, std::string_view name) {
  for (std::size_t i = 0; i < variants.size(); ++i)
    if (same_key(variants[i].name, name)) return i;
  return variants.size();
}

// Checks neither the length nor the digits, so it may be used only on escapes that read_hex4 has
// already accepted.
std::uint32_t hex4_at(std::string_view s, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = v << 4 | static_cast<std::uint32_t>(hex_value(s[at + k]));
  return v;
}

// Writes one to four bytes and returns the position after them; the caller provides the room.
// U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
char* put_utf8(char* p, std::uint32_t cp) {
  if (cp < 0x80) {
    *p++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *p++ = static_cast<char>(0xC0 | cp >> 6);
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *p++ = static_cast<char>(0xE0 | cp >> 12);
    *p++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | cp >> 18);
    *p++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return p;
}

// Decodes a string body whose escapes the reader has checked. Every escape is
// longer than what it stands for, so the text never grows.
void decode_escapes(std::string_view raw, std::string& out) {
  // The raw size is therefore room enough, and the length returned by the lambda cuts the string
  // to what was written. The raw text must not lie inside out, whose storage may be moved or
  // overwritten here.
  out.resize_and_overwrite(raw.size(), [raw](char* const buf, std::size_t) {
    char* p = buf;
    const char* in = raw.data();
    const char* const end = raw.data() + raw.size();
    for (;;) {
      // Text between escapes is copied as a whole run, so that the switch below is reached once
      // per escape and not once per byte.
      const auto* backslash = static_cast<const char*>(std::memchr(in, '\\', end - in));
      const char* run_end = backslash ? backslash : end;
      p = std::copy(in, run_end, p);
      if (!backslash) return static_cast<std::size_t>(p - buf);
      // A checked body never ends in a lone backslash, so this byte exists.
      const char c = backslash[1];
      in = backslash + 2;
      switch (c) {
        case 'b':
          *p++ = '\b';
          break;
        case 'f':
          *p++ = '\f';
          break;
        case 'n':
          *p++ = '\n';
          break;
        case 'r':
          *p++ = '\r';
          break;
        case 't':
          *p++ = '\t';
          break;
        case 'u': {
          // The view starts at the first hex digit, so the digits of a second escape, after its
          // own backslash and u, begin at index 6.
          const std::string_view rest(in, static_cast<std::size_t>(end - in));
          std::uint32_t cp = hex4_at(rest, 0);
          in += 4;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // Joins a surrogate pair: D83D and DE00 give 0x3D << 10 | 0x200 = 0xF600, and adding
            // 0x10000 makes U+1F600. The low half needs no test, since check_unicode_escape
            // refuses a high half without one.
            cp = 0x10000 + ((cp - 0xD800) << 10 | (hex4_at(rest, 6) - 0xDC00));
            in += 6;
          }
          p = put_utf8(p, cp);
          break;
        }
        default:
          *p++ = c;  // the quote, the backslash and the slash
      }
    }
  });
}

}  // namespace

// ---- Reader ------------------------------------------------------------------

int Reader::skip_space() {
  const char* const end = text_.data() + text_.size();
  const char* p = scan::run_end(text_.data() + pos_, end, scan::space_prefix, scan::space_byte);
  pos_ = static_cast<std::size_t>(p - text_.data());
  // Returns the next byte without taking it, or -1 at the end. Without the cast, bytes from 0x80
  // up could be negative where char is signed, and 0xFF would pass for the end.
  return p < end ? static_cast<unsigned char>(*p) : -1;
}

bool Reader::fail(std::string message, std::size_t at) {
  // Only the first failure is kept, so callers may report again while they unwind without hiding
  // the cause. The place is held within the text, which the substr in error_text relies on. The
  // result is always false, so that callers can return the call itself.
  if (!failed_) {
    failed_ = true;
    message_ = std::move(message);
    error_at_ = std::min(at, text_.size());
  }
  return false;
}

std::string Reader::error_text() const {
  const std::string_view before = text_.substr(0, error_at_);
  const std::size_t last_break = before.rfind('\n');
  const std::size_t line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
  const auto line = 1 + std::count(before.begin(), before.begin() + line_start, '\n');
  return message_ + " at line " + std::to_string(line) + " column " +
         std::to_string(error_at_ - line_start);
}

bool Reader::read_literal(std::string_view rest) {
  // The caller has taken the first letter and passes the rest, such as "ull" for null. What
  // follows the word is not looked at here; it is left to whoever reads next.
  for (const char expected : rest) {
    if (at_end()) return fail_eof_value();
    if (text_[pos_++] != expected) return fail_after("expected ident");
  }
  return true;
}

bool Reader::scan_number(bool& integral) {
  // There must be a byte at the position. On success the position is just after the number; what
  // comes next is the caller's concern.
  if (text_[pos_] == '-') ++pos_;
  if (at_end()) return fail_eof_value();
  const char first = text_[pos_++];
  if (first == '0') {
    // A leading zero must stand alone: 0 and 0.5 pass, 01 does not.
    if (!at_end() && is_digit(text_[pos_])) return fail_here("invalid number");
  } else if (is_digit(first)) {
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  } else {
    return fail_after("invalid number");
  }
  integral = true;
  if (!at_end() && text_[pos_] == '.') {
    ++pos_;
    integral = false;
    if (at_end()) return fail_eof_value();
    if (!is_digit(text_[pos_])) return fail_here("invalid number");
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    // An exponent makes a number non-integral whatever its value, so 1e2 is read as a float and
    // the integer readers refuse it.
    integral = false;
    if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (at_end()) return fail_eof_value();
    if (!is_digit(text_[pos_++])) return fail_after("invalid number");
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  return true;
}

// Checks the form alone, not the range: a skipped 1e999 passes, while read_number refuses it.
bool Reader::skip_number() {
  bool integral = false;
  return scan_number(integral);
}

// A whole number of up to 19 figures, the usual case, in one pass; anything
// else is left to the general path.
bool Reader::read_short_whole_number(Number& out) {
  std::size_t i = pos_;
  std::uint64_t v = 0;
  // Nineteen figures reach at most 10^19 - 1, which is below 2^64, so the sum in the loop cannot
  // overflow.
  const std::size_t last = std::min(text_.size(), pos_ + 19);
  for (; i < last && is_digit(text_[i]); ++i) v = v * 10 + static_cast<unsigned>(text_[i] - '0');
  // No digit at all, as with a minus sign, or a zero with more digits after it. The position has
  // not moved, so read_number can start over and scan_number reports what is wrong.
  if (i == pos_ || (text_[pos_] == '0' && i > pos_ + 1)) return false;
  if (i < text_.size()) {
    const char next = text_[i];
    if (is_digit(next) || next == '.' || next == 'e' || next == 'E') return false;
  }
  pos_ = i;
  out = Number{Number::Kind::unsigned_int, v, 0, 0};
  return true;
}

bool Reader::read_number(Number& out) {
  if (read_short_whole_number(out)) return true;
  const std::size_t start = pos_;
  bool integral = false;
  if (!scan_number(integral)) return false;
  const std::string_view token = text_.substr(start, pos_ - start);
  const bool negative = token[0] == '-';
  if (integral) {
    // An integral token too large for 64 bits is no error: from_chars fails and the token is read
    // as a float below, so 18446744073709551616 becomes 2^64.
    std::uint64_t magnitude = 0;
    const char* digits = token.data() + (negative ? 1 : 0);
    const auto res = std::from_chars(digits, token.data() + token.size(), magnitude);
    if (res.ec == std::errc{}) {
      if (!negative) {
        out = Number{Number::Kind::unsigned_int, magnitude, 0, 0};
        return true;
      }
      // Values below the 64-bit minimum are floats.
      if (magnitude <= std::uint64_t{1} << 63) {
        // Subtracting in unsigned arithmetic also works for 2^63, whose positive value does not
        // fit the signed type. A written -0 ends here as a signed 0, a case read_integer accepts.
        out = Number{Number::Kind::signed_int, 0,
                     static_cast<std::int64_t>(std::uint64_t{0} - magnitude), 0};
        return true;
      }
    }
  }
  double value = 0;
  const auto res = std::from_chars(token.data(), token.data() + token.size(), value);
  // from_chars reports too large and too small alike. 1e400 has magnitude 400 and fails; 1e-400
  // has -400 and becomes a zero that keeps its sign.
  if (res.ec == std::errc::result_out_of_range) {
    if (magnitude_of(token) > 0) return fail_after("number out of range");
    value = negative ? -0.0 : 0.0;
  }
  out = Number{Number::Kind::floating, 0, 0, value};
  return true;
}

bool Reader::read_hex4(std::uint32_t& out) {
  out = 0;
  for (int k = 0; k < 4; ++k) {
    if (at_end()) return fail_at_end("EOF while parsing a string");
    const int v = hex_value(text_[pos_]);
    if (v < 0) return fail_here("unexpected end of hex escape");
    out = out << 4 | static_cast<std::uint32_t>(v);
    ++pos_;
  }
  return true;
}

bool Reader::check_unicode_escape() {
  std::uint32_t cp = 0;
  // The position is just after the u. Both halves of a surrogate pair are checked here, which lets
  // decode_escapes join them without any test: a low half may not come first, and a high half must
  // be followed at once by an escaped low one.
  if (!read_hex4(cp)) return false;
  if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_after("invalid unicode code point");
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    for (const char expected : {'\\', 'u'}) {
      if (at_end()) return fail_at_end("EOF while parsing a string");
      if (text_[pos_] != expected) return fail_here("lone leading surrogate in hex escape");
      ++pos_;
    }
    std::uint32_t low = 0;
    if (!read_hex4(low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return fail_after("invalid unicode code point");
  }
  return true;
}

bool Reader::check_escape() {
  // Called with the position just after the backslash.
  if (at_end()) return fail_at_end("EOF while parsing a string");
  const char c = text_[pos_++];
  if (is_short_escape(c)) return true;
  if (c == 'u') return check_unicode_escape();
  return fail_after("invalid escape");
}

std::size_t Reader::plain_run_end(std::size_t from) const {
  const char* end = text_.data() + text_.size();
  return static_cast<std::size_t>(
      scan::run_end(text_.data() + from, end, scan::plain_prefix, scan::plain_byte) - text_.data());
}

bool Reader::scan_string(std::string_view& raw, bool& escaped) {
  // The position must be on the opening quote. The raw text is a view into the input without its
  // quotes and with its escapes still in place; escaped tells the caller whether it has to be
  // decoded.
  ++pos_;
  const std::size_t start = pos_;
  escaped = false;
  for (;;) {
    pos_ = plain_run_end(pos_);
    if (at_end()) return fail_at_end("EOF while parsing a string");
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      raw = text_.substr(start, pos_ - start);
      ++pos_;
      return true;
    }
    if (c == '\\') {
      escaped = true;
      // Paths escape every separator: the two-byte escapes are checked here.
      if (pos_ + 1 < text_.size() && is_short_escape(text_[pos_ + 1])) {
        pos_ += 2;
        continue;
      }
      ++pos_;
      if (!check_escape()) return false;
      continue;
    }
    if (c < 0x20)
      return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    // Kana and most kanji are three bytes from E1 to EC with two continuation
    // bytes; other sequences go through the full decoder.
    if (c >= 0xE1 && c <= 0xEC && text_.size() - pos_ >= 3 && is_continuation(text_[pos_ + 1]) &&
        is_continuation(text_[pos_ + 2])) {
      // With these lead bytes any two continuation bytes make a valid character. That is not so
      // for E0, which may start an overlong form, or ED, which may start a surrogate.
      pos_ += 3;
      continue;
    }
    // A lone U+FFFD one byte long is how the decoder marks malformed UTF-8.
    const text::Decoded d = text::decode_at(text_, pos_);
    // The size matters because U+FFFD itself may stand in the text: it is the three bytes EF BF BD
    // and passes.
    if (d.ch == text::REPLACEMENT_CHARACTER && d.size == 1)
      return fail_here("invalid unicode code point");
    pos_ += d.size;
  }
}

bool Reader::read_string(std::string& out) {
  std::string_view raw;
  bool escaped = false;
  // The output is touched only after the whole string has been checked, so a failed scan leaves it
  // as it was.
  if (!scan_string(raw, escaped)) return false;
  if (escaped)
    decode_escapes(raw, out);
  else
    out.assign(raw);
  return true;
}

bool Reader::read_string_view(std::string_view& out) {
  bool escaped = false;
  if (!scan_string(out, escaped)) return false;
  // Without escapes the view points into the input. With them it points into scratch_, which the
  // next escaped string overwrites, so a caller that needs the text for longer must copy it.
  if (escaped) {
    decode_escapes(out, scratch_);
    out = scratch_;
  }
  return true;
}

bool Reader::read_key(std::string_view expected, std::string_view& out) {
  // The bytes of a key that holds no escape are the key itself.
  const std::size_t n = expected.size();
  // Tries the key the caller expects before scanning. For id, n is 2: the closing quote must be at
  // offset 3 and the position moves by 4. The length test comes first so that this offset lies
  // inside the text. An empty expectation, another key or one written with escapes takes the full
  // path.
  if (n > 0 && text_.size() - pos_ > n + 1 && text_[pos_ + n + 1] == '"' &&
      text_.compare(pos_ + 1, n, expected) == 0) {
    pos_ += n + 2;
    out = expected;
    return true;
  }
  return read_string_view(out);
}

bool Reader::skip_string() {
  std::string_view raw;
  bool escaped = false;
  // A skipped string is checked as strictly as one that is read, including its escapes and UTF-8.
  return scan_string(raw, escaped);
}

bool Reader::skip_scalar(int c) {
  // The byte passed in is the one at the position, not yet taken; the words take it and then check
  // the rest.
  switch (c) {
    case -1:
      return fail_eof_value();
    case 'n':
      take();
      return read_literal("ull");
    case 't':
      take();
      return read_literal("rue");
    case 'f':
      take();
      return read_literal("alse");
    case '"':
      return skip_string();
    default:
      if (c == '-' || is_digit(c)) return skip_number();
      return fail_here("expected value");
  }
}

bool Reader::skip_value() {
  // Each outer round starts one value, and the inner loop closes containers until one has a
  // further entry. In [1,[]] the 1 is skipped, the comma leads to the inner array, its bracket
  // pops it, and the outer bracket empties the stack and ends the call.
  frames_.clear();
  bool first = false;  // whether the innermost container has had no entry yet
  for (;;) {
    const int c = peek_after_space();
    if (c == '[' || c == '{') {
      take();
      frames_.push_back(static_cast<char>(c));
      first = true;
    } else if (!skip_scalar(c)) {
      return false;
    }
    for (;;) {
      if (frames_.empty()) return true;
      bool more = false;
      if (frames_.back() == '[') {
        if (!next_element(*this, first, more)) return false;
        // next_element leaves the closing bracket unread, while next_key takes the closing brace
        // itself; hence the take in this branch alone.
        if (!more) take();
      } else {
        std::string_view key;
        if (!next_key(*this, first, {}, key, more)) return false;
        if (more && !read_colon(*this)) return false;
      }
      if (more) break;
      frames_.pop_back();
      // The container just closed was an entry of the one around it, which must now show a comma
      // or its end.
      first = false;
    }
  }
}

bool Reader::enter_container() {
  // Each success adds a level that leave_container has to give back, as end_enum does for
  // begin_enum.
  if (depth_ >= kMaxDepth) return fail_here("recursion limit exceeded");
  ++depth_;
  return true;
}

bool Reader::describe_value(std::string& found, std::size_t& at) {
  const int c = peek_after_space();
  // For a sequence or map the place stays at its opening bracket, since the content is not read.
  // The other kinds are read through and the place moves to their end.
  at = pos_;
  switch (c) {
    case -1:
      return fail_eof_value();
    case '[':
      found = "sequence";
      return true;
    case '{':
      found = "map";
      return true;
    case 'n':
      take();
      found = "null";
      break;
    case 't':
      take();
      found = "boolean `true`";
      break;
    case 'f':
      take();
      found = "boolean `false`";
      break;
    case '"': {
      std::string_view s;
      if (!read_string_view(s)) return false;
      found = "string " + quoted_for_message(s);
      at = pos_;
      return true;
    }
    default: {
      if (c != '-' && !is_digit(c)) return fail_here("expected value");
      Number n;
      if (!read_number(n)) return false;
      found = number_for_message(n);
      at = pos_;
      return true;
    }
  }
  // The first letter alone chose the description, so the word is checked before it is used; a
  // misspelt word fails as such and not as a wrong type.
  if (!read_literal(c == 'n' ? "ull" : c == 't' ? "rue" : "alse")) return false;
  at = pos_;
  return true;
}

// ---- typed values ------------------------------------------------------------

bool fail_invalid_type(Reader& r, std::string_view expected) {
  std::string found;
  std::size_t at = 0;
  // A malformed value has already recorded its own error, which then stands instead of the type
  // error. A 5 where a bool is wanted gives: invalid type: integer `5`, expected a boolean.
  if (!r.describe_value(found, at)) return false;
  return r.fail("invalid type: " + found + ", expected " + std::string(expected), at);
}

bool read_bool(Reader& r, bool& out) {
  const int c = r.peek_after_space();
  if (c < 0) return r.fail_eof_value();
  if (c == 't' || c == 'f') {
    r.take();
    // Set before the rest of the word is checked, so the value means something only when the call
    // returns true.
    out = c == 't';
    return r.read_literal(out ? "rue" : "alse");
  }
  return fail_invalid_type(r, "a boolean");
}

bool read_string(Reader& r, std::string& out) {
  const int c = r.peek_after_space();
  if (c < 0) return r.fail_eof_value();
  if (c == '"') return r.read_string(out);
  return fail_invalid_type(r, "a string");
}

bool read_unit(Reader& r) {
  const int c = r.peek_after_space();
  if (c < 0) return r.fail_eof_value();
  if (c == 'n') {
    r.take();
    return r.read_literal("ull");
  }
  return fail_invalid_type(r, "unit");
}

static bool read_number_for(Reader& r, std::string_view expected, Number& n) {
  const int c = r.peek_after_space();
  if (c < 0) return r.fail_eof_value();
  // scan_number counts on a minus or a digit at the position, so everything else is turned away
  // here with a type error.
  if (c != '-' && !is_digit(c)) return fail_invalid_type(r, expected);
  return r.read_number(n);
}

static bool fail_out_of_range(Reader& r, const Number& n, std::string_view expected) {
  // A whole number outside the limits is a wrong value; a number with a fraction or exponent, or
  // too large for 64 bits, is a wrong type.
  const bool whole = n.kind != Number::Kind::floating;
  return r.fail_after((whole ? "invalid value: " : "invalid type: ") + number_for_message(n) +
                      ", expected " + std::string(expected));
}

bool read_integer(Reader& r, std::uint64_t max, std::string_view name, std::uint64_t& out) {
  Number n;
  if (!read_number_for(r, name, n)) return false;
  if (n.kind == Number::Kind::signed_int && n.i == 0) {  // -0: no fraction, no exponent
    out = 0;
    return true;
  }
  // Negative numbers and floats fail by their kind, so 5.0 is refused even though its value is
  // whole.
  if (n.kind != Number::Kind::unsigned_int || n.u > max) return fail_out_of_range(r, n, name);
  out = n.u;
  return true;
}

bool read_integer(Reader& r, std::int64_t min, std::int64_t max, std::string_view name,
                  std::int64_t& out) {
  Number n;
  if (!read_number_for(r, name, n)) return false;
  // The maximum must not be negative, or the cast would turn it into a huge limit. Signed results
  // are tested against the minimum alone, because read_number gives that kind only to numbers
  // written with a minus.
  if (n.kind == Number::Kind::unsigned_int && n.u <= static_cast<std::uint64_t>(max)) {
    out = static_cast<std::int64_t>(n.u);
    return true;
  }
  if (n.kind == Number::Kind::signed_int && n.i >= min) {
    out = n.i;
    return true;
  }
  return fail_out_of_range(r, n, name);
}

bool read_f32(Reader& r, float& out) {
  Number n;
  if (!read_number_for(r, "f32", n)) return false;
  // Whole numbers too go through a 64-bit float first, so that 2^53 + 2^29 + 1
  // and the same figures with ".0" after them round alike.
  out = static_cast<float>(n.as_double());
  // A number beyond the float range is kept at the largest float, so that
  // what was read can always be written back in a form that reads again.
  if (std::isinf(out)) out = std::copysign(std::numeric_limits<float>::max(), out);
  return true;
}

bool next_element(Reader& r, bool& first, bool& more) {
  const int c = r.peek_after_space();
  more = false;
  if (c < 0) return r.fail_at_end("EOF while parsing a list");
  // The bracket is left unread for the caller, which end_record_array and skip_value both take
  // themselves.
  if (c == ']') return true;
  if (first) {
    // The first element has no comma before it. Clearing the flag here makes every later call
    // demand one.
    first = false;
  } else if (c == ',') {
    r.take();
    const int d = r.peek_after_space();
    if (d == ']') return r.fail_here("trailing comma");
    if (d < 0) return r.fail_eof_value();
  } else {
    return r.fail_here("expected `,` or `]`");
  }
  more = true;
  return true;
}

// ---- records -----------------------------------------------------------------

bool begin_record(Reader& r, std::string_view name, bool& array_form) {
  // A record may be written as an object or as an array of its values; array_form tells the caller
  // which walk to use. The opening bracket is taken and one level of depth is entered.
  const int c = r.peek_after_space();
  if (c < 0) return r.fail_eof_value();
  if (c != '{' && c != '[') return fail_invalid_type(r, name);
  if (!r.enter_container()) return false;
  r.take();
  array_form = c == '[';
  return true;
}

bool next_key(Reader& r, bool& first, std::string_view expected, std::string_view& key,
              bool& more) {
  int c = r.peek_after_space();
  more = false;
  if (c == '}') {
    // The closing brace is consumed here, so a caller that sees more as false is already past the
    // object.
    r.take();
    return true;
  }
  if (c < 0) return r.fail_at_end("EOF while parsing an object");
  if (!first) {
    if (c != ',') return r.fail_here("expected `,` or `}`");
    r.take();
    c = r.peek_after_space();
    if (c == '}') return r.fail_here("trailing comma");
    if (c < 0) return r.fail_eof_value();
  }
  first = false;
  if (c != '"') return r.fail_here("key must be a string");
  // Set before the key is read, so more may be true on a failed call. The key can be a view into
  // the scratch buffer and is then valid only until another escaped string is read.
  more = true;
  return r.read_key(expected, key);
}

bool read_colon(Reader& r) {
  const int c = r.peek_after_space();
  if (c == ':') {
    r.take();
    return true;
  }
  if (c < 0) return r.fail_at_end("EOF while parsing an object");
  return r.fail_here("expected `:`");
}

bool fail_duplicate(Reader& r, std::string_view key) {
  return r.fail_after("duplicate field `" + std::string(key) + "`");
}

bool fail_missing(Reader& r, std::string_view key) {
  return r.fail_after("missing field `" + std::string(key) + "`");
}

bool end_record_array(Reader& r, std::size_t values, std::size_t array_required,
                      std::string_view count_text, bool ended) {
  // Here ended means that next_element met the bracket, which is still unread. Too few values
  // fail: 2 of a required 3 give "invalid length 2". Otherwise the caller has read all it wants
  // and the array must close at once, so a further value is an error.
  if (ended) {
    r.take();
    if (values >= array_required) return true;
    return r.fail_after("invalid length " + std::to_string(values) + ", expected " +
                        std::string(count_text));
  }
  const int c = r.peek_after_space();
  if (c == ']') {
    r.take();
    return true;
  }
  if (c < 0) return r.fail_at_end("EOF while parsing a list");
  if (c == ',') {
    r.take();
    if (r.peek_after_space() == ']') return r.fail_here("trailing comma");
  }
  return r.fail_here("trailing characters");
}

// ---- enumerations --------------------------------------------------------------

static bool read_variant_name(Reader& r, std::span<const Variant> variants, std::size_t& index) {
  std::string_view name;
  if (!r.read_string_view(name)) return false;
  index = find_variant(variants, name);
  // An index equal to the size means that no variant has this name. The name may lie in the
  // scratch buffer, so it is copied into the message before anything else is read.
  if (index == variants.size())
    return r.fail_after("unknown variant `" + std::string(name) + "`, expected " +
                        expected_variants(variants));
  return true;
}

bool begin_enum(Reader& r, std::span<const Variant> variants, EnumTag& tag) {
  const int c = r.peek_after_space();
  if (c < 0) return r.fail_eof_value();
  if (c == '"') {
    if (!read_variant_name(r, variants, tag.index)) return false;
    tag.in_object = false;
    // A bare string names a variant without content, so it suits the unit shape alone; the other
    // shapes need the object form to carry their data.
    switch (variants[tag.index].shape) {
      case Shape::unit:
        return true;
      case Shape::newtype:
        return r.fail_after("invalid type: unit variant, expected newtype variant");
      case Shape::fields:
        return r.fail_after("invalid type: unit variant, expected struct variant");
    }
  }
  if (c != '{') return r.fail_here("expected value");
  if (!r.enter_container()) return false;
  r.take();
  if (r.peek_after_space() != '"') return fail_invalid_type(r, "variant identifier");
  if (!read_variant_name(r, variants, tag.index) || !read_colon(r)) return false;
  tag.in_object = true;
  // In the object form a unit variant must have null as its value, which is read here. For the
  // other shapes the position is left before the value: the caller reads it and then calls
  // end_enum.
  return variants[tag.index].shape != Shape::unit || read_unit(r);
}

bool end_enum(Reader& r, const EnumTag& tag) {
  // A bare name opened nothing, so there is nothing to close. The object form holds exactly one
  // key, so a comma here is an error, and closing it gives back the level begin_enum entered.
  if (!tag.in_object) return true;
  const int c = r.peek_after_space();
  if (c == '}') {
    r.take();
    r.leave_container();
    return true;
  }
  if (c < 0) return r.fail_at_end("EOF while parsing an object");
  return r.fail_here("expected value");
}

}  // namespace json
