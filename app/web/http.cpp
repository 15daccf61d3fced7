#include "app/web/http.h"

#include <windows.h>
#include <shlwapi.h>
#include <winhttp.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "app/win/text.h"
#include "core/text.h"
#include "core/web_url.h"

namespace web {

namespace {

constexpr wchar_t USER_AGENT[] = L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) Vorlapan/1.3.0";
constexpr wchar_t ACCEPT_LANGUAGE[] = L"Accept-Language: ja,en;q=0.8\r\n";
constexpr DWORD ACCEPT_LANGUAGE_LENGTH = std::size(ACCEPT_LANGUAGE) - 1;
constexpr DWORD PHASE_TIMEOUT_MS = 10000;
constexpr DWORD GZIP_AND_DEFLATE = WINHTTP_DECOMPRESSION_FLAG_GZIP | WINHTTP_DECOMPRESSION_FLAG_DEFLATE;
constexpr DWORD READ_BUFFER_BYTES = 16384;
constexpr DWORD HEADER_BUFFER_BYTES = 8192;
constexpr DWORD URL_BUFFER_UNITS = 4096;
// As many as WinHTTP itself would follow.
constexpr int MAX_REDIRECTS = 10;

static_assert(std::size(USER_AGENT) - 1 == 56);
static_assert(ACCEPT_LANGUAGE_LENGTH == 30);

class InternetHandle {
 public:
  InternetHandle() = default;
  explicit InternetHandle(HINTERNET h) : h_(h) {}
  InternetHandle(InternetHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  InternetHandle& operator=(InternetHandle&& other) noexcept {
    std::swap(h_, other.h_);
    return *this;
  }
  ~InternetHandle() {
    if (h_) WinHttpCloseHandle(h_);
  }
  HINTERNET get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_ = nullptr;
};

// A request that a timer ends at the deadline, whatever phase it is in, so
// that the deadline holds whatever the system does with its own time-outs:
// Wine's let a server that trickles its status line and headers hold the
// request for as long as it trickles. Every use of the handle goes through
// call(), so the timer closes it only while a call waits on it, and once it
// has, nothing uses the handle again: a closed handle's value may already
// name another request.
class DeadlineRequest {
 public:
  DeadlineRequest(InternetHandle request, Deadline deadline) : request_(std::move(request)) {
    if (!request_ || deadline == NO_DEADLINE) return;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const auto due = static_cast<DWORD>(std::clamp<long long>(left.count(), 0, MAXDWORD - 1));
    if (!CreateTimerQueueTimer(&timer_, nullptr, on_deadline, this, due, 0, WT_EXECUTEONLYONCE)) {
      timer_ = nullptr;
      expired_ = true;
    }
  }
  DeadlineRequest(const DeadlineRequest&) = delete;
  DeadlineRequest& operator=(const DeadlineRequest&) = delete;
  // Waits for a timer that is firing, so that the request is closed once:
  // by the timer, or after it by the handle's owner.
  ~DeadlineRequest() {
    if (timer_) DeleteTimerQueueTimer(nullptr, timer_, INVALID_HANDLE_VALUE);
  }

  // What `use` gives for the request's handle; false without calling it once
  // the deadline has passed (or no timer could be set), and false when the
  // deadline passed while it ran, since a call cut short can look like one
  // that succeeded (an empty read, as at the end of the body).
  template <typename Use>
  bool call(Use&& use) const {
    HINTERNET handle = nullptr;
    {
      const std::lock_guard lock(mutex_);
      if (expired_) return false;
      in_flight_ = true;
      handle = request_.get();
    }
    const bool done = use(handle);
    const std::lock_guard lock(mutex_);
    in_flight_ = false;
    return done && !expired_;
  }

 private:
  // Windows ends a call waiting on a request when its handle is closed.
  // Wine does not: its call ends when a read on the socket outlasts the
  // time-out, which a trickle never lets happen, unless the time-out is
  // shortened while the call waits. Between calls there is nothing to end.
  // The handle is closed outside the lock, so that a call that ends at once
  // never waits for it.
  static void CALLBACK on_deadline(void* self, BOOLEAN) {
    const auto& request = *static_cast<DeadlineRequest*>(self);
    InternetHandle ended;
    const std::lock_guard lock(request.mutex_);
    request.expired_ = true;
    if (!request.in_flight_) return;
    WinHttpSetTimeouts(request.request_.get(), 1, 1, 1, 1);
    ended = std::move(request.request_);
  }

