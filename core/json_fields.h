// The readers of record keys that the documents' key tables are made of:
// one per data member, reading the member's value with the read_value of its
// type. The plain types, optional values and arrays are read here; a
// document adds the read_value of its own types beside those types (in
// their namespace, where the call finds them by the argument).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"

namespace json {

inline bool read_value(Reader& r, bool& v) { return read_bool(r, v); }
inline bool read_value(Reader& r, std::uint8_t& v) { return read_int(r, v); }
inline bool read_value(Reader& r, std::uint16_t& v) { return read_int(r, v); }
inline bool read_value(Reader& r, std::uint32_t& v) { return read_int(r, v); }
inline bool read_value(Reader& r, std::uint64_t& v) { return read_int(r, v); }
inline bool read_value(Reader& r, std::int32_t& v) { return read_int(r, v); }
inline bool read_value(Reader& r, float& v) { return read_f32(r, v); }
inline bool read_value(Reader& r, std::string& v) { return read_string(r, v); }

template <class T>
bool read_value(Reader& r, std::optional<T>& v) {
  return read_nullable(r, v, [](Reader& rr, T& x) { return read_value(rr, x); });
}

template <class T>
bool read_value(Reader& r, std::vector<T>& v) {
  return read_array(r, v, [](Reader& rr, T& x) { return read_value(rr, x); });
}

template <class>
struct member_of;
template <class R, class T>
struct member_of<T R::*> {
  using record = R;
};

template <auto Member>
bool read_field(Reader& r, typename member_of<decltype(Member)>::record& record) {
  return read_value(r, record.*Member);
}

}  // namespace json
