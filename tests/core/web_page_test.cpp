/*
 * Checks the way from a page's raw bytes and Content-Type to its title and icon links, and the
 * choice of a name from title or host. Decoders are passed in as functions, so a small fake stands
 * in for the system's code pages, and one that fails the test shows where no system decoder may be
 * called. Whatever a decoder returns, the text that comes out has to be valid UTF-8.
 */
#include "core/web_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using web::IconCandidate;

// Reads bytes the way a double-byte code page does: a lead byte takes the
// next byte with it, whatever that byte is, and a lead byte at the end reads
// as a character of its own. Knows one character (あ, 82 A0);
// every other pair reads as "・". Code page 50220 it does not have at all,
// as under Wine.
std::optional<std::string> fake_system_decoder(std::string_view bytes, unsigned code_page) {
  if (code_page == web::CODE_PAGE_ISO_2022_JP) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    if (!lead) {
      out.push_back(bytes[i]);
    } else {
      // At the end of the input substr gives the lead byte alone, which matches no pair and reads
      // as "・".
      out += bytes.substr(i, 2) == "\x82\xA0" ? "\u3042" : "\u30FB";
      // Skips the second byte of the pair, even if it is the "<" of a tag.
      ++i;
    }
  }
  return out;
}

// Being called is itself the failure; the empty result only lets the test run on to its other
// checks.
std::optional<std::string> unexpected_decode(std::string_view, unsigned) {
  ADD_FAILURE() << "a UTF-8 page was handed to the system's decoder";
  return std::nullopt;
}

TEST(WebReadPage, ReadsTheTitleAndLinksInTheDeclaredCharset) {
  struct Case {
    std::string_view name;
    std::string body;
    std::string_view content_type;
    std::optional<std::string> title;
    std::vector<IconCandidate> icons;
  };
  // In the case of the lying charset the title must be cut from the bytes before decoding: decoded
  // first, the pair would swallow "<" and "/title>" would end up in the name. Without the code
  // page the bytes are read as UTF-8, so 0xFF becomes U+FFFD.
  const Case cases[] = {
      {"Shift_JIS by the header", "<title>\x82\xA0</title><link rel=icon href=/\x82\xA0.png>",
       "text/html; charset=Shift_JIS", "\u3042", {{"/\u3042.png", 16, false}}},
      {"Shift_JIS by a meta tag", "<meta charset=sjis><title>\x82\xA0 x</title>", "text/html",
       "\u3042 x", {}},
      // The page says Shift_JIS but is Latin-1: "\xE9" takes the "<" of
      // "</title>" with it, yet the title still ends there.
      {"a charset that lies",
       "<meta charset=shift_jis><title>Caf\xE9</title><body>" + std::string(5000, 'x') +
           "<link rel=icon href=/i.png>",
       "", "Caf\u30FB", {{"/i.png", 16, false}}},
      {"a code page the system lacks", "<title>plain \xFF</title>", "text/html; charset=iso-2022-jp",
       "plain \uFFFD", {}},
  };
  for (const Case& c : cases) {
    const web::PageText page = web::read_page(c.body, c.content_type, fake_system_decoder);
    EXPECT_EQ(page.title, c.title) << c.name;
    EXPECT_EQ(page.icons, c.icons) << c.name;
  }
}

TEST(WebReadPage, Utf8PagesAreReadInTheCoreWithBadBytesReplaced) {
  const web::PageText page = web::read_page(
      "<title>\xE6\x97\xA5 \xC3</title><link rel=icon href=a.png>", "text/html; charset=utf-8",
      unexpected_decode);
  EXPECT_EQ(page.title, "\xE6\x97\xA5 \uFFFD");
  EXPECT_EQ(page.icons, (std::vector<IconCandidate>{{"a.png", 16, false}}));

  // An empty page has nothing to decode, so even a declared Shift_JIS must not reach the decoder.
  const web::PageText empty = web::read_page("", "text/html; charset=shift_jis", unexpected_decode);
  EXPECT_EQ(empty.title, std::nullopt);
  EXPECT_TRUE(empty.icons.empty());
}

TEST(WebReadPage, DecodedBytesAreUtf8WhateverTheDecoderGave) {
  struct Case {
    std::string_view name;
    web::CodePageDecoder decode;
    std::string expected;
  };
  // The input is "a", 0x81, "b". If the decoder fails, the bytes are read as UTF-8 and just 0x81
  // is replaced; the working one takes 0x81 and "b" as one pair.
  const Case cases[] = {
      {"a decoder that fails", [](std::string_view, unsigned) { return std::optional<std::string>(); },
       "a\uFFFDb"},
      {"a decoder that gives bad bytes",
       [](std::string_view, unsigned) { return std::optional<std::string>("x\xC0y"); }, "x\uFFFDy"},
      {"a decoder that works", fake_system_decoder, "a\u30FB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(web::decode_page_bytes("a\x81" "b", web::CODE_PAGE_SHIFT_JIS, c.decode), c.expected)
        << c.name;
}

TEST(WebPageInfoTitle, IsThePagesTitleElseTheHostWithoutWwwFitForAName) {
  struct Case {
    std::optional<std::string> page_title;
    std::string base;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Hello", "https://www.example.com/", "Hello"},
      {std::nullopt, "https://WWW.Example.com/x", "example.com"},
      {std::nullopt, "https://[::1]:8080/", "[::1]"},
      {std::nullopt, "https:///x", std::nullopt},
      {std::nullopt, "https://www./", std::nullopt},
      {std::nullopt, "https://a\x01" "b/", "a\uFFFDb"},
      {std::nullopt, "https://" + std::string(300, 'h') + "/", std::string(web::MAX_TITLE_CHARS, 'h')},
  };
  for (const Case& c : cases)
    EXPECT_EQ(web::page_info_title(c.page_title, c.base), c.expected) << c.base;
}

}  // namespace
