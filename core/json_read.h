// A pull reader for the JSON texts the program keeps (config.json, backup
// manifests). It reads straight into records, without building a tree, and
// stops at the first error with a message and the place where it stopped.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace json {

// A number as the text spelt it: a whole number that fits 64 bits keeps its
// integer form (negative ones and -0 as signed_int); everything else is a
// 64-bit float.
struct Number {
  enum class Kind : std::uint8_t { unsigned_int, signed_int, floating };
  Kind kind = Kind::unsigned_int;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;

  // The value as the nearest 64-bit float; -0 keeps its sign.
  double as_double() const {
    switch (kind) {
      case Kind::unsigned_int:
        return static_cast<double>(u);
      case Kind::signed_int:
        return i == 0 ? -0.0 : static_cast<double>(i);
      case Kind::floating:
        break;
    }
    return f;
  }
};

class Reader {
 public:
  // The reader borrows the text, which must outlive it.
  explicit Reader(std::string_view text) : text_(text) {}
  explicit Reader(std::string&&) = delete;

  // Skips blanks, tabs, line feeds and carriage returns; gives the next byte
  // without taking it, or -1 at the end of the text.
  int peek_after_space() {
    // Most tokens follow the last at once or after the one blank of ": ".
    if (pos_ + 1 < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c > ' ') return c;
      const auto next = static_cast<unsigned char>(text_[pos_ + 1]);
      if (c == ' ' && next > ' ') return ++pos_, next;
    }
    return skip_space();
  }
  void take() { ++pos_; }
  std::size_t position() const { return pos_; }
  bool at_end() const { return pos_ >= text_.size(); }

  // Every error path returns false; only the first error is kept. `at` is the
  // number of bytes read when the error was found.
  bool fail(std::string message, std::size_t at);
  // The error at the byte just peeked (its column, counting from 1).
  bool fail_here(std::string message) { return fail(std::move(message), pos_ + 1); }
  // The error after what has been read so far.
  bool fail_after(std::string message) { return fail(std::move(message), pos_); }
  bool fail_at_end(std::string message) { return fail(std::move(message), text_.size()); }
  bool fail_eof_value() { return fail_at_end("EOF while parsing a value"); }
  bool failed() const { return failed_; }
  // "message at line L column C".
  std::string error_text() const;

  // Tokens; each expects the reader at its first byte (after white space).
  bool read_literal(std::string_view rest);  // the bytes after the first one
  bool read_number(Number& out);
  bool skip_number();
  // A string into `out` (cleared first).
  bool read_string(std::string& out);
  // A string as a view: into the text when it has no escape, else into a
  // buffer of the reader that the next call reuses.
  bool read_string_view(std::string_view& out);
  // A key, when it is exactly `expected`, without scanning it as a string.
  bool read_key(std::string_view expected, std::string_view& out);
  bool skip_string();

  // Any value, of any depth, checked for well-formedness and dropped. It keeps
  // its own stack, so deep nesting cannot overflow the call stack.
  bool skip_value();

  // Nesting of arrays and objects read into records.
  bool enter_container();
  void leave_container() { --depth_; }
  // How many elements to make room for in an array just opened, whose
  // elements are of the type `element` stands for: as many as the last array
  // of that type at this depth held, and never more than the rest of the text
  // can spell (a byte and a comma each).
  std::size_t array_length_hint(const void* element) const {
    const ArrayLength& last = last_array_[depth_];
    if (last.element != element) return 0;
    return std::min(last.length, (text_.size() - pos_) / 2);
  }
  void note_array_length(const void* element, std::size_t n) { last_array_[depth_] = {element, n}; }

  // For "invalid type" errors: what the value at the reader is, reading a
  // scalar to its end ("integer `300`", "string \"x\"", "null", ...). Gives
  // false when the value itself is malformed (that error is then kept).
  bool describe_value(std::string& found, std::size_t& at);

 private:
  int skip_space();
  std::size_t plain_run_end(std::size_t from) const;
  // Checks the string whose opening quote is at the reader and moves past its
  // closing quote; `raw` is what lies between the quotes.
  bool scan_string(std::string_view& raw, bool& escaped);
  bool check_escape();
  bool check_unicode_escape();
  bool read_hex4(std::uint32_t& out);
  bool scan_number(bool& integral);
  bool read_short_whole_number(Number& out);
  bool skip_scalar(int c);

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  bool failed_ = false;
  std::string message_;
  std::size_t error_at_ = 0;
  std::string scratch_;
  std::string frames_;  // the containers skip_value is inside
  struct ArrayLength {
    const void* element = nullptr;
    std::size_t length = 0;
  };
  ArrayLength last_array_[128] = {};
};

