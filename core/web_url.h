// The addresses behind a page's information: the URL a typed text stands
// for, the host of a URL, the ordered list of icon URLs to try, the request
// to the favicon-by-domain service, and the file name an icon is saved under.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/web.h"
#include "core/web_host.h"
#include "vorlapan_web_settings.h"

namespace web {

// Tried for every page, also one that did not answer: most sites have one.
inline constexpr std::string_view FALLBACK_ICON_HREF = "/apple-touch-icon.png";
inline constexpr std::uint32_t FALLBACK_ICON_SIZE = 180;
inline constexpr std::string_view FAVICON_HREF = "/favicon.ico";

// A page with a thousand dead icon links must not hold the user for a
// thousand time-outs: no more of its links (and the fallback) than this are
// fetched. /favicon.ico and the favicon service come on top, so that a page
// full of links never shuts out the icon that most sites have.
inline constexpr std::size_t MAX_ICON_FETCHES = 8;

// The service's host, a setting of the build (VORLAPAN_FAVICON_SERVICE_HOST).
inline constexpr std::string_view FAVICON_SERVICE_HOST = VORLAPAN_FAVICON_SERVICE_HOST;

// The favicon-by-domain service asked, and which hosts it may hear of; the
// program uses the defaults, a test its own server.
struct FaviconService {
  std::string_view host = FAVICON_SERVICE_HOST;
  bool (*may_hear_of)(std::string_view page_host) = is_public_host;
};

// The URL to fetch for a typed text: http and https URLs as typed, a bare
// host or host and path with "https://" before it; none for an empty text,
// white space or a control character inside, or another scheme (mailto:,
// ftp://, a drive letter).
std::optional<std::string> normalize_url(std::string_view text);

// The host of a URL, ASCII lower-cased; an IPv6 literal keeps its brackets.
std::optional<std::string> url_host(std::string_view url);

// url_host without a leading "www.".
std::optional<std::string> host_without_www(std::string_view url);

// True for an absolute http or https URL (scheme in any case).
bool is_web_url(std::string_view url);

// The hrefs to try, best first: the page's own non-SVG, non-data: links and
// the fallback, largest declared size first, equal sizes in document order,
// each href once.
std::vector<std::string> icon_candidate_urls(std::span<const IconCandidate> candidates);

// Resolves an href against the page's address (none when it cannot be).
using ResolveHref = std::function<std::optional<std::string>(std::string_view href)>;

// The icon URLs to fetch, in order: the first MAX_ICON_FETCHES distinct
// URLs the hrefs resolve to, then /favicon.ico; unresolvable ones and those
// of another scheme than http and https dropped, each URL once. Resolves no
// more hrefs than it takes.
std::vector<std::string> icon_fetch_urls(std::span<const std::string> hrefs,
                                         const ResolveHref& resolve);

// The service's request for a host as url_host gives it; none for a host the
// service must not hear of, and for a service host that is not a plain host
// with an optional port.
std::optional<std::string> favicon_service_url(std::string_view host,
                                               const FaviconService& service = {});

// The file-name stem for a saved icon: ASCII letters, numerals, "-" and "."
// kept, every other character "_", and never a device name ("nul" gives
// "nul_").
std::string icon_file_stem(std::string_view name);

}  // namespace web
