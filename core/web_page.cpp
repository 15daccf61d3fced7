/*
 * Turns a fetched page's bytes into a title and icon links, and picks the title to show. read_page
 * settles one code page from the body and Content-Type, then decodes the title's bytes and the
 * whole body separately through decode_page_bytes. Bytes the decoder refuses are read as UTF-8
 * instead. page_info_title falls back to the URL's host when the page gave no title.
 */
#include "core/web_page.h"

#include "core/text.h"
#include "core/web_url.h"

namespace web {

std::string decode_page_bytes(std::string_view bytes, unsigned code_page,
                              const CodePageDecoder& decode) {
  if (bytes.empty() || code_page == CODE_PAGE_UTF8) return text::to_valid_utf8(bytes);
  std::optional<std::string> decoded = decode(bytes, code_page);
  if (!decoded) return text::to_valid_utf8(bytes);
  // A decoder can succeed and still return malformed UTF-8; its output is then repaired, not the
  // original bytes.
  if (!text::is_valid_utf8(*decoded)) return text::to_valid_utf8(*decoded);
  return std::move(*decoded);
}

PageText read_page(std::string_view body, std::string_view content_type,
                   const CodePageDecoder& decode) {
  const unsigned code_page = charset_code_page(detect_charset(body, content_type));
  PageText page;
  if (const auto raw_title = title_raw(body))
    page.title = title_from_raw(decode_page_bytes(*raw_title, code_page, decode));
  page.icons = icon_links(decode_page_bytes(body, code_page, decode));
  return page;
}

std::optional<std::string> page_info_title(const std::optional<std::string>& page_title,
                                           std::string_view base_url) {
  if (page_title) return clean_title(*page_title);
  const auto host = host_without_www(base_url);
  if (!host) return std::nullopt;
  return clean_title(*host);
}

}  // namespace web
