/*
 * Checks the parsing that works on page text without any system call: finding the charset, the
 * title and the icon links, and decoding the references and sizes inside them. Most tests are
 * tables of input and exact result, many of them malformed markup, since broken pages must still
 * give a defined answer. The last test counts the bytes that the scans read, to hold their work to
 * a fixed multiple of the page's length.
 */
#include "core/web.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace web {
// Has to be in the namespace of IconCandidate, where GoogleTest finds it by argument-dependent
// lookup; a failed comparison then prints the fields in the tables' own notation.
void PrintTo(const IconCandidate& c, std::ostream* os) {
  *os << "{\"" << c.href << "\", " << c.size << (c.svg ? ", svg}" : "}");
}
}  // namespace web

namespace {

using namespace std::string_literals;
using web::IconCandidate;

constexpr std::size_t MIB = 1 << 20;

// Appends whole units until the size is reached, so the result may run over by less than one unit,
// which the reserve allows for. The unit must not be empty, or the loop would not end.
std::string repeat(std::string_view unit, std::size_t total_bytes) {
  std::string s;
  s.reserve(total_bytes + unit.size());
  while (s.size() < total_bytes) s += unit;
  return s;
}

// --- charset ----------------------------------------------------------------

TEST(WebCharset, ComesFromTheByteOrderMarkTheHeaderOrAnEarlyMetaTag) {
  struct Case {
    std::string body;
    std::string_view content_type;
    std::optional<std::string> expected;
  };
  const std::string late_meta = std::string(1024, ' ') + "<meta charset=shift_jis>";
  // The tag's last byte is the 1,024th.
  const std::string early_meta = std::string(1000, ' ') + "<meta charset=shift_jis>";
  // The spaces and "<meta charset=" fill 1,021 bytes, which leaves three of the name inside the
  // limit: "shi".
  const std::string cut_meta = std::string(1007, ' ') + "<meta charset=shift_jis>";
  // Order of precedence: byte order mark, then header, then the first meta tag that names a
  // charset. Names come back in lower case, and an empty value counts as no name.
  const Case cases[] = {
      {"\xEF\xBB\xBF<p>", "text/html; charset=shift_jis", "utf-8"},
      {"<p>", "text/html; charset=\"EUC-JP\"", "euc-jp"},
      {"<p>", "Text/HTML; Charset = 'Shift_JIS'", "shift_jis"},
      {"<meta name=viewport content=\"width=device-width\"><meta charset=Shift_JIS>", "text/html",
       "shift_jis"},
      {"<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=EUC-JP\">", "", "euc-jp"},
      {"<meta charset=\"utf-8\"", "", "utf-8"},  // never closed: the tag runs to the end
      {"\xFF\xFE<meta charset=iso-2022-jp>", "", "iso-2022-jp"},  // bad bytes before it
      // The header wins over the page, the page's first naming tag over later ones.
      {"<meta charset=euc-jp>", "text/html;charset=utf-8", "utf-8"},
      {"<meta charset=euc-jp><meta charset=shift_jis>", "text/html", "euc-jp"},
      // The first "charset" of a tag decides: without "=" the tag names none.
      {"<meta name=\"charset\" content=\"text/html; charset=euc-jp\">", "", std::nullopt},
      {late_meta, "text/html", std::nullopt},
      {early_meta, "text/html", "shift_jis"},
      {cut_meta, "text/html", "shi"},  // only what lies in the first 1,024 bytes counts
      {"", "", std::nullopt},
      {"<meta charset=>", "text/html; charset=", std::nullopt},
  };
  for (const Case& c : cases) {
    // Some bodies are over 1,000 bytes long, so the message shows just their start.
    EXPECT_EQ(web::detect_charset(c.body, c.content_type), c.expected)
        << c.body.substr(0, 80) << " | " << c.content_type;
  }
}

TEST(WebCharset, ParameterIsTheTokenAfterTheFirstCharsetAndItsEqualsSign) {
  struct Case {
    std::string_view text;
    std::optional<std::string> expected;
  };
  // White space and quotes before the name are skipped, and the name ends at the first character
  // that cannot belong to it: "a.b:c_d-e9!x" stops at "!". The search is not repeated after a bad
  // match, so "charset-x=1 charset=utf-8" gives nothing.
  const Case cases[] = {
      {"charset=utf-8", "utf-8"},
      {"text/html; charset = \"'euc-jp'\"", "euc-jp"},
      {"charset=\u3000shift_jis", "shift_jis"},  // any Unicode white space
      {"charset=a.b:c_d-e9!x", "a.b:c_d-e9"},
      {"charset=utf-8; charset=euc-jp", "utf-8"},
      {"charset", std::nullopt},
      {"charset=", std::nullopt},
      {"charset=;utf-8", std::nullopt},
      {"charsetx=utf-8", std::nullopt},
      {"charset-x=1 charset=utf-8", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(web::charset_param(c.text), c.expected) << c.text;
}

TEST(WebCharset, NamesMapToTheJapaneseCodePagesAndEverythingElseToUtf8) {
  struct Case {
    std::optional<std::string_view> name;
    unsigned code_page;
  };
  // Case is ignored but the whole name must match: "shift_jis2" is not Shift_JIS and falls to
  // 65001, UTF-8, as do an empty name and no name.
  const Case cases[] = {
      {"SJIS", 932},        {"Windows-31J", 932},  {"cp932", 932},         {"ms932", 932},
      {"x-sjis", 932},      {"shift_jis", 932},    {"Shift-JIS", 932},     {"X-EUC-JP", 20932},
      {"euc-jp", 20932},    {"ISO-2022-JP", 50220}, {"utf-8", 65001},      {"iso-8859-1", 65001},
      {"windows-1252", 65001}, {"shift_jis2", 65001}, {"", 65001},          {std::nullopt, 65001},
  };
  for (const Case& c : cases)
    EXPECT_EQ(web::charset_code_page(c.name), c.code_page) << c.name.value_or("(none)");
}

// --- title ------------------------------------------------------------------

TEST(WebTitle, IsTheFirstTitleElementDecodedAndCollapsed) {
  struct Case {
    std::string text;
    std::optional<std::string> expected;
  };
  // The tag's name must end after "title", so "<titlebar>" is passed over and the search goes on.
  // A missing closing tag lets the title run to the end of the text, but a missing ">" in the
  // opening tag gives none. A title of nothing but white space, which includes U+3000 and the
  // no-break space, counts as no title. Markup inside is kept as text.
  const Case cases[] = {
      {"<title>\n  A &amp; B\n</title>", "A & B"},
      {"<HEAD><TITLE lang=\"ja\">Hello</TITLE>", "Hello"},
      {"<title\t>tab</title>", "tab"},
      {"<titlebar>x</titlebar>", std::nullopt},
      {"<titlebar>x</titlebar><title>real</title>", "real"},
      {"<title>runs to the end", "runs to the end"},
      {"<title></title>", std::nullopt},
      {"<title> \u3000&nbsp; </title>", std::nullopt},
      {"<title", std::nullopt},
      {"<title lang=ja", std::nullopt},  // no ">" at all
      {"<title>A&nbsp;B\u3000\u3000C</title>", "A B C"},
      {"<title><b>bold</b> text</title>", "<b>bold</b> text"},
      {"<title>a&amp;lt;b</title>", "a&lt;b"},
      {"<title>\xE6\x97\xA5\xE6\x9C\xAC</title>", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"<title>one</title><title>two</title>", "one"},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(web::page_title(c.text), c.expected) << c.text;
}

// A title becomes a tile's name as it stands: nothing invisible, nothing cut
// short by a terminator on the way to Windows, and no invalid UTF-8.
TEST(WebTitle, ShowsControlCharactersAndBadBytesAsReplacementCharacters) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The s suffix keeps the NUL and what follows it; a plain literal would become the string
  // "<title>A". References are decoded before the check, so "&#0;" is caught like the raw byte.
  const Case cases[] = {
      {"<title>A&#0;B</title>", "A\uFFFDB"},
      {"<title>A\0B</title>"s, "A\uFFFDB"},
      {"<title>\x01x\x7F y&#x9F;</title>", "\uFFFDx\uFFFD y\uFFFD"},
      {"<title>x\xFFy\xE3\x81</title>", "x\uFFFDy\uFFFD"},  // a cut sequence is one
      {"<title>a&#9;b&#x85;c</title>", "a b c"},  // control characters that are white space
  };
  for (const Case& c : cases) EXPECT_EQ(web::page_title(c.text), c.expected) << c.text;
}

// Characters that reorder or hide the text around them would let a page's
// tile pass for another: the override U+202E writes the rest backwards.
TEST(WebTitle, ShowsInvisibleFormatCharactersAsReplacementCharacters) {
  struct Case {
    char32_t ch;
    bool hidden;
  };
  // The cases that stay as they are lie close to the hidden ranges: 0x2061 follows 0x2060 and
  // 0x206A follows 0x2069, so a range drawn one too wide fails here.
  const Case cases[] = {
      {0x200B, true},  {0x200C, true},  {0x200D, true},  {0x200E, true},  {0x200F, true},
      {0x202A, true},  {0x202B, true},  {0x202C, true},  {0x202D, true},  {0x202E, true},
      {0x2060, true},  {0x2066, true},  {0x2067, true},  {0x2068, true},  {0x2069, true},
      {0xFEFF, true},  {0x2010, false}, {0x2027, false}, {0x2030, false}, {0x2061, false},
      {0x206A, false}, {0xFEFE, false}, {0xFF01, false},
  };
  for (const Case& c : cases) {
    // The number names the failing case and also builds the decimal reference: 0x202E becomes
    // "&#8238;".
    const auto code = static_cast<std::uint32_t>(c.ch);
    std::string ch;
    text::append_utf8(ch, c.ch);
    const std::string shown = c.hidden ? "\uFFFD" : ch;
    // The letters on both sides keep the character away from the ends, where white space is
    // trimmed.
    EXPECT_EQ(web::page_title("<title>a" + ch + "b</title>"), "a" + shown + "b") << code;
    // Also when the page writes it as a reference.
    const std::string reference = "&#" + std::to_string(code) + ";";
    EXPECT_EQ(web::page_title("<title>a" + reference + "b</title>"), "a" + shown + "b") << code;
  }
  EXPECT_EQ(web::page_title("<title>\u202Egnp.exe</title>"), "\uFFFDgnp.exe");
  // Hidden characters are replaced, not removed, so a title made of them alone is still a title,
  // unlike one of white space.
  EXPECT_EQ(web::clean_title("\uFEFF\u200B"), "\uFFFD\uFFFD");
}

TEST(WebTitle, IsCutToATileNamesLengthAtACharacterBoundary) {
  const std::string hiragana = repeat("\xE3\x81\x82", 3 * 300);  // 300 × あ
  const auto long_title = web::page_title("<title>" + hiragana + "</title>");
  ASSERT_TRUE(long_title);
  // The limit counts characters, not bytes: each あ takes three bytes, and a cut by bytes could
  // split one.
  EXPECT_EQ(*long_title, text::take_chars(hiragana, web::MAX_TITLE_CHARS));

  // The cut falls right after a word: no space is left dangling.
  const std::string words = std::string(web::MAX_TITLE_CHARS - 1, 'a') + " b c";
  // The last character that fits is the space after the word, and it must be trimmed after the
  // cut. Trimming first would leave it at the end.
  EXPECT_EQ(web::page_title("<title>" + words + "</title>"),
            std::string(web::MAX_TITLE_CHARS - 1, 'a'));
  EXPECT_EQ(web::clean_title(std::string(web::MAX_TITLE_CHARS, 'z') + "zz"),
            std::string(web::MAX_TITLE_CHARS, 'z'));
}

// The raw title is found by ASCII bytes alone, so it can be cut out of a page
// before the page is decoded.
TEST(WebTitle, RawTextIsAViewOfTheBytesBetweenTheTags) {
  const std::string page = "<TITLE>\x82\xA0 &amp;</title>rest";
  const auto raw = web::title_raw(page);
  ASSERT_TRUE(raw);
  EXPECT_EQ(*raw, "\x82\xA0 &amp;");
  // The pointer shows that the result is a view into the page, starting after the seven bytes of
  // "<TITLE>". The page must therefore outlive it.
  EXPECT_EQ(raw->data(), page.data() + 7);
  // Decoding and trimming belong to this second step; the raw title above still has its "&amp;" as
  // written.
  EXPECT_EQ(web::title_from_raw("  &lt;x&gt;  "), "<x>");
}

// --- icon links -------------------------------------------------------------

TEST(WebIconLinks, ReadRelHrefSizesAndTypeOfEachLinkTag) {
  struct Case {
    std::string html;
    std::vector<IconCandidate> expected;
  };
  // Without a usable size an icon counts as 16 and a touch icon as 180; "any" and "0x0" are not
  // usable. Of several sizes the largest wins: "any 48x48 0x0" gives 48. The SVG flag comes from
  // the type or from the path's ending before "?" or "#", so "/i.SVG?v=2" is SVG and "/i.svg.png"
  // is not. Of a repeated attribute the first one counts.
  const Case cases[] = {
      {"<link rel=\"Shortcut Icon\" href=\"/favicon.ico\">", {{"/favicon.ico", 16, false}}},
      {"<LINK REL=apple-touch-icon-precomposed HREF=/touch.png>", {{"/touch.png", 180, false}}},
      {"<link rel=\"icon apple-touch-icon\" href=x>", {{"x", 180, false}}},
      {"<link rel=mask-icon href=/m.svg>", {}},
      {"<link rel=stylesheet href=/s.css>", {}},
      {"<link rel=icon>", {}},
      {"<link rel=icon href=\"   \">", {}},
      {"<link rel=icon sizes=\"16x16 32x32\" href=a.png>", {{"a.png", 32, false}}},
      {"<link rel=icon sizes=\"192x192 32x32\" href=a.png>", {{"a.png", 192, false}}},
      {"<link rel=icon sizes=\"any 48x48 0x0\" href=a.png>", {{"a.png", 48, false}}},
      {"<link rel=icon sizes=any href=a.png>", {{"a.png", 16, false}}},
      {"<link rel=apple-touch-icon sizes=0x0 href=a.png>", {{"a.png", 180, false}}},
      {"<link rel=icon sizes=48X48 href=a.png>", {{"a.png", 48, false}}},
      {"<link rel=icon type=image/svg+xml href=/i>", {{"/i", 16, true}}},
      {"<link rel=icon href=/i.SVG?v=2>", {{"/i.SVG?v=2", 16, true}}},
      {"<link rel=icon href=/i.svg#top>", {{"/i.svg#top", 16, true}}},
      {"<link rel=icon href=/i.svg.png>", {{"/i.svg.png", 16, false}}},
      {"<link rel='icon' href = 'a.png' />", {{"a.png", 16, false}}},
      {"<link\nREL = \"ICON\"\nHREF=\"b.png\"/>", {{"b.png", 16, false}}},
      {"<link rel=icon rel=stylesheet href=a.png>", {{"a.png", 16, false}}},
      {"<link rel=stylesheet rel=icon href=a.png>", {}},
      {"<link rel=icon href=\"/a?x=1&amp;y=2\">", {{"/a?x=1&y=2", 16, false}}},
      {"<link rel=icon href=\"  /pad.png\t\">", {{"/pad.png", 16, false}}},
      // A ">" inside quotes still ends the tag; the quoted value stops there.
      {"<link rel=icon href=\"a>b.png\">", {{"a", 16, false}}},
      // A "=" where a name belongs: its value and the byte after it go.
      {"<link =junk rel=icon href=x>", {{"x", 16, false}}},
      {"<link =\"junk\"\xE3\x81\x82 rel=icon href=x>", {}},
      {"<linkage rel=icon href=x>", {{"x", 16, false}}},
      {"<link rel=icon href=never-closed", {{"never-closed", 16, false}}},
      {"<link rel=icon href=1.ico><p><link rel=apple-touch-icon sizes=152x152 href=2.png>",
       {{"1.ico", 16, false}, {"2.png", 152, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(web::icon_links(c.html), c.expected) << c.html;
}

// An href with a NUL inside would reach the resolver and the request cut
// off there; every other character inside stays for the system to resolve.
TEST(WebIconLinks, AnHrefIsDroppedForANulInsideOnly) {
  struct Case {
    std::string href;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"/a&#0;b.png", std::nullopt},
      {"/a\0b.png"s, std::nullopt},
      {"&#0;", std::nullopt},
      {"/a\tb.png", "/a\tb.png"},
      {"/a&#9;b.png", "/a\tb.png"},
      {"/a\nb.png", "/a\nb.png"},
      {"/a\r\nX: y", "/a\r\nX: y"},
      {"/a\u0085b.png", "/a\u0085b.png"},
      {"/a&#x85;b.png", "/a\u0085b.png"},
      {"/a\x01.png", "/a\x01.png"},
      {"/a&#x7F;", "/a\x7F"},
      {"/a\u202Eb.png", "/a\u202Eb.png"},
      // White space at the ends goes, control characters there stay.
      {"\t\n/a.png\u0085\n", "/a.png"},
      {"\x01/a.png", "\x01/a.png"},
  };
  for (const Case& c : cases) {
    // The quotes keep the white space inside the cases part of the value; unquoted, it would end
    // the href.
    const auto links = web::icon_links("<link rel=icon href=\"" + c.href + "\">");
    std::optional<std::string> href;
    // A dropped href takes its whole link with it, so an empty list stands for "no href".
    if (!links.empty()) href = links.front().href;
    EXPECT_EQ(href, c.expected) << c.href;
  }
}

TEST(WebIconLinks, HrefsAreValidUtf8WhateverThePageHeld) {
  const auto links = web::icon_links("<link rel=icon href=\"/\xFF\xE3\x81.png\">");
  ASSERT_EQ(links.size(), 1u);
  // Three bad bytes give two replacements: 0xFF is one, and the cut sequence E3 81 is one
  // together.
  EXPECT_EQ(links[0].href, "/\uFFFD\uFFFD.png");
}

// --- references and sizes ---------------------------------------------------

TEST(WebEntities, DecodeTheTableAndNumericReferencesInOnePass) {
  struct Case {
    std::string_view text;
    std::string expected;
  };
  // What cannot be decoded stays as written: unknown names, other letter cases, surrogates and
  // values above 0x10FFFF. Zero does decode, to a real NUL, which titles then replace and icon
  // links refuse. Output is not read again, so "&amp;lt;" ends as "&lt;". In "&&amp;" the first
  // "&" stands alone and the second still begins a reference.
  const Case cases[] = {
      {"&#169; &#xA9; &#XA9;", "\u00A9 \u00A9 \u00A9"},
      {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
      {"&nbsp;&copy;&reg;&trade;&ndash;&mdash;&laquo;&raquo;&hellip;&middot;",
       "\u00A0\u00A9\u00AE\u2122\u2013\u2014\u00AB\u00BB\u2026\u00B7"},
      {"&amp;lt;", "&lt;"},
      {"&amp;&amp;", "&&"},
      {"&#+65;&#x+41;", "AA"},
      {"&#x0010FFFF;", "\U0010FFFF"},  // ten bytes between "&" and ";"
      {"&#0;", "\0"s},
      {"&#x110000;", "&#x110000;"},
      {"&#xD800;", "&#xD800;"},
      {"&#-65;&#;&#x;&#+;&#1a;", "&#-65;&#;&#x;&#+;&#1a;"},
      {"&bogus;&AMP;&Lt;", "&bogus;&AMP;&Lt;"},
      {"a&b c&d", "a&b c&d"},
      {"&abcdefghijk;", "&abcdefghijk;"},  // eleven bytes away
      {"&#00000065;", "A"},                // ten bytes, leading zeros
      {"&;&&lt", "&;&&lt"},
      {"&&amp;", "&&"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(web::decode_entities(c.text), c.expected) << c.text;
}

TEST(WebSizes, TokenGivesTheLargerSideOfItsX) {
  struct Case {
    std::string_view token;
    std::optional<std::uint32_t> expected;
  };
  // A side that is missing or not a number that fits 32 bits adds nothing, so "4294967296x2" gives
  // 2 and "x" gives 0. Without an "x" the token is no size at all, which is a different answer
  // from 0.
  const Case cases[] = {
      {"16x16", 16},       {"192X192", 192},           {"16x", 16},
      {"x32", 32},         {"32x64", 64},              {"+32x-1", 32},
      {"0x0", 0},          {"x", 0},                   {"4294967295x1", 4294967295u},
      {"4294967296x2", 2}, {"12x3x4", 12},             {" 16x16", 16},
      {"any", std::nullopt}, {"", std::nullopt},       {"16", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(web::size_token(c.token), c.expected) << c.token;
}

// --- work stays linear ------------------------------------------------------

// Hostile pages of 1 MiB: every scan may pass over each byte a few times, but
// never once per "&" or per unclosed tag.
TEST(WebWork, ScansStayWithinASmallMultipleOfTheTextWhateverItHolds) {
  struct Case {
    std::string_view name;
    std::string text;
  };
  // Each text repeats a start that does not lead where it promises, or many short complete tags,
  // so a scan that looks ahead to the end from every start would show up at once.
  const Case cases[] = {
      {"ampersands", repeat("&", MIB)},
      {"references without end", repeat("&#1", MIB)},
      {"an unclosed title of ampersands", "<title>" + repeat("&a", MIB)},
      {"unclosed links", repeat("<link rel=icon href=x ", MIB)},
      {"links with an open quote", repeat("<link rel=icon href='", MIB)},
      {"closed links", repeat("<link rel=icon href=x.png>", MIB)},
      {"titles that do not count", repeat("<titlex", MIB)},
      {"title tags without >", repeat("<title ", MIB)},
      {"near-miss closing tags", "<title>" + repeat("</titl", MIB)},
  };
  // For 1 MiB the bound is about 16.8 million bytes. Reading on to the end from each of 1,048,576
  // ampersands would take about 550 billion, so a quadratic scan cannot pass. Counting bytes
  // rather than time gives the same result on a slow machine.
  constexpr std::uint64_t BYTES_PER_BYTE = 16;
  for (const Case& c : cases) {
    // Separate counters show which of the three scans went over its bound.
    web::ScanCount decode, title, links;
    web::decode_entities(c.text, &decode);
    web::page_title(c.text, &title);
    web::icon_links(c.text, &links);
    const std::uint64_t bound = BYTES_PER_BYTE * c.text.size();
    EXPECT_LE(decode.bytes, bound) << c.name;
    EXPECT_LE(title.bytes, bound) << c.name;
    EXPECT_LE(links.bytes, bound) << c.name;
  }
}

}  // namespace
