/*
 * Handles URLs as text: it normalizes typed ones, extracts hosts, and builds the favicon service
 * request and icon file stems. Icon lookup takes two steps: icon_candidate_urls ranks the hrefs
 * and drops repeats, then icon_fetch_urls resolves that list in order up to a cap and adds
 * /favicon.ico. No state is kept between calls.
 */
#include "core/web_url.h"

#include <algorithm>
#include <ranges>
#include <unordered_set>

#include "core/text.h"
#include "core/web_host.h"

namespace web {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The build setting goes into a URL as it stands: a host, perhaps with a
// port, and nothing that could start a path, a query or a second authority.
constexpr bool is_plain_service_host(std::string_view host) {
  // all_of holds for an empty range, so an empty host has to be refused separately.
  if (host.empty()) return false;
  return std::ranges::all_of(host, [](char c) {
    return text::is_ascii_alnum(c) || c == '.' || c == '-' || c == ':';
  });
}
// Covers the built-in host only; favicon_service_url repeats the test at run time for a host
// passed in a FaviconService.
static_assert(is_plain_service_host(FAVICON_SERVICE_HOST),
              "VORLAPAN_FAVICON_SERVICE_HOST must be a plain host name, with an optional :port");

bool starts_with_ignoring_ascii_case(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() &&
         text::equals_ignoring_ascii_case(s.substr(0, prefix.size()), prefix);
}

bool is_ascii_letter(char c) { return text::ascii_lower(c) >= 'a' && text::ascii_lower(c) <= 'z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool holds_white_space_or_control(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    const text::Decoded d = text::decode_at(s, pos);
    if (text::is_white_space(d.ch) || d.ch <= 0x1F || d.ch == 0x7F) return true;
    pos += d.size;
  }
  return false;
}

// "mailto:", "javascript:", "c:" and also "user:password@host": letters and
// a colon with no port number after it.
bool begins_with_other_scheme(std::string_view s) {
  const std::size_t colon = s.find(':');
  if (colon == npos || colon == 0) return false;
  const std::string_view before = s.substr(0, colon);
  const std::string_view after = s.substr(colon + 1);
  // "localhost:8080" has a digit after the colon and passes as host and port, while "mailto:me"
  // counts as a scheme. "example.com:x" does not, as its dot is no letter.
  return std::ranges::all_of(before, is_ascii_letter) &&
         (after.empty() || !is_ascii_digit(after.front()));
}

}  // namespace

std::optional<std::string> normalize_url(std::string_view typed) {
  const std::string_view s = text::trim(typed);
  if (s.empty() || holds_white_space_or_control(s)) return std::nullopt;
  // Must come before the "://" test, which would also reject http and https URLs.
  if (is_web_url(s)) return std::string(s);
  if (s.find("://") != npos || begins_with_other_scheme(s)) return std::nullopt;
  return "https://" + std::string(s);
}

std::optional<std::string> url_host(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  const std::size_t start = scheme_end == npos ? 0 : scheme_end + 3;
  std::string_view authority = url.substr(start, url.find_first_of("/?#", start) - start);
  if (const std::size_t at = authority.rfind('@'); at != npos) authority.remove_prefix(at + 1);
  std::string_view host;
  // An IPv6 literal has colons of its own, so the port is cut off at the bracket: "[::1]:80" gives
  // "[::1]".
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    host = close == npos ? authority : authority.substr(0, close + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  if (host.empty()) return std::nullopt;
  return text::to_ascii_lower(host);
}

std::optional<std::string> host_without_www(std::string_view url) {
  auto host = url_host(url);
  if (host && host->starts_with("www.")) host->erase(0, 4);
  return host;
}

bool is_web_url(std::string_view url) {
  return starts_with_ignoring_ascii_case(url, "http://") ||
         starts_with_ignoring_ascii_case(url, "https://");
}

std::vector<std::string> icon_candidate_urls(std::span<const IconCandidate> candidates) {
  struct Ranked {
    std::string_view href;
    std::uint32_t size;
  };
  std::vector<Ranked> ranked;
  ranked.reserve(candidates.size() + 1);
  for (const IconCandidate& c : candidates) {
    if (!c.svg && !starts_with_ignoring_ascii_case(c.href, "data:")) ranked.push_back({c.href, c.size});
  }
  ranked.push_back({FALLBACK_ICON_HREF, FALLBACK_ICON_SIZE});
  // The fallback was added last, so the stable sort puts it after page links of the same size:
  // sizes 32, 180 and 0 come out as 180, fallback, 32, 0.
  std::ranges::stable_sort(ranked, std::ranges::greater{}, &Ranked::size);

  std::vector<std::string> hrefs;
  std::unordered_set<std::string_view> seen;
  for (const Ranked& r : ranked) {
    // Dropping repeats after the sort keeps each href at its largest declared size.
    if (seen.insert(r.href).second) hrefs.emplace_back(r.href);
  }
  return hrefs;
}

std::vector<std::string> icon_fetch_urls(std::span<const std::string> hrefs,
                                         const ResolveHref& resolve) {
  std::vector<std::string> urls;
  auto take = [&](std::string_view href) {
    auto url = resolve(href);
    // Compares resolved URLs, since different hrefs can lead to the same address.
    if (url && is_web_url(*url) && std::ranges::find(urls, *url) == urls.end())
      urls.push_back(std::move(*url));
  };
  for (const std::string& href : hrefs) {
    // Tested before resolving, and against URLs taken, so dropped hrefs do not use up the cap.
    if (urls.size() == MAX_ICON_FETCHES) break;
    take(href);
  }
  // Outside the cap, so the result can hold MAX_ICON_FETCHES + 1 URLs.
  take(FAVICON_HREF);
  return urls;
}

std::optional<std::string> favicon_service_url(std::string_view host,
                                               const FaviconService& service) {
  // The host goes into the query unescaped, so may_hear_of also has to keep out characters such as
  // "&" and "#", as the default is_public_host does.
  if (!is_plain_service_host(service.host) || !service.may_hear_of(host)) return std::nullopt;
  std::string url = "https://";
  url += service.host;
  url += "/s2/favicons?domain=";
  url += host;
  url += "&sz=64";
  return url;
}

std::string icon_file_stem(std::string_view name) {
  std::string stem;
  stem.reserve(name.size());
  for (std::size_t pos = 0; pos < name.size();) {
    const text::Decoded d = text::decode_at(name, pos);
    const char c = name[pos];
    // A character of several bytes becomes a single "_", so the stem never outgrows the reserved
    // name size.
    const bool kept = d.size == 1 && (text::is_ascii_alnum(c) || c == '-' || c == '.');
    stem.push_back(kept ? c : '_');
    pos += d.size;
  }
  return text::without_device_name(stem);
}

}  // namespace web
