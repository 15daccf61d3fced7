#include "core/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

struct TextCase {
  std::string_view input;
  std::string_view expected;
};

// Shows bytes in failure messages, since most cases differ only in
// invisible or multi-byte characters.
std::string hex(std::string_view s) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

bool points_into(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

// --- UTF-8 decoding and encoding -----------------------------------------

struct DecodeCase {
  std::string_view bytes;
  char32_t ch;
  std::size_t size;
};

template <typename Decode>
void expect_decoded(std::span<const DecodeCase> cases, Decode decode) {
  for (const DecodeCase& c : cases) {
    const text::Decoded d = decode(c.bytes, 0);
    EXPECT_EQ(d.ch, c.ch) << hex(c.bytes);
    EXPECT_EQ(d.size, c.size) << hex(c.bytes);
  }
}

TEST(TextUtf8, DecodesWellFormedSequencesAndRejectsEachBadByteAlone) {
  const DecodeCase cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9", U'\u00E9', 2},
      {"\xE3\x81\x82", U'\u3042', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"\xEF\xBF\xBD", U'\uFFFD', 3},      // a real U+FFFD is three bytes long
      {"\x80", U'\uFFFD', 1},              // lone continuation byte
      {"\xC0\xAF", U'\uFFFD', 1},          // overlong "/"
      {"\xE0\x80\xAF", U'\uFFFD', 1},      // overlong three-byte form
      {"\xED\xA0\x80", U'\uFFFD', 1},      // surrogate U+D800
      {"\xF4\x90\x80\x80", U'\uFFFD', 1},  // above U+10FFFF
      {"\xF5\x80\x80\x80", U'\uFFFD', 1},
      {"\xE3\x81", U'\uFFFD', 1},      // cut short by the end of the text
      {"\xE3\x41\x82", U'\uFFFD', 1},  // cut short by an ASCII byte
      {"\xFF", U'\uFFFD', 1},
  };
  expect_decoded(cases, text::decode_at);
}

TEST(TextUtf8, DecodesAtAGivenPosition) {
  const std::string_view s = "a\xE3\x81\x82";
  const text::Decoded d = text::decode_at(s, 1);
  EXPECT_EQ(d.ch, U'\u3042');
  EXPECT_EQ(d.size, 3u);
}

