/*
 * Turns an address into a page's title and an icon file on disk. fetch_page_info sets one
 * deadline, fetches the page, tries its icon links in order, then may ask a favicon service for a
 * larger picture before saving the winner. Failures travel as empty optionals, so a page without
 * an icon, or an icon without its page, still gives a result. Links and host are taken from the
 * address that finally answered.
 */
#include "app/web/page_info.h"

#include <windows.h>

#include <climits>
#include <vector>

#include "app/render/ico_make.h"
#include "app/win/util.h"
#include "app/web/http.h"
#include "app/win/text.h"
#include "core/web_page.h"

namespace web {

namespace {

constexpr std::string_view NAME_WITHOUT_HOST = "web";

// The view borrows the bytes, so the response body must outlive it.
std::string_view as_chars(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

PageText read_fetched_page(const HttpResponse& page) {
  return read_page(as_chars(page.body), page.content_type, decode_code_page);
}

std::vector<std::string> icon_urls(const std::vector<IconCandidate>& candidates,
                                   std::string_view base) {
  const auto hrefs = icon_candidate_urls(candidates);
  return icon_fetch_urls(hrefs, [base](std::string_view href) { return url_combine(base, href); });
}

// The whole picture fitted into each size of the icon, not its middle.
std::optional<icons::PictureIco> fetch_icon(std::string_view url, Deadline deadline) {
  const auto answer = http_get(url, ICON_BODY_LIMIT, deadline);
  if (!answer) return std::nullopt;
  return icons::image_bytes_to_ico(answer->body, false);
}

// The first URL that answers with a picture wins, whatever its size.
std::optional<icons::PictureIco> pick_icon(std::span<const std::string> urls, Deadline deadline) {
  // Once the deadline has passed, http_get gives nothing before opening a session, so the
  // remaining URLs cost no further waiting.
  for (const std::string& url : urls)
    if (auto icon = fetch_icon(url, deadline)) return icon;
  return std::nullopt;
}

// The service's icon when the page gave none or a smaller one.
std::optional<icons::PictureIco> with_service_icon(std::optional<icons::PictureIco> found,
                                                   std::string_view host,
                                                   const FaviconService& service,
                                                   Deadline deadline) {
  if (found && found->source_size >= SERVICE_BELOW_SIZE) return found;
  const auto url = favicon_service_url(host, service);
  if (!url) return found;
  auto offered = fetch_icon(*url, deadline);
  // A tie keeps the page's own icon: 48 offered against 48 found changes nothing, 64 against 48
  // does.
  if (offered && (!found || offered->source_size > found->source_size)) return offered;
  return found;
}

}  // namespace

std::optional<std::string> decode_code_page(std::string_view bytes, unsigned code_page) {
  // The system call takes an int length, and a larger size cast to int could become -1, which
  // means NUL-terminated text.
  if (bytes.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(bytes.size());
  // With no output buffer the call only counts the UTF-16 units needed. Empty input makes it
  // return 0, so it gives none, not an empty string.
  const int units = MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
  if (units < 1) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  const int written = MultiByteToWideChar(code_page, 0, bytes.data(), length, wide.data(), units);
  if (written < 1) return std::nullopt;
  wide.resize(static_cast<std::size_t>(written));
  return win::to_utf8(wide);
}

std::optional<std::filesystem::path> save_page_icon(const std::filesystem::path& icon_folder,
                                                    std::string_view name,
                                                    std::span<const std::uint8_t> ico) {
  return util::save_icon_file(icon_folder, win::to_utf16(icon_file_stem(name)), ico);
}

PageInfo fetch_page_info(std::string_view url_text, const std::filesystem::path& icon_folder,
                         const FetchSettings& settings) {
  // Every fetch below shares this one point in time: with a 10 s limit, a page that takes 7 s
  // leaves 3 s for all the icon requests together.
  const Deadline deadline = std::chrono::steady_clock::now() + settings.time_limit;
  const auto url = normalize_url(url_text);
  if (!url) return {};
  const auto page = http_get(*url, PAGE_BODY_LIMIT, deadline);
  // After a redirect, links and host are the page's new address's.
  const std::string base = page ? page->final_url : *url;
  const PageText text = page ? read_fetched_page(*page) : PageText{};

  auto icon = pick_icon(icon_urls(text.icons, base), deadline);
  const auto host = url_host(base);
  if (host) icon = with_service_icon(std::move(icon), *host, settings.service, deadline);

  std::optional<std::filesystem::path> icon_file;
  if (icon) icon_file = save_page_icon(icon_folder, host ? *host : NAME_WITHOUT_HOST, icon->file);
  // A saved icon is enough for a result even when the page failed; page_loaded then stays false.
  if (!icon_file && !page) return {};
  PageInfo info;
  info.title = page_info_title(text.title, base);
  if (icon_file) info.icon_file = win::to_utf8(icon_file->native());
  info.page_loaded = page.has_value();
  return info;
}

}  // namespace web