// ---- typed values --------------------------------------------------------

bool fail_invalid_type(Reader& r, std::string_view expected);

bool read_bool(Reader& r, bool& out);
bool read_string(Reader& r, std::string& out);
bool read_f32(Reader& r, float& out);
// Null, or nothing else: the payload of a variant without data.
bool read_unit(Reader& r);

bool read_integer(Reader& r, std::uint64_t max, std::string_view name, std::uint64_t& out);
bool read_integer(Reader& r, std::int64_t min, std::int64_t max, std::string_view name,
                  std::int64_t& out);

template <class T>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<T, std::uint8_t>)
    return "u8";
  else if constexpr (std::is_same_v<T, std::uint16_t>)
    return "u16";
  else if constexpr (std::is_same_v<T, std::uint32_t>)
    return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>)
    return "usize";
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return "i32";
}

template <class T>
bool read_int(Reader& r, T& out) {
  if constexpr (std::is_unsigned_v<T>) {
    std::uint64_t v = 0;
    if (!read_integer(r, std::numeric_limits<T>::max(), integer_name<T>(), v)) return false;
    out = static_cast<T>(v);
  } else {
    std::int64_t v = 0;
    if (!read_integer(r, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                      integer_name<T>(), v))
      return false;
    out = static_cast<T>(v);
  }
  return true;
}

// A key whose value may be null: null leaves the optional unset.
template <class T, class ReadValue>
bool read_nullable(Reader& r, std::optional<T>& out, ReadValue read_value) {
  int c = r.peek_after_space();
  if (c < 0) return r.fail_eof_value();
  if (c == 'n') {
    r.take();
    if (!r.read_literal("ull")) return false;
    out.reset();
    return true;
  }
  T value{};
  if (!read_value(r, value)) return false;
  out = std::move(value);
  return true;
}

// One address per element type, for telling arrays of different types apart.
template <class T>
inline constexpr char kElementType = 0;

// Moves to the next element of an array whose "[" was taken. Gives false on
// an error; `more` is false at the closing bracket (not yet taken).
bool next_element(Reader& r, bool& first, bool& more);
template <class T, class ReadElement>
bool read_array(Reader& r, std::vector<T>& out, ReadElement read_element) {
  int c = r.peek_after_space();
  if (c < 0) return r.fail_eof_value();
  if (c != '[') return fail_invalid_type(r, "a sequence");
  if (!r.enter_container()) return false;
  r.take();
  out.clear();
  // Arrays side by side (the tiles of each tab) tend to be alike in length;
  // starting at the last one's saves growing a large array step by step.
  out.reserve(r.array_length_hint(&kElementType<T>));
  bool first = true;
  for (;;) {
    bool more = false;
    if (!next_element(r, first, more)) return false;
    if (!more) break;
    if (!read_element(r, out.emplace_back())) return false;
  }
  if (out.capacity() > 2 * out.size() + 8) out.shrink_to_fit();
  r.note_array_length(&kElementType<T>, out.size());
  r.take();
  r.leave_container();
  return true;
}

// ---- records ---------------------------------------------------------------

template <class R>
struct Field {
  std::string_view key;
  bool (*read)(Reader&, R&);
};

// A record is read from an object of its keys, or from an array of its values
// in key order. Absent keys keep what the record held before the read, so the
// caller starts from a record holding the defaults.
template <class R>
struct RecordDef {
  std::string_view name;        // "struct Settings"
  std::string_view count_text;  // "struct Settings with 21 elements"
  std::span<const Field<R>> fields;
  std::uint32_t required;      // keys an object must have, one bit per field
  std::size_t array_required;  // leading values an array must have
};