  mutable std::mutex mutex_;
  mutable InternetHandle request_;
  mutable bool in_flight_ = false;
  mutable bool expired_ = false;
  HANDLE timer_ = nullptr;
};

// Declared in this order, the request closes first and the connection next.
struct Exchange {
  InternetHandle connection;
  std::unique_ptr<DeadlineRequest> request;
};

struct Target {
  std::wstring host;
  INTERNET_PORT port = 0;
  bool secure = false;
  std::wstring object;
};

// User name and password are not asked for, so credentials written into the
// URL are never sent.
std::optional<Target> crack_url(const std::wstring& url) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.data(), static_cast<DWORD>(url.size()), 0, &parts)) return std::nullopt;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
    return std::nullopt;
  Target target;
  if (parts.lpszHostName) target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  target.port = parts.nPort;
  target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  // Path and query are one run of the URL's text.
  const wchar_t* object = parts.lpszUrlPath ? parts.lpszUrlPath : parts.lpszExtraInfo;
  const DWORD length = parts.dwUrlPathLength + parts.dwExtraInfoLength;
  target.object = object && length > 0 ? std::wstring(object, length) : L"/";
  return target;
}

// Milliseconds a phase may wait: 10 s, less when the deadline is nearer;
// none once it has passed.
std::optional<DWORD> phase_timeout(Deadline deadline) {
  if (deadline == NO_DEADLINE) return PHASE_TIMEOUT_MS;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return std::nullopt;
  return static_cast<DWORD>(std::min<long long>(left.count(), PHASE_TIMEOUT_MS));
}

bool set_dword_option(HINTERNET handle, DWORD option, DWORD value) {
  return WinHttpSetOption(handle, option, &value, sizeof value);
}

bool set_timeouts(HINTERNET request, Deadline deadline) {
  const auto ms = phase_timeout(deadline);
  if (!ms) return false;
  const int timeout = static_cast<int>(*ms);
  // Headers that trickle in are bounded by the receive-response time-out,
  // 90 s unless set.
  return WinHttpSetTimeouts(request, timeout, timeout, timeout, timeout) &&
         set_dword_option(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, *ms);
}

// Redirects are followed here, where each target's scheme is checked and the
// final URL is known without asking WinHTTP for it. A link to an intranet
// host must not draw the user's Windows logon from a 401.
bool restrict_request(HINTERNET request) {
  return set_dword_option(request, WINHTTP_OPTION_REDIRECT_POLICY,
                          WINHTTP_OPTION_REDIRECT_POLICY_NEVER) &&
         set_dword_option(request, WINHTTP_OPTION_AUTOLOGON_POLICY,
                          WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH);
}

std::optional<Exchange> send_request(HINTERNET session, const std::wstring& url,
                                     Deadline deadline) {
  const auto target = crack_url(url);
  if (!target) return std::nullopt;
  Exchange exchange;
  exchange.connection =
      InternetHandle(WinHttpConnect(session, target->host.c_str(), target->port, 0));
  if (!exchange.connection) return std::nullopt;
  InternetHandle request(WinHttpOpenRequest(
      exchange.connection.get(), L"GET", target->object.c_str(), nullptr, WINHTTP_NO_REFERER,
      WINHTTP_DEFAULT_ACCEPT_TYPES, target->secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request || !restrict_request(request.get()) || !set_timeouts(request.get(), deadline))
    return std::nullopt;
  exchange.request = std::make_unique<DeadlineRequest>(std::move(request), deadline);
  const auto sent = [](HINTERNET handle) {
    return WinHttpSendRequest(handle, ACCEPT_LANGUAGE, ACCEPT_LANGUAGE_LENGTH,
                              WINHTTP_NO_REQUEST_DATA, 0, 0, 0) != FALSE;
  };
  const auto answered = [](HINTERNET handle) {
    return WinHttpReceiveResponse(handle, nullptr) != FALSE;
  };
  if (!exchange.request->call(sent) || !exchange.request->call(answered)) return std::nullopt;
  return exchange;
}

std::optional<DWORD> status_code(const DeadlineRequest& request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  const auto queried = [&](HINTERNET handle) {
    return WinHttpQueryHeaders(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                               WINHTTP_NO_HEADER_INDEX) != FALSE;
  };
  if (!request.call(queried)) return std::nullopt;
  return status;
}

bool is_https(std::string_view url) {
  constexpr std::string_view HTTPS = "https://";
  return url.size() >= HTTPS.size() && text::equals_ignoring_ascii_case(url.substr(0, HTTPS.size()), HTTPS);
}

bool is_redirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A header's value as text; none when it is missing or longer than the
// buffer.
std::optional<std::string> header_text(const DeadlineRequest& request, DWORD query) {
  std::vector<wchar_t> buffer(HEADER_BUFFER_BYTES / sizeof(wchar_t), L'\0');
  DWORD bytes = HEADER_BUFFER_BYTES;
  const auto queried = [&](HINTERNET handle) {
    return WinHttpQueryHeaders(handle, query, WINHTTP_HEADER_NAME_BY_INDEX, buffer.data(), &bytes,
                               WINHTTP_NO_HEADER_INDEX) != FALSE;
  };
  if (!request.call(queried)) return std::nullopt;
  std::wstring_view units(buffer.data(), std::min<std::size_t>(bytes / 2, buffer.size()));
  while (!units.empty() && units.back() == L'\0') units.remove_suffix(1);
  return win::to_utf8(units);
}

// The redirect's target, resolved against the URL that answered; none for
// any scheme but http and https, and for a step down from https to http.
std::optional<std::string> redirect_target(const DeadlineRequest& request,
                                           std::string_view from) {
  const auto location = header_text(request, WINHTTP_QUERY_LOCATION);
  if (!location) return std::nullopt;
  auto target = url_combine(from, *location);
  if (!target || !is_web_url(*target) || (is_https(from) && !is_https(*target)))
    return std::nullopt;
  return target;
}

// The body up to `max_bytes`; none on a read error or past the deadline, so
// that a server sending a byte at a time cannot outlast it. Each read takes
// only what has arrived: a read for the whole buffer may wait until it is
// full, or the body ends.
std::optional<std::vector<std::uint8_t>> read_body(const DeadlineRequest& request,
                                                   std::size_t max_bytes, Deadline deadline) {
  std::vector<std::uint8_t> body;
  std::vector<std::uint8_t> buffer(READ_BUFFER_BYTES, 0);
  for (;;) {
    const auto ms = phase_timeout(deadline);
    if (!ms) return std::nullopt;
    DWORD available = 0;
    const auto waited = [&](HINTERNET handle) {
      return set_dword_option(handle, WINHTTP_OPTION_RECEIVE_TIMEOUT, *ms) &&
             WinHttpQueryDataAvailable(handle, &available);
    };
    if (!request.call(waited)) return std::nullopt;
    if (available == 0) return body;
    DWORD read = 0;
    const DWORD wanted = std::min(available, READ_BUFFER_BYTES);
    const auto copied = [&](HINTERNET handle) {
      return WinHttpReadData(handle, buffer.data(), wanted, &read) != FALSE;
    };
    if (!phase_timeout(deadline) || !request.call(copied)) return std::nullopt;
    if (read == 0) return body;
    body.insert(body.end(), buffer.begin(), buffer.begin() + read);
    if (body.size() >= max_bytes) {
      body.resize(max_bytes);
      return body;
    }
  }
}

}  // namespace

