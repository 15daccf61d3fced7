/*
 * Runs web::http_get against short-lived local Sites and web::url_combine against fixed strings.
 * The fetch tests check two sides: the returned HttpResponse, and the request log the Site keeps,
 * which shows what really went over the wire, or that nothing did. A Site gets its port in its
 * constructor, so each test asserts ready() before it builds URLs from it. The log is read after
 * the fetches it is meant to cover. The url_combine tests need no server.
 */
#include "app/web/http.h"

#include <windows.h>
#include <winhttp.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/web/web_server.h"

namespace {

using webtest::Site;
using namespace std::chrono_literals;

// Copies the bytes unchanged, with no charset conversion, so a NUL or gzip bytes in the body stay
// visible to the comparison.
std::string body_text(const web::HttpResponse& response) {
  return {response.body.begin(), response.body.end()};
}

std::vector<std::string> header_lines(const web::HttpResponse& response) {
  std::vector<std::string> lines;
  std::string text = body_text(response);
  // Each round takes the text up to the next newline and restarts one past it. A last piece with
  // no newline after it is dropped: "a\nb\nc" gives "a" and "b".
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Finds out by trying: it sets the decompression option on a throwaway session and reports whether
// WinHTTP took it. A session that fails to open counts as no decoding. The gzip test chooses its
// expected body by this result.
bool decodes_content() {
  HINTERNET session = WinHttpOpen(L"", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  DWORD gzip_and_deflate = WINHTTP_DECOMPRESSION_FLAG_ALL;
  const bool decodes = session && WinHttpSetOption(session, WINHTTP_OPTION_DECOMPRESSION,
                                                   &gzip_and_deflate, sizeof gzip_and_deflate);
  if (session) WinHttpCloseHandle(session);
  return decodes;
}

TEST(WebHttpGet, AsksAsTheProgramInJapaneseFirstAndGivesTheAnswer) {
  const Site site;
  ASSERT_TRUE(site.ready());
  // The body of /headers lists the request headers one per line, which is why header_lines can
  // search it. The limit has to exceed that list, or the headers past the cut would be missing.
  const auto answer = web::http_get(site.url("/headers"), 4096);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->final_url, site.url("/headers"));
  EXPECT_EQ(answer->content_type, "text/plain");
  const auto lines = header_lines(*answer);
  EXPECT_THAT(lines, testing::Contains(
                         "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) Vorlapan/1.3.0"));
  EXPECT_THAT(lines, testing::Contains("Accept-Language: ja,en;q=0.8"));
}

TEST(WebHttpGet, RequestsPathAndQueryAsWrittenOrTheRoot) {
  const Site site;
  ASSERT_TRUE(site.ready());
  // The URL ends right after the port, with no slash; the log must still show a request for "/".
  const auto root = web::http_get("http://" + site.host(), 64);
  ASSERT_TRUE(root);
  EXPECT_EQ(body_text(*root), "root");
  // %41 must not turn into "A" nor "+" into a space or %2B: the log is compared with the exact
  // text written here.
  ASSERT_TRUE(web::http_get(site.url("/headers?a=1&b=%41+c"), 4096));
  EXPECT_EQ(site.requests(), (std::vector<std::string>{"/", "/headers?a=1&b=%41+c"}));
}

TEST(WebHttpGet, OverHttpsIsSecured) {
  const Site site({}, Site::Scheme::https);
  ASSERT_TRUE(site.ready());
  // Site's constructor already calls this for https but ignores the result. Asserting it here
  // makes a certificate that was not installed fail at this line, not later as an unexplained
  // empty answer.
  ASSERT_TRUE(webtest::trust_server_certificate());
  const auto answer = web::http_get(site.url("/headers"), 4096);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->final_url, site.url("/headers"));
}

TEST(WebHttpGet, GivesNothingButForStatus200AndWebUrls) {
  const Site site;
  ASSERT_TRUE(site.ready());
  // 204 and 206 are success codes too, yet only 200 counts. In the last entry the NUL follows a
  // path that would answer, so a URL cut at the NUL would show up in the log as "/plain" and fail
  // the check below.
  const std::string cases[] = {
      site.url("/status/404"),
      site.url("/status/500"),
      site.url("/status/204"),
      site.url("/status/304"),
      site.url("/status/206"),
      "ftp://" + site.host() + "/plain",
      "file:///c:/windows/win.ini",
      "http://",
      "http:///plain",
      "http://127.0.0.1:0/plain",
      site.url("/plain") + std::string(1, '\0') + "x",
  };
  for (const std::string& url : cases) EXPECT_FALSE(web::http_get(url, 4096)) << url;
  // Neither another scheme nor a URL with a NUL in it was asked for at all.
  for (const std::string& request : site.requests())
    EXPECT_THAT(request, testing::StartsWith("/status/"));
}

// Neither the user's Windows logon nor a name and password written into a
// link reach a server.
TEST(WebHttpGet, SendsNoCredentials) {
  const Site site;
  ASSERT_TRUE(site.ready());
  EXPECT_FALSE(web::http_get(site.url("/auth"), 4096));
  // The fetch itself must succeed with the name and password left out. The body echoes the headers
  // sent, so it proves that neither became an Authorization header or appeared elsewhere in them.
  const auto answer = web::http_get("http://user:secret@" + site.host() + "/headers", 4096);
  ASSERT_TRUE(answer);
  EXPECT_THAT(body_text(*answer), testing::Not(testing::HasSubstr("Authorization")));
  EXPECT_THAT(body_text(*answer), testing::Not(testing::HasSubstr("secret")));
  // The matcher compares whole request lines, so credentials carried along in the path or query
  // would fail here too.
  for (const std::string& request : site.requests())
    EXPECT_THAT(request, testing::AnyOf("/auth", "/headers"));
}

TEST(WebHttpGet, FollowsRedirectsToHttpAndHttpsOnly) {
  const Site site;
  const Site secure({}, Site::Scheme::https);
  ASSERT_TRUE(site.ready() && secure.ready());
  ASSERT_TRUE(webtest::trust_server_certificate());
  // The target is encoded so that its own "?" and "&" remain part of the "to" value. In the nested
  // case the inner URL is encoded once more as a whole, and each hop undoes one layer.
  const auto redirect = [](const Site& from, std::string_view code, std::string_view to) {
    return from.url("/redirect/" + std::string(code) + "?to=" + webtest::query_encode(to));
  };
  struct Case {
    std::string url;
    // Empty means http_get must return nothing at all, not the redirect's own answer.
    std::optional<std::string> final_url;
  };
  // A relative target resolves against the redirecting address: "../plain?x=1" seen from
  // /redirect/303 leaves the folder /redirect/ and gives /plain?x=1. The 300 row names a good
  // target and must still not be followed.
  const Case cases[] = {
      {redirect(site, "301", "/plain"), site.url("/plain")},
      {redirect(site, "302", site.url("/plain")), site.url("/plain")},
      {redirect(site, "303", "../plain?x=1"), site.url("/plain?x=1")},
      {redirect(site, "307", "/plain"), site.url("/plain")},
      {redirect(site, "308", "/plain"), site.url("/plain")},
      {redirect(site, "302", redirect(site, "301", "/plain")), site.url("/plain")},
      {redirect(site, "302", secure.url("/plain")), secure.url("/plain")},
      // Another scheme, and a step down from https.
      {redirect(site, "302", "file:///c:/windows/win.ini"), std::nullopt},
      {redirect(site, "301", "ftp://" + site.host() + "/plain"), std::nullopt},
      {redirect(site, "302", "javascript:alert(1)"), std::nullopt},
      {redirect(secure, "302", site.url("/plain")), std::nullopt},
      // A loop ends.
      {redirect(site, "302", "self"), std::nullopt},
      {site.url("/redirect/300?to=%2Fplain"), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto answer = web::http_get(c.url, 4096);
    // Wrapping both sides in optional lets one comparison cover success and refusal, without
    // touching an answer that is not there.
    EXPECT_EQ(answer ? std::optional(answer->final_url) : std::nullopt, c.final_url) << c.url;
    if (answer) {
      EXPECT_EQ(body_text(*answer), "<title>plain</title>") << c.url;
    }
  }
}

TEST(WebHttpGet, CutsTheBodyAtTheLimitAndKeepsAnEmptyOne) {
  const Site site;
  ASSERT_TRUE(site.ready());
  struct Case {
    std::size_t sent;
    std::size_t limit;
  };
  // 100 of 100 sits exactly on the limit and 101 of 100 is the first size to be cut. An empty body
  // must still be an answer, not a failure.
  const Case cases[] = {
      {0, 100},
      {100, 100},
      {101, 100},
      {50000, 16384},
      {web::PAGE_BODY_LIMIT + 1, web::PAGE_BODY_LIMIT},
      {web::ICON_BODY_LIMIT * 2, web::ICON_BODY_LIMIT},
  };
  for (const Case& c : cases) {
    const auto answer = web::http_get(site.url("/big/" + std::to_string(c.sent)), c.limit);
    ASSERT_TRUE(answer) << c.sent;
    EXPECT_EQ(answer->body.size(), std::min(c.sent, c.limit)) << c.sent;
    // The opening "<title>big</title>" is 18 characters long, so the empty body is left out; for
    // the others this shows that the cut takes the end and not the start.
    if (c.sent > 18) {
      EXPECT_EQ(body_text(*answer).substr(0, 18), "<title>big</title>");
    }
  }
}

TEST(WebHttpGet, GivesTheContentTypeAsSentOrEmptyAndDecodesGzip) {
  const Site site;
  ASSERT_TRUE(site.ready());
  const auto plain = web::http_get(site.url("/plain"), 4096);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->content_type, "");
  EXPECT_EQ(body_text(*plain), "<title>plain</title>");

  // Mixed case, the space and the quotes must all come back untouched; reading the charset out of
  // it is left to the caller.
  const std::string type = "Text/HTML; Charset=\"Shift_JIS\"";
  // page() returns a URL that already has a query, so a further parameter can simply be appended.
  const auto zipped = web::http_get(site.page("<title>zip</title>", "utf-8", type) + "&gzip=1", 4096);
  ASSERT_TRUE(zipped);
  EXPECT_EQ(zipped->content_type, type);
  // Wine's WinHTTP has no decoding; the body then comes as it was sent.
  if (decodes_content()) {
    EXPECT_EQ(body_text(*zipped), "<title>zip</title>");
  } else {
    // 1F 8B are the two bytes every gzip stream starts with.
    EXPECT_THAT(body_text(*zipped), testing::StartsWith("\x1F\x8B"));
  }
}

// A server that trickles its body or its headers, or never answers, is given
// up at the deadline; each byte of a trickle comes well within the 10 s a
// phase may wait, and the trickles go on for far longer than the bound.
TEST(WebHttpGet, GivesUpAtTheDeadline) {
  const Site site;
  ASSERT_TRUE(site.ready());
  for (std::string_view path : {"/slow/1000?every=100", "/trickle/1000?every=100", "/silent"}) {
    const auto start = std::chrono::steady_clock::now();
    // The deadline is a point in time, not a duration, so it is counted from the start taken just
    // before. The 30 s bound leaves a slow machine plenty of room beyond the 2 s.
    EXPECT_FALSE(web::http_get(site.url(path), 4096, start + 2s)) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << path;
  }
  // The counterpart: a slow body that ends before its deadline is returned whole.
  const auto soon = web::http_get(site.url("/slow/5?every=50"), 4096,
                                  std::chrono::steady_clock::now() + 20s);
  ASSERT_TRUE(soon);
  EXPECT_EQ(body_text(*soon), "xxxxx");
  // A deadline already past gives nothing, even for a path that answers at once.
  EXPECT_FALSE(web::http_get(site.url("/plain"), 4096, std::chrono::steady_clock::now() - 1ms));
}

// Only references on which Wine's UrlCombineW agrees with Windows'.
TEST(WebUrlCombine, ResolvesLinksAgainstThePage) {
  struct Case {
    std::string_view base;
    std::string_view relative;
    std::string_view expected;
  };
  // Wine gives wrong results past 2,083 characters, where Windows resolves
  // up to its 4096-unit buffer.
  const std::string long_path = "/" + std::string(2000, 'a') + ".png";
  // 17 characters of scheme and host plus a 2,005-character path make 2,022, just under the length
  // at which Wine goes wrong.
  const std::string long_url = "https://a.example" + long_path;
  // The base loses its query and last segment first: "./../d" on /a/b/c starts from /a/b/ and ends
  // at /a/d. A file: reference comes back as it is, since url_combine does not judge schemes;
  // http_get refuses them.
  const Case cases[] = {
      {"https://a.example/x/y.html", long_path, long_url},
      {"https://a.example/x/y.html", "../i.png", "https://a.example/i.png"},
      {"https://a.example/x/y.html", "/i.png", "https://a.example/i.png"},
      {"https://a.example/x/y.html", "//b.example/i.png", "https://b.example/i.png"},
      {"https://a.example/x/y.html?q=1", "i.png", "https://a.example/x/i.png"},
      {"https://a.example", "/favicon.ico", "https://a.example/favicon.ico"},
      {"http://a.example/a/b/c", "./../d", "http://a.example/a/d"},
      {"http://a.example/x", "https://other.example/i.png", "https://other.example/i.png"},
      {"http://a.example/x", "file:///c:/x", "file:///c:/x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(web::url_combine(c.base, c.relative), c.expected) << c.base << " + " << c.relative;
}

// Wine's UrlCombineW gives the base's folder for such a reference, as if it
// had succeeded.
TEST(WebUrlCombine, GivesNothingForAReferenceThatFillsTheBuffer) {
  // The first entry is 4,096 characters on its own, so it already fills the buffer before the host
  // is put in front.
  const std::string references[] = {
      "/" + std::string(4095, 'a'),
      std::string(4105, 'a'),
      "https://b.example/" + std::string(4096, 'a'),
      "?q=" + std::string(10000, 'a'),
  };
  for (const std::string& reference : references) {
    EXPECT_EQ(web::url_combine("https://a.example/x/y.html", reference), std::nullopt)
        << reference.size();
  }
}

TEST(WebUrlCombine, GivesNothingRatherThanCutATextAtANul) {
  using namespace std::string_literals;
  // The s suffix keeps the literal's full length. Without it the text would end at the NUL,
  // "i.png" would resolve normally, and the test would check nothing.
  EXPECT_EQ(web::url_combine("https://a.example/x/", "i.png\0.exe"s), std::nullopt);
  EXPECT_EQ(web::url_combine("https://a.example/\0x/"s, "i.png"), std::nullopt);
}

}  // namespace
