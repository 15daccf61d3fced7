// Reading a fetched page: which code page its bytes are read in, what
// happens when they cannot be, and the title and icon links found in it.
// The conversion from a code page is the system's; it comes in as a
// function, so that every decision around it is made here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/web.h"

namespace web {

// Converts bytes in a code page other than UTF-8 to UTF-8 text; none when
// the system cannot (Wine, for one, has no ISO-2022-JP).
using CodePageDecoder =
    std::function<std::optional<std::string>(std::string_view bytes, unsigned code_page)>;

// What a page says about itself.
struct PageText {
  std::optional<std::string> title;
  std::vector<IconCandidate> icons;
};

// The bytes as valid UTF-8 text: read in `code_page`, or as UTF-8 with
// U+FFFD for each bad byte when that is the code page, the bytes are empty or
// the decoder fails.
std::string decode_page_bytes(std::string_view bytes, unsigned code_page,
                              const CodePageDecoder& decode);

// The title and the icon links of a page body, read in the charset that the
// body or its Content-Type declares. The title element is found in the bytes
// before they are decoded, and decoded on its own: a page that declares a
// multi-byte charset falsely cannot have a lead byte swallow the "<" of its
// "</title>" and run its title on to the end of the page.
PageText read_page(std::string_view body, std::string_view content_type,
                   const CodePageDecoder& decode);

// The title for the page's information: the page's own, else the host of
// `base_url` without "www.", made fit for a tile's name (web::clean_title).
std::optional<std::string> page_info_title(const std::optional<std::string>& page_title,
                                           std::string_view base_url);

}  // namespace web
