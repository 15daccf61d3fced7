// The pretty JSON writer: two spaces per level, every member and element on
// a line of its own, "{}" and "[]" when empty. It writes into memory and
// cannot fail.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace json {

// A growing text written through raw pointers: documents are large and made
// of many tiny pieces, and this keeps each piece to a bounds check and a copy.
class Output {
 public:
  explicit Output(std::size_t capacity = 4096) { grow(capacity); }

  // Space for `n` more bytes; write them, then `advance` past what was used.
  char* room(std::size_t n) {
    if (buf_.size() - len_ < n) grow(n);
    return buf_.data() + len_;
  }
  void advance_to(const char* end) { len_ = static_cast<std::size_t>(end - buf_.data()); }
  void put(char c) { *room(1) = c, ++len_; }
  void put(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    len_ += s.size();
  }
  std::string take() && {
    buf_.resize(len_);
    return std::move(buf_);
  }

 private:
  void grow(std::size_t n);
  std::string buf_;
  std::size_t len_ = 0;
};

// One object or array being written: the output, how many levels are open
// including this one, and whether it has a member or element yet.
struct Container {
  Output& out;
  int depth;
  bool has_entry = false;
};

// Opens an object or array at the place where a value is due inside a
// container of `outer_depth` levels (0 for the root).
Container open_object(Output& out, int outer_depth);
Container open_array(Output& out, int outer_depth);
void close_object(Container& c);
void close_array(Container& c);

// The line break, indent, key, colon and blank before a member's value. Keys
// are the program's own identifiers, which JSON never escapes.
void member_prefix(Container& object, std::string_view key);
// The line break and indent before an array element.
void element_prefix(Container& array);

void append_string(Output& out, std::string_view text);
void append_uint(Output& out, std::uint64_t v);
void append_int(Output& out, std::int64_t v);
void append_bool(Output& out, bool v);
void append_null(Output& out);

// Shortest text that reads back as the same float: plain for decimal
// exponents -6 to 12 ("9.0", "0.000001", "62.5"), else "1e+13", "2.5e-7".
// The caller decides what a value that is not finite becomes.
void append_float(Output& out, float v);
std::string float_text(float v);
std::string float_text(double v);

}  // namespace json