// The parts of reading a record that do not depend on its type.
bool begin_record(Reader& r, std::string_view name, bool& array_form);
// Object form: the next key, or `more` false at "}" (then taken). The colon
// after the key is left for `read_colon`.
// `expected` is the key that most likely comes next; when it does, `key` is
// that very view.
bool next_key(Reader& r, bool& first, std::string_view expected, std::string_view& key, bool& more);
bool read_colon(Reader& r);
bool fail_duplicate(Reader& r, std::string_view key);
bool fail_missing(Reader& r, std::string_view key);
// Array form, after the values a record takes: the closing bracket, or the
// error for too few or too many values.
bool end_record_array(Reader& r, std::size_t values, std::size_t array_required,
                      std::string_view count_text, bool ended);

// Keys are short: a byte loop beats a call of memcmp.
inline bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Keys mostly come in field order, so the one after the last is tried first.
template <class R>
std::size_t field_index(const RecordDef<R>& def, std::string_view key, std::size_t guess) {
  if (guess < def.fields.size() && same_key(def.fields[guess].key, key)) return guess;
  for (std::size_t i = 0; i < def.fields.size(); ++i)
    if (same_key(def.fields[i].key, key)) return i;
  return def.fields.size();
}

template <class R>
bool read_record_array(Reader& r, const RecordDef<R>& def, R& out) {
  bool first = true;
  std::size_t i = 0;
  for (; i < def.fields.size(); ++i) {
    bool more = false;
    if (!next_element(r, first, more)) return false;
    if (!more) return end_record_array(r, i, def.array_required, def.count_text, true);
    if (!def.fields[i].read(r, out)) return false;
  }
  return end_record_array(r, i, def.array_required, def.count_text, false);
}

template <class R>
bool read_record_object(Reader& r, const RecordDef<R>& def, R& out) {
  std::uint32_t seen = 0;
  bool first = true;
  std::size_t guess = 0;
  for (;;) {
    const std::string_view expected = guess < def.fields.size() ? def.fields[guess].key : "";
    std::string_view key;
    bool more = false;
    if (!next_key(r, first, expected, key, more)) return false;
    if (!more) break;
    const std::size_t index =
        key.data() == expected.data() ? guess : field_index(def, key, def.fields.size());
    guess = index + 1;
    if (index == def.fields.size()) {
      if (!read_colon(r) || !r.skip_value()) return false;
      continue;
    }
    const std::uint32_t bit = std::uint32_t{1} << index;
    if (seen & bit) return fail_duplicate(r, key);
    seen |= bit;
    if (!read_colon(r) || !def.fields[index].read(r, out)) return false;
  }
  for (std::size_t i = 0; i < def.fields.size(); ++i)
    if ((def.required >> i & 1) && !(seen >> i & 1)) return fail_missing(r, def.fields[i].key);
  return true;
}

template <class R>
bool read_record(Reader& r, const RecordDef<R>& def, R& out) {
  bool array_form = false;
  if (!begin_record(r, def.name, array_form)) return false;
  const bool ok = array_form ? read_record_array(r, def, out) : read_record_object(r, def, out);
  if (ok) r.leave_container();
  return ok;
}

// ---- enumerations ----------------------------------------------------------

enum class Shape : std::uint8_t { unit, newtype, fields };

struct Variant {
  std::string_view name;
  Shape shape = Shape::unit;
};

// Reads the variant name of an enumeration value: a bare string, or the only
// key of an object. For the object form of a variant with data the reader is
// left at its value, which the caller reads before `end_enum`.
struct EnumTag {
  std::size_t index = 0;
  bool in_object = false;
};
bool begin_enum(Reader& r, std::span<const Variant> variants, EnumTag& tag);
bool end_enum(Reader& r, const EnumTag& tag);

// An enumeration whose variants carry no data, stored as E(index).
template <class E>
bool read_unit_enum(Reader& r, std::span<const Variant> variants, E& out) {
  EnumTag tag;
  if (!begin_enum(r, variants, tag)) return false;
  out = static_cast<E>(tag.index);
  return end_enum(r, tag);
}

}  // namespace json
