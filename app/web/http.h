// The two network services of a page's information: one GET request over
// WinHTTP, and a page's link resolved against the page's address. Every
// failure (network, server, Windows) gives nothing; the caller treats it as
// a URL that gave nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// One resource fetched with status 200.
struct HttpResponse {
  std::string final_url;     // after redirects
  std::string content_type;  // as sent, empty when missing
  std::vector<std::uint8_t> body;  // decoded, at most the caller's maximum
};

inline constexpr std::size_t PAGE_BODY_LIMIT = 1048576;
inline constexpr std::size_t ICON_BODY_LIMIT = 524288;

// A point in time after which a request gives nothing, whatever phase it is
// in: each phase of WinHTTP waits at most 10 s, but a server that sends one
// byte every few seconds would otherwise hold the caller for hours. The
// request is ended when the time comes, so the deadline holds whatever the
// system's own time-outs do.
using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline NO_DEADLINE = Deadline::max();

// GET of an absolute http or https URL, redirects followed to http and https
// only (never from https to http); the body cut at `max_bytes`. Sends no
// Windows credentials to any server, and none written into the URL.
std::optional<HttpResponse> http_get(std::string_view url, std::size_t max_bytes,
                                     Deadline deadline = NO_DEADLINE);

// The reference resolved against the base URL by the system (UrlCombineW);
// none when it fails, the result does not fit 4096 UTF-16 units (also when
// the reference alone does not), or either text holds a NUL.
std::optional<std::string> url_combine(std::string_view base, std::string_view relative);

}  // namespace web