TEST(TextUtf8, AppendsEachEncodingLengthAndReplacesNonScalars) {
  const TextCase cases[] = {
      {"\x7F", "\x7F"},
      {"\xC2\x80", "\xC2\x80"},
      {"\xDF\xBF", "\xDF\xBF"},
      {"\xE0\xA0\x80", "\xE0\xA0\x80"},
      {"\xEF\xBF\xBF", "\xEF\xBF\xBF"},
      {"\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  for (const TextCase& c : cases) {
    std::string out = "x";
    text::append_utf8(out, text::decode_at(c.input, 0).ch);
    EXPECT_EQ(out, "x" + std::string(c.expected)) << hex(c.input);
  }
  std::string out;
  text::append_utf8(out, 0xD800);
  text::append_utf8(out, 0x110000);
  EXPECT_EQ(out, "\uFFFD\uFFFD");
}

// One U+FFFD for each longest start of a well-formed sequence, else for each
// byte, as decoders count them.
TEST(TextUtf8, LossyDecodingTakesTheLongestStartOfASequenceAsOneCharacter) {
  const DecodeCase cases[] = {
      {"\xE3\x81\x82", U'\u3042', 3},
      {"\xEF\xBF\xBD", U'\uFFFD', 3},
      {"\xE3\x81", U'\uFFFD', 2},          // cut by the end of the text
      {"\xE3\x81\x41", U'\uFFFD', 2},      // cut by an ASCII byte
      {"\xF0\x9F\x98", U'\uFFFD', 3},
      {"\xF0\x9F\x98\xF0", U'\uFFFD', 3},  // cut by the lead of the next
      {"\xF0\x9F", U'\uFFFD', 2},
      {"\xC3", U'\uFFFD', 1},
      {"\xE0\x80\xAF", U'\uFFFD', 1},      // overlong: no sequence starts E0 80
      {"\xED\xA0\x80", U'\uFFFD', 1},      // a surrogate
      {"\xF4\x90\x80\x80", U'\uFFFD', 1},  // above U+10FFFF
      {"\xF5\x80", U'\uFFFD', 1},
      {"\x80\x80", U'\uFFFD', 1},
  };
  expect_decoded(cases, text::decode_lossy_at);
}

TEST(TextUtf8, ValidityAndRepairAgreeByteForByte) {
  const TextCase cases[] = {
      {"plain", "plain"},
      {"\xE6\x97\xA5\xEF\xBF\xBD", "\xE6\x97\xA5\xEF\xBF\xBD"},  // a real U+FFFD is valid
      {"a\xFF"
       "b",
       "a\uFFFDb"},
      {"\xE3\x81", "\uFFFD"},  // a cut sequence is one character
      {"a\xE3\x81" "b\xF0\x9F\x98\xE3\x81\x82", "a\uFFFDb\uFFFD\u3042"},
      {"\xF0\x9F\x98\x41\x80\xBF", "\uFFFDA\uFFFD\uFFFD"},
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"\xC0\xAF\xE0\x80\xBF", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(text::to_valid_utf8(c.input), c.expected) << hex(c.input);
    EXPECT_EQ(text::is_valid_utf8(c.input), c.input == c.expected) << hex(c.input);
  }
}

TEST(TextAsciiLower, ChangesOnlyAToZAndKeepsEveryBytePosition) {
  const std::string_view mixed = "<TITLE>\xC3\x89 \xFF Z";
  const std::string lower = text::to_ascii_lower(mixed);
  EXPECT_EQ(lower, "<title>\xC3\x89 \xFF z");
  EXPECT_EQ(lower.size(), mixed.size());
}

// --- White space ------------------------------------------------------------

TEST(TextWhiteSpace, IsExactlyTheUnicodeWhiteSpaceProperty) {
  const char32_t white[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                            0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                            0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t ch : white)
    EXPECT_TRUE(text::is_white_space(ch)) << std::hex << static_cast<std::uint32_t>(ch);

  // Look-alikes that are not White_Space: zero-width space, BOM, the
  // Mongolian vowel separator (dropped from the property long ago), and
  // the neighbours of the ranges above.
  const char32_t other[] = {0x00,   0x08,   0x0E,   0x1F,   0x21,   'a',    0x84,   0x86,
                            0x1FFF, 0x200B, 0x180E, 0xFEFF, 0x2027, 0x202A, 0x3001, 0xFFFD};
  for (char32_t ch : other)
    EXPECT_FALSE(text::is_white_space(ch)) << std::hex << static_cast<std::uint32_t>(ch);
}

TEST(TextTrim, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const TextCase cases[] = {
      {"  a b  ", "a b"},
      {"\u3000\u00A0x\t\r\n", "x"},
      {"\u2003 mid\u3000dle \u2029", "mid\u3000dle"},
      {"x", "x"},
      {"   \u3000", ""},
      {"", ""},
      {" \xFF ", "\xFF"},  // an invalid byte is not white space
  };
  for (const TextCase& c : cases) {
    const std::string_view trimmed = text::trim(c.input);
    EXPECT_EQ(trimmed, c.expected) << hex(c.input);
    EXPECT_TRUE(points_into(trimmed, c.input));
  }
}

// --- Lower case and match keys -------------------------------------------

TEST(TextLower, MapsEachCharacterByTheFullUnicodeMapping) {
  const TextCase cases[] = {
      {"ABC xyz 019", "abc xyz 019"},
      {"ÀÉÎÕÜ", "àéîõü"},
      {"\u0100\u0101\u012E", "\u0101\u0101\u012F"},  // alternating capital and small
      {"\u0178", "\u00FF"},                          // Ÿ lies far from ÿ
      {"ＡＢＣＺ", "ａｂｃｚ"},                      // full-width Latin
      {"ΑΒΓ ΣΟΣ", "αβγ σοσ"},                        // no final-sigma rule per character
      {"ПРИВЕТ Ёж", "привет ёж"},
      {"\u0130", "i\u0307"},                             // one character becomes two
      {"\u212A\u2126\u212B", "k\u03C9\u00E5"},           // Kelvin, Ohm and Ångström signs
      {"\u1E9E", "\u00DF"},                              // capital sharp s; ß itself stays
      {"\U00010400\U0001E900", "\U00010428\U0001E922"},  // Deseret, Adlam
      {"ひらがなカタカナ漢字ｶﾅ０１２", "ひらがなカタカナ漢字ｶﾅ０１２"},
      {"A\xFF"
       "B\xE3\x81",
       "a\xFF"
       "b\xE3\x81"},  // invalid bytes come through
  };
  for (const TextCase& c : cases) EXPECT_EQ(text::to_lower(c.input), c.expected) << hex(c.input);
}

TEST(TextNameKey, DropsWhiteSpaceAndLowerCases) {
  const TextCase cases[] = {
      {"スタート メニュー", "スタートメニュー"},
      {"スタート\u3000メニュー", "スタートメニュー"},
      {"スタートメニュー", "スタートメニュー"},
      {"PC", "pc"},
      {"pc", "pc"},
      {"a\tb\u3000c", "abc"},
      {" \u00A0x\u2028Y\u0085\n", "xy"},
      {"ＰＲＯＧＲＡＭ　Files", "ｐｒｏｇｒａｍfiles"},
      {"Σ İ", "σi\u0307"},
      {"0123 漢字", "0123漢字"},
      {"\u3000 \t", ""},
      {"", ""},
      {"A\xFF B",
       "a\xFF"
       "b"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(text::name_key(c.input), c.expected) << hex(c.input);
}

TEST(TextNameKey, PushAppendsToWhatIsAlreadyThere) {
  std::string out = "Keep ";
  text::push_name_key_chars("Program Files", out);
  text::push_name_key_chars(" X ", out);
  EXPECT_EQ(out, "Keep programfilesx");
}

// --- Line endings and character counts ---------------------------------------

TEST(TextLfToCrlf, WritesEachLineFeedAsCrLf) {
  const TextCase cases[] = {
      {"a\n\nb", "a\r\n\r\nb"}, {"no breaks", "no breaks"},
      {"\n", "\r\n"},           {"a\r\nb", "a\r\r\nb"},  // the CR that was there is copied as it is
      {"a\rb", "a\rb"},         {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(text::lf_to_crlf(c.input), c.expected) << hex(c.input);
}

// What an edit control gives back, stored with line feeds alone.
TEST(TextCrlfToLf, WritesEachCrLfAsLf) {
  const TextCase cases[] = {
      {"a\r\n\r\nb", "a\n\nb"}, {"a\r\r\nb", "a\r\nb"}, {"a\rb\r", "a\rb\r"},
      {"a\nb", "a\nb"},         {"\r\n", "\n"},         {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(text::crlf_to_lf(c.input), c.expected) << hex(c.input);
}

TEST(TextTakeChars, CountsCharactersNotBytes) {
  struct Case {
    std::string_view input;
    std::size_t n;
    std::string_view expected;
  };
  const Case cases[] = {
      {"あいうえお", 3, "あいう"},
      {"あいうえお", 0, ""},
      {"あいうえお", 5, "あいうえお"},
      {"あいうえお", 99, "あいうえお"},
      {"a😀b", 2, "a😀"},
      {"", 3, ""},
      {"\xFF"
       "ab",
       2,
       "\xFF"
       "a"},                      // an invalid byte is one character
      {"a\xE3\x81", 2, "a\xE3"},  // a cut-off sequence counts byte by byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::take_chars(c.input, c.n), c.expected) << hex(c.input) << " n=" << c.n;
  }
  EXPECT_EQ(text::take_chars("あいうえお", 3).size(), 9u);
}

TEST(TextTakeUtf16Units, CutsOnACharacterBoundaryWithinTheUnits) {
  struct Case {
    std::string_view input;
    std::size_t units;
    std::string_view expected;
  };
  const Case cases[] = {
      {"あいうえお", 3, "あいう"},
      {"あいうえお", 99, "あいうえお"},
      {"abc", 0, ""},
      {"", 4, ""},
      {"a😀b", 3, "a😀"},
      {"a😀b", 2, "a"},  // the pair would end past the units: it stays out whole
      {"😀😀", 1, ""},
      {"😀😀", 4, "😀😀"},
      {"ÿ"
       "ab",
       2,
       "ÿ"
       "a"},                    // an invalid byte becomes one U+FFFD
      {"að", 3, "að"},  // a cut-off sequence counts byte by byte
  };
  for (const Case& c : cases) {
    const std::string_view taken = text::take_utf16_units(c.input, c.units);
    EXPECT_EQ(taken, c.expected) << hex(c.input) << " units=" << c.units;
    EXPECT_EQ(taken.data(), c.input.data());
  }
}

// --- Trimming ------------------------------------------------------------------

TEST(TextTrimDotsSpaces, RemovesAnyMixOfDotsAndBlanksAtTheEnds) {
  const TextCase cases[] = {
      {"..name. .", "name"},
      {". .", ""},
      {" a.b ", "a.b"},
      {"name", "name"},
      {"\tname\u3000", "\tname\u3000"},  // only U+0020 counts as a blank here
      {"", ""},
  };
  for (const TextCase& c : cases) {
    const std::string_view trimmed = text::trim_dots_spaces(c.input);
    EXPECT_EQ(trimmed, c.expected) << hex(c.input);
    EXPECT_TRUE(points_into(trimmed, c.input));
  }
}

TEST(TextTrimQuotes, RemovesOuterQuotesAndKeepsInnerOnes) {
  const TextCase cases[] = {
      {"\"\"\"", ""},
      {"\"C:\\a b\\x.exe\"", "C:\\a b\\x.exe"},
      {"\"a\"b\"", "a\"b"},
      {"\"\"x", "x"},
      {" \"x\" ", " \"x\" "},  // blanks are the caller's business
      {"", ""},
  };
  for (const TextCase& c : cases) {
    const std::string_view trimmed = text::trim_quotes(c.input);
    EXPECT_EQ(trimmed, c.expected) << c.input;
    EXPECT_TRUE(points_into(trimmed, c.input));
  }
}

// --- File names ------------------------------------------------------------------

TEST(TextFileNames, ForbidsExactlyTheNineWindowsCharacters) {
  for (char32_t ch : U"<>:\"/\\|?*"sv) EXPECT_TRUE(text::is_forbidden_file_char(ch)) << char(ch);
  const char32_t allowed[] = {0,    '\t', 'a',       '_',       '.',      ' ',
                              '\'', '%',  U'\uFF1A', U'\uFF0F', U'\u00A5'};
  for (char32_t ch : allowed)
    EXPECT_FALSE(text::is_forbidden_file_char(ch)) << std::hex << static_cast<std::uint32_t>(ch);
}

TEST(TextFileNames, SanitizeReplacesEachBadCharacterByOneUnderscore) {
  const TextCase cases[] = {
      {"a:b\tc?d", "a_b_c_d"},
      {"<>:\"/\\|?*", "_________"},
      {"x\x01\x1F\x7Fy", "x___y"},
      {"x\u0085\u009Fy", "x__y"},  // C1 controls are two bytes, one character
      {"a\uFF1Ab", "a\uFF1Ab"},    // full-width colon is allowed
      {" .name. ", " .name. "},    // dots and blanks are left to the caller
      {"CON", "CON"},
      {"a\xFF"
       "b",
       "a\xFF"
       "b"},  // invalid bytes are copied through
      {"", ""},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(text::sanitize_file_name(c.input), c.expected) << hex(c.input);
}

TEST(TextFileNames, DeviceNamesAsWindowsReadsThem) {
  const TextCase cases[] = {
      {"CON", "CON"},
      {"con.txt", "con"},
      {"Aux.tar.gz", "Aux"},
      {"prn  .x", "prn"},  // blanks before the dot do not count
      {"NUL", "NUL"},
      {"COM1.ico", "COM1"},
      {"lpt9", "lpt9"},
      {"com0", "com0"},
      {"COM\u00B2.jpg", "COM\u00B2"},
      {"CONIN$", "CONIN$"},
      {"conout$.log", "conout$"},
      {"COM10", ""},
      {"CONSOLE", ""},
      {"CONIN", ""},
      {" CON", ""},  // Windows keeps a leading blank
      {"a.con", ""},
      {"LPT", ""},
      {"\uFF23\uFF2F\uFF2E", ""},  // full-width letters name no device
      {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(text::device_name_in(c.input), c.expected) << c.input;
}

// --- Non-empty lines ---------------------------------------------------------------

std::vector<std::string_view> collect(std::string_view s) {
  std::vector<std::string_view> lines;
  for (std::string_view line : text::nonempty_lines(s)) lines.push_back(line);
  return lines;
}

TEST(TextNonemptyLines, SplitsTrimsAndSkipsEmptyLines) {
  struct Case {
    std::string_view input;
    std::vector<std::string_view> expected;
  };
  const Case cases[] = {
      {"a\r\n\r\n  b  \n", {"a", "b"}},
      {"  solo \u3000", {"solo"}},
      {"one\ntwo", {"one", "two"}},
      {"\n\n\nlast", {"last"}},
      {"x\ry\n", {"x\ry"}},  // a CR alone does not break a line
      {"\u3000a b\u3000\n\u00A0\n", {"a b"}},
      {"", {}},
      {" \t \u3000", {}},
      {"\r\n\n\r\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(collect(c.input), c.expected) << hex(c.input);
}

TEST(TextNonemptyLines, IsAMultiPassRangeOfViewsIntoTheText) {
  static_assert(std::ranges::forward_range<text::NonemptyLines>);
  static_assert(std::ranges::common_range<text::NonemptyLines>);
  static_assert(std::ranges::view<text::NonemptyLines>);

  const std::string source = "first\n\n second \nthird";
  const text::NonemptyLines lines = text::nonempty_lines(source);
  auto first_pass = lines.begin();
  auto second_pass = first_pass;
  EXPECT_EQ(*first_pass++, "first");
  EXPECT_EQ(*first_pass, "second");
  EXPECT_EQ(*second_pass, "first");
  EXPECT_EQ(std::ranges::distance(lines), 3);
  for (std::string_view line : lines) EXPECT_TRUE(points_into(line, source));
  EXPECT_EQ(std::ranges::distance(text::nonempty_lines(" \n ")), 0);
}

}  // namespace
