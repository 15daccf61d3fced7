// Scanners that find the next byte of interest in a JSON text: sixteen bytes
// at a time with SSE2, which every x86-64 processor has; elsewhere a byte at
// a time. Each gives how many bytes at `p` pass before the first that does
// not, and may read kBlock bytes from `p`.
#pragma once

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json::scan {

// Bytes that a string may hold as they are when read: everything but the
// quote, the backslash, control bytes and the start of a multi-byte sequence
// (which is checked apart).
inline bool plain_byte(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }
inline bool space_byte(unsigned char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
// Bytes that a written string needs no escape for.
inline bool unescaped_byte(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\'; }

#if defined(__SSE2__)
inline constexpr int kBlock = 16;

inline __m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline int passing(__m128i stops) {
  return std::countr_zero(static_cast<unsigned>(_mm_movemask_epi8(stops)) | 0x10000u);
}

inline __m128i quote_or_backslash(__m128i v) {
  return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
}

inline int plain_prefix(const char* p) {
  const __m128i v = load(p);
  // The signed compare also stops at every byte from 0x80 up.
  return passing(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), quote_or_backslash(v)));
}

inline int unescaped_prefix(const char* p) {
  const __m128i v = load(p);
  const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
  return passing(_mm_or_si128(control, quote_or_backslash(v)));
}

// Blanks, tabs, line feeds and carriage returns: the white space of JSON.
inline int space_prefix(const char* p) {
  const __m128i v = load(p);
  const __m128i space = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
  return passing(_mm_xor_si128(space, _mm_set1_epi8(-1)));
}
#else
inline constexpr int kBlock = 1;

inline int plain_prefix(const char* p) { return plain_byte(static_cast<unsigned char>(*p)); }
inline int unescaped_prefix(const char* p) {
  return unescaped_byte(static_cast<unsigned char>(*p));
}
inline int space_prefix(const char* p) { return space_byte(static_cast<unsigned char>(*p)); }
#endif

// Where the run of bytes passing `prefix` that starts at `p` ends.
template <class Prefix, class Byte>
const char* run_end(const char* p, const char* end, Prefix prefix, Byte byte_passes) {
  for (int n = kBlock; n == kBlock && end - p >= kBlock; p += n) n = prefix(p);
  while (p < end && byte_passes(static_cast<unsigned char>(*p))) ++p;
  return p;
}

}  // namespace json::scan