std::optional<HttpResponse> http_get(std::string_view url, std::size_t max_bytes,
                                     Deadline deadline) {
  if (!is_web_url(url) || url.find('\0') != std::string_view::npos || !phase_timeout(deadline))
    return std::nullopt;
  InternetHandle session(
      WinHttpOpen(USER_AGENT, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                  WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return std::nullopt;
  // Without decoding the request still goes on, and a compressed body then
  // simply fails to read as a page or a picture.
  set_dword_option(session.get(), WINHTTP_OPTION_DECOMPRESSION, GZIP_AND_DEFLATE);

  std::string current(url);
  for (int redirects = 0; redirects <= MAX_REDIRECTS; ++redirects) {
    const auto exchange = send_request(session.get(), win::to_utf16(current), deadline);
    if (!exchange) return std::nullopt;
    const DeadlineRequest& request = *exchange->request;
    const auto status = status_code(request);
    if (status == 200) {
      std::string content_type = header_text(request, WINHTTP_QUERY_CONTENT_TYPE).value_or("");
      auto body = read_body(request, max_bytes, deadline);
      if (!body) return std::nullopt;
      return HttpResponse{std::move(current), std::move(content_type), std::move(*body)};
    }
    if (!status || !is_redirect(*status)) return std::nullopt;
    auto target = redirect_target(request, current);
    if (!target) return std::nullopt;
    current = std::move(*target);
  }
  return std::nullopt;
}

std::optional<std::string> url_combine(std::string_view base, std::string_view relative) {
  // The system reads both up to their first NUL: a link cut there would name
  // another resource than the page wrote.
  if (base.find('\0') != std::string_view::npos || relative.find('\0') != std::string_view::npos)
    return std::nullopt;
  const std::wstring wide_base = win::to_utf16(base);
  const std::wstring wide_relative = win::to_utf16(relative);
  // The resolved URL holds the reference, which alone leaves no room for the
  // terminator. Asked all the same, Wine's UrlCombineW gives success and a
  // cut URL: the base's folder.
  if (wide_relative.size() >= URL_BUFFER_UNITS) return std::nullopt;
  std::vector<wchar_t> buffer(URL_BUFFER_UNITS, L'\0');
  DWORD length = URL_BUFFER_UNITS;
  if (FAILED(UrlCombineW(wide_base.c_str(), wide_relative.c_str(), buffer.data(), &length, 0)))
    return std::nullopt;
  const std::wstring_view combined(buffer.data(), std::min(length, URL_BUFFER_UNITS));
  // Only unpaired surrogates fail to come back from the round trip.
  std::string text = win::to_utf8(combined);
  if (win::to_utf16(text) != combined) return std::nullopt;
  return text;
}

}  // namespace web
