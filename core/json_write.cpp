#include "core/json_write.h"

#include "core/json_scan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace json {
namespace {

// Where the first byte that needs an escape is, or the end.
std::size_t first_escape(std::string_view s, std::size_t from) {
  const char* end = s.data() + s.size();
  return static_cast<std::size_t>(
      scan::run_end(s.data() + from, end, scan::unescaped_prefix, scan::unescaped_byte) - s.data());
}

void append_escape(Output& out, unsigned char c) {
  switch (c) {
    case '"':
      out.put("\\\"");
      return;
    case '\\':
      out.put("\\\\");
      return;
    case 0x08:
      out.put("\\b");
      return;
    case 0x09:
      out.put("\\t");
      return;
    case 0x0A:
      out.put("\\n");
      return;
    case 0x0C:
      out.put("\\f");
      return;
    case 0x0D:
      out.put("\\r");
      return;
    default: {
      constexpr char hex[] = "0123456789abcdef";
      const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
      out.put(std::string_view(esc, 6));
    }
  }
}

constexpr char kSpaces[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Writes whole blocks of blanks, which may run past the indent into the room
// that the caller asked for; the bytes after it are written over next.
char* write_indent(char* p, int depth) {
  const std::size_t n = static_cast<std::size_t>(depth) * 2;
  for (std::size_t i = 0; i < n; i += sizeof kSpaces) std::memcpy(p + i, kSpaces, sizeof kSpaces);
  return p + n;
}

// Room for an indent of `depth` levels written in whole blocks, plus `extra`.
std::size_t indent_room(int depth, std::size_t extra) {
  return static_cast<std::size_t>(depth) * 2 + sizeof kSpaces + extra;
}

// The shortest round-trip digits of a finite, non-zero value and the decimal
// exponent of the first digit, as std::to_chars gives them.
struct Digits {
  char text[24];
  int count = 0;
  int exponent = 0;
  bool negative = false;
};

template <class F>
Digits shortest_digits(F v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  Digits d;
  const char* p = buf;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p != '.') d.text[d.count++] = *p;
  std::from_chars(p + 1 + (p[1] == '+'), res.ptr, d.exponent);
  return d;
}

// At most 1 + 17 figures, 12 zeros, a point and an exponent: 48 bytes.
std::size_t format_digits(char* out, const Digits& d) {
  char* p = out;
  if (d.negative) *p++ = '-';
  const int n = d.count;
  const int e = d.exponent;
  if (e >= -6 && e <= 12) {
    if (n <= e + 1) {
      p = std::copy_n(d.text, n, p);
      p = std::fill_n(p, e + 1 - n, '0');
      *p++ = '.';
      *p++ = '0';
    } else if (e < 0) {
      *p++ = '0';
      *p++ = '.';
      p = std::fill_n(p, -e - 1, '0');
      p = std::copy_n(d.text, n, p);
    } else {
      p = std::copy_n(d.text, e + 1, p);
      *p++ = '.';
      p = std::copy_n(d.text + e + 1, n - e - 1, p);
    }
    return static_cast<std::size_t>(p - out);
  }
  *p++ = d.text[0];
  if (n > 1) {
    *p++ = '.';
    p = std::copy_n(d.text + 1, n - 1, p);
  }
  *p++ = 'e';
  *p++ = e < 0 ? '-' : '+';
  p = std::to_chars(p, p + 8, e < 0 ? -e : e).ptr;
  return static_cast<std::size_t>(p - out);
}

constexpr std::size_t kFloatRoom = 64;

template <class F>
std::size_t format_float(char* out, F v) {
  if (v == 0) {
    const std::string_view zero = std::signbit(v) ? "-0.0" : "0.0";
    std::memcpy(out, zero.data(), zero.size());
    return zero.size();
  }
  return format_digits(out, shortest_digits(v));
}

template <class F>
std::string float_text_of(F v) {
  char buf[kFloatRoom];
  return std::string(buf, format_float(buf, v));
}

}  // namespace

// New room is not cleared: every byte of it is written before it is kept.
void Output::grow(std::size_t n) {
  buf_.resize_and_overwrite(std::max(buf_.size() * 2, len_ + n),
                            [](char*, std::size_t size) { return size; });
}

Container open_object(Output& out, int outer_depth) {
  out.put('{');
  return Container{out, outer_depth + 1};
}

Container open_array(Output& out, int outer_depth) {
  out.put('[');
  return Container{out, outer_depth + 1};
}

static void close_container(Container& c, char closer) {
  char* p = c.out.room(indent_room(c.depth, 2));
  if (c.has_entry) {
    *p++ = '\n';
    p = write_indent(p, c.depth - 1);
  }
  *p++ = closer;
  c.out.advance_to(p);
}

void close_object(Container& c) { close_container(c, '}'); }
void close_array(Container& c) { close_container(c, ']'); }

void element_prefix(Container& array) {
  char* p = array.out.room(indent_room(array.depth, 2));
  if (array.has_entry) *p++ = ',';
  *p++ = '\n';
  p = write_indent(p, array.depth);
  array.out.advance_to(p);
  array.has_entry = true;
}

void member_prefix(Container& object, std::string_view key) {
  element_prefix(object);
  char* p = object.out.room(key.size() + 4);
  *p++ = '"';
  p = std::copy_n(key.data(), key.size(), p);
  *p++ = '"';
  *p++ = ':';
  *p++ = ' ';
  object.out.advance_to(p);
}

void append_string(Output& out, std::string_view text) {
  out.put('"');
  std::size_t run = 0;
  for (;;) {
    const std::size_t at = first_escape(text, run);
    out.put(text.substr(run, at - run));
    if (at == text.size()) break;
    append_escape(out, static_cast<unsigned char>(text[at]));
    run = at + 1;
  }
  out.put('"');
}

void append_uint(Output& out, std::uint64_t v) {
  char* p = out.room(20);
  out.advance_to(std::to_chars(p, p + 20, v).ptr);
}

void append_int(Output& out, std::int64_t v) {
  char* p = out.room(20);
  out.advance_to(std::to_chars(p, p + 20, v).ptr);
}

void append_bool(Output& out, bool v) { out.put(v ? "true" : "false"); }
void append_null(Output& out) { out.put("null"); }

void append_float(Output& out, float v) {
  char* p = out.room(kFloatRoom);
  out.advance_to(p + format_float(p, v));
}

std::string float_text(float v) { return float_text_of(v); }
std::string float_text(double v) { return float_text_of(v); }

}  // namespace json
