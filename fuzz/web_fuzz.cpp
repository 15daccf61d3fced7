// Any page with any Content-Type (the input's first line): the head parser
// never crashes, hands on only valid UTF-8, titles fit for a tile name and
// hrefs without a NUL, and looks at each byte no more than a fixed number of
// times.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"
#include "core/web.h"
#include "core/web_page.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Calls visit(ch) for each character of a text already known to be valid.
template <typename Visit>
void for_each_char(std::string_view s, Visit visit) {
  for (std::size_t pos = 0; pos < s.size();) {
    const text::Decoded d = text::decode_at(s, pos);
    visit(d.ch);
    pos += d.size;
  }
}

void check_charset(const std::optional<std::string>& charset) {
  if (!charset) return;
  check(!charset->empty());
  for (char c : *charset) {
    const bool token = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("-.:_").find(c) != std::string_view::npos;
    check(token);
  }
}

// One word after another, single spaces between, nothing invisible.
void check_title(const std::optional<std::string>& title) {
  if (!title) return;
  check(text::is_valid_utf8(*title) && !title->empty());
  check(title->front() != ' ' && title->back() != ' ' && title->find("  ") == std::string::npos);
  std::size_t chars = 0;
  for_each_char(*title, [&](char32_t ch) {
    ++chars;
    check(!text::is_control(ch) && !text::is_invisible_format(ch));
    check(ch == U' ' || !text::is_white_space(ch));
  });
  check(chars <= web::MAX_TITLE_CHARS);
}

void check_links(const std::vector<web::IconCandidate>& links) {
  for (const web::IconCandidate& link : links) {
    check(!link.href.empty() && text::is_valid_utf8(link.href) && link.size > 0);
    check(link.href.find('\0') == std::string::npos);
  }
}

void check_linear(const web::ScanCount& count, std::size_t size) {
  check(count.bytes <= 16 * static_cast<std::uint64_t>(size) + 64);
}

// A double-byte code page at its worst: every high byte swallows the next.
std::optional<std::string> greedy_decoder(std::string_view bytes, unsigned) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      out.push_back(bytes[i]);
    } else {
      out += "\u30FB";
      ++i;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  const std::string_view content_type = input.substr(0, line_end);
  const std::string_view body = line_end == std::string_view::npos ? "" : input.substr(line_end + 1);

  const auto charset = web::detect_charset(body, content_type);
  check_charset(charset);
  const unsigned code_page = web::charset_code_page(charset);
  check(code_page == 932 || code_page == 20932 || code_page == 50220 || code_page == 65001);

  web::ScanCount title_work, links_work, decode_work;
  check_title(web::page_title(body, &title_work));
  check_linear(title_work, body.size());
  check_links(web::icon_links(body, &links_work));
  check_linear(links_work, body.size());
  check(web::decode_entities(body, &decode_work).size() <= body.size());
  check_linear(decode_work, body.size());

  const web::PageText page = web::read_page(body, content_type, greedy_decoder);
  check_title(page.title);
  check_links(page.icons);
  return 0;
}
