/*
 * Checks the rules for addresses: which typed text becomes a web URL, what its host is, which icon
 * URLs are fetched and in what order, which hosts a favicon service may be told of, and what file
 * name a host turns into. Icon candidates go through two steps, first sorted and stripped of
 * duplicates as hrefs, then resolved, filtered and limited as URLs. A fake resolver takes the
 * place of the system's, so the tests need no network.
 */
#include "core/web_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/web_host.h"

namespace {

using namespace std::string_literals;
using web::IconCandidate;

// Shared by the tests that turn one text into one text; nullopt means refused or absent, which is
// not the same as an empty string.
struct UrlCase {
  std::string text;
  std::optional<std::string> expected;
};

TEST(WebNormalizeUrl, KeepsWebUrlsAddsHttpsToHostsAndRefusesTheRest) {
  // The hard part is telling a port from a scheme. In these cases letters alone before a colon
  // read as a scheme unless a number follows: "localhost:8080" gets https, "abc:" and "mailto:"
  // are refused, and "a1:b" passes as a host. Accepted text is trimmed at the ends but keeps its
  // letter case.
  const UrlCase cases[] = {
      {"", std::nullopt},
      {" \t\u3000", std::nullopt},
      {"example.com", "https://example.com"},
      {"  example.com/path?q=1 \n", "https://example.com/path?q=1"},
      {"localhost:8080", "https://localhost:8080"},
      {":8080", "https://:8080"},
      {"a1:b", "https://a1:b"},
      {"HTTP://Example.COM/", "HTTP://Example.COM/"},
      {"https://example.com", "https://example.com"},
      {"mailto:someone@example.com", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"c:\\Windows", std::nullopt},
      {"user:password@example.com", std::nullopt},
      {"abc:", std::nullopt},
      {"ftp://example.com/", std::nullopt},
      {"file:///c:/x", std::nullopt},
      {"example.com/a b", std::nullopt},
      {"https://exa\u3000mple.com", std::nullopt},
      // A control character is no part of an address; a NUL would cut the
      // URL short on its way to Windows.
      {"https://a.example\0.evil.com"s, std::nullopt},
      {"example.com\x01", std::nullopt},
      {"example.com\x7F", std::nullopt},
  };
  for (const UrlCase& c : cases) EXPECT_EQ(web::normalize_url(c.text), c.expected) << c.text;
}

TEST(WebUrlHost, IsTheAuthorityWithoutCredentialsAndPortLowerCased) {
  // Credentials end at the last "@", so "a@b@c" has the host "c". Colons inside brackets belong to
  // an IPv6 address and do not start a port. The authority ends at "/", "?" or "#", whichever
  // comes first, so the slash in "h?q=/" plays no part.
  const UrlCase cases[] = {
      {"https://Example.COM/x", "example.com"},
      {"https://user:pw@Host:80/", "host"},
      {"https://a@b@c/", "c"},
      {"https://[2001:DB8::1]:8080/", "[2001:db8::1]"},
      {"https://[fe80::1", "[fe80::1"},
      {"example.com/x", "example.com"},
      {"https://h?q=/", "h"},
      {"https://h#/f", "h"},
      {"https:///x", std::nullopt},
      {"http://:80/", std::nullopt},
      {"", std::nullopt},
  };
  for (const UrlCase& c : cases) EXPECT_EQ(web::url_host(c.text), c.expected) << c.text;
}

TEST(WebUrlHost, WithoutWwwDropsOnlyALeadingWwwLabel) {
  const UrlCase cases[] = {
      {"https://WWW.Example.com/", "example.com"},
      {"https://www2.example.com", "www2.example.com"},
      {"https://example.www.com", "example.www.com"},
      {"https://www./", ""},
      {"https:///", std::nullopt},
  };
  for (const UrlCase& c : cases) EXPECT_EQ(web::host_without_www(c.text), c.expected) << c.text;
}

TEST(WebUrl, WebUrlsAreHttpAndHttpsInAnyCase) {
  EXPECT_TRUE(web::is_web_url("http://a"));
  EXPECT_TRUE(web::is_web_url("HTTPS://a"));
  for (std::string_view other : {"ftp://a", "file:///c:/a", "javascript:x", "data:image/png,",
                                 "https:/a", "httpx://a", "//a", ""})
    EXPECT_FALSE(web::is_web_url(other)) << other;
}

// --- icon candidates --------------------------------------------------------

TEST(WebIconCandidates, AreOrderedBySizeWithTheFallbackAmongThem) {
  struct Case {
    std::string_view name;
    std::vector<IconCandidate> page;
    std::vector<std::string> expected;
  };
  // The fallback "/apple-touch-icon.png" takes part in the sort: it comes before a 64 pixel icon
  // and after one of 192. SVG icons and data: URLs are left out, the latter in any letter case. An
  // href listed twice appears once, and equal sizes keep the page's order, so the sort must be
  // stable.
  const Case cases[] = {
      {"no links", {}, {"/apple-touch-icon.png"}},
      {"svg, 32 and a touch icon",
       {{"/i.svg", 16, true}, {"/32.png", 32, false}, {"/touch.png", 180, false}},
       {"/touch.png", "/apple-touch-icon.png", "/32.png"}},
      {"larger and smaller than the fallback",
       {{"/16.ico", 16, false}, {"/192.png", 192, false}},
       {"/192.png", "/apple-touch-icon.png", "/16.ico"}},
      {"the same href twice, and the fallback's own href",
       {{"/a.png", 32, false}, {"/apple-touch-icon.png", 180, false}, {"/a.png", 64, false}},
       {"/apple-touch-icon.png", "/a.png"}},
      {"data: URLs",
       {{"data:image/png;base64,AAAA", 64, false}, {"DATA:x", 32, false}, {"/d.png", 8, false}},
       {"/apple-touch-icon.png", "/d.png"}},
      {"equal sizes in document order",
       {{"/b.png", 32, false}, {"/a.png", 32, false}, {"/c.png", 32, false}},
       {"/apple-touch-icon.png", "/b.png", "/a.png", "/c.png"}},
  };
  for (const Case& c : cases) EXPECT_EQ(web::icon_candidate_urls(c.page), c.expected) << c.name;
}

// Resolves as UrlCombineW does for the few forms the cases use, against
// https://site/dir/page.html; an href starting with "!" cannot be resolved.
struct FakeResolver {
  // Mutable because the call operator is const, yet the count has to grow.
  mutable int calls = 0;
  std::optional<std::string> operator()(std::string_view href) const {
    // Counted before any return, so hrefs that cannot be resolved count as well.
    ++calls;
    if (href.starts_with('!')) return std::nullopt;
    // Any colon makes the href absolute, so "javascript:x" comes back unchanged and it is left to
    // the code under test to drop it.
    if (href.find(':') != std::string_view::npos) return std::string(href);
    if (href.starts_with('/')) return "https://site" + std::string(href);
    return "https://site/dir/" + std::string(href);
  }
};

TEST(WebIconFetches, AreTheDistinctWebUrlsOfTheListThenFaviconAtMostEight) {
  struct Case {
    std::string_view name;
    std::vector<std::string> hrefs;
    std::vector<std::string> expected;
  };
  // Duplicates are judged after resolving: "/dir/a.png" and "a.png" are one URL. The limit of
  // eight is for links that yield a new web URL; the favicon comes on top, so a list can hold
  // nine. If the page already names the favicon, it keeps its earlier place and is not added
  // again.
  const Case cases[] = {
      {"only the fallback", {"/apple-touch-icon.png"},
       {"https://site/apple-touch-icon.png", "https://site/favicon.ico"}},
      {"two hrefs of one URL", {"/dir/a.png", "a.png"},
       {"https://site/dir/a.png", "https://site/favicon.ico"}},
      {"the page's own favicon first", {"/favicon.ico", "/b.png"},
       {"https://site/favicon.ico", "https://site/b.png"}},
      {"other schemes and unresolvable hrefs",
       {"ftp://site/i.png", "file:///c:/i.ico", "javascript:x", "!bad", "HTTP://Other/i.png"},
       {"HTTP://Other/i.png", "https://site/favicon.ico"}},
      {"eight links still leave the favicon its place",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
       {"https://site/dir/1", "https://site/dir/2", "https://site/dir/3", "https://site/dir/4",
        "https://site/dir/5", "https://site/dir/6", "https://site/dir/7", "https://site/dir/8",
        "https://site/favicon.ico"}},
      {"dropped links take no place",
       {"!1", "!2", "!3", "!4", "!5", "!6", "!7", "!8", "9", "/favicon.ico"},
       {"https://site/dir/9", "https://site/favicon.ico"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(web::icon_fetch_urls(c.hrefs, FakeResolver{}), c.expected) << c.name;
  }
}

TEST(WebIconFetches, AThousandLinksCostEightLinkFetchesAndTheFavicon) {
  std::vector<std::string> hrefs;
  for (int i = 0; i < 1000; ++i) hrefs.push_back("/dead/" + std::to_string(i) + ".png");
  FakeResolver resolver;
  // The lambda refers to the one resolver; passing the object itself could leave the count in a
  // copy.
  const auto urls = web::icon_fetch_urls(
      hrefs, [&resolver](std::string_view href) { return resolver(href); });
  ASSERT_EQ(urls.size(), web::MAX_ICON_FETCHES + 1);
  EXPECT_EQ(urls.front(), "https://site/dead/0.png");
  EXPECT_EQ(urls[web::MAX_ICON_FETCHES - 1], "https://site/dead/7.png");
  EXPECT_EQ(urls.back(), "https://site/favicon.ico");
  // Eight links and the favicon. Resolving must stop once the limit is reached, not run through
  // the thousand and cut the list afterwards.
  EXPECT_EQ(resolver.calls, 9);
}

// --- the favicon service ----------------------------------------------------

TEST(WebFaviconService, AsksTheBuildsServiceForAPublicHostAsGiven) {
  const std::string service = "https://" + std::string(web::FAVICON_SERVICE_HOST) + "/s2/favicons?domain=";
  EXPECT_EQ(web::favicon_service_url("www.example.com"), service + "www.example.com&sz=64");
  EXPECT_EQ(web::favicon_service_url("[2606:4700::1111]"), service + "[2606:4700::1111]&sz=64");
  // A name without a dot can exist only in a local network, so no request is built and the service
  // does not learn of it.
  EXPECT_EQ(web::favicon_service_url("intranet"), std::nullopt);
  EXPECT_EQ(web::favicon_service_url("evil.example&sz=1#"), std::nullopt);
}

TEST(WebFaviconService, CanBeAnotherHostWithItsOwnRuleOfWhatItHears) {
  // The function in the service replaces the rule for public hosts, which is why "intranet" passes
  // here and is refused above.
  const web::FaviconService own{"localhost:8443", [](std::string_view) { return true; }};
  EXPECT_EQ(web::favicon_service_url("intranet", own),
            "https://localhost:8443/s2/favicons?domain=intranet&sz=64");
  // A host that would carry a path or a second authority into the request.
  for (std::string_view bad : {"", "evil.example/x", "user@evil.example", "evil.example?q"}) {
    // The rule accepts everything, so a refusal can come only from the check of the service's own
    // host.
    const web::FaviconService service{bad, [](std::string_view) { return true; }};
    EXPECT_EQ(web::favicon_service_url("example.com", service), std::nullopt) << bad;
  }
}

TEST(WebFaviconService, HearsOnlyOfPlainPublicHosts) {
  struct Case {
    std::string host;
    bool is_public;
  };
  // 63 characters is the longest label DNS allows; the table also tries 64.
  const std::string label63(63, 'a');
  const Case cases[] = {
      {"example.com", true},
      {"www.example.co.jp", true},
      {"EXAMPLE.COM", true},
      {"example.com.", true},
      {"xn--wgv71a119e.jp", true},
      {"a-b.example.org", true},
      {label63 + ".com", true},
      {"8.8.8.8", true},
      {"93.184.216.34", true},
      {"172.32.0.1", true},
      {"[2606:4700:4700::1111]", true},
      {"[2001:4860:4860:0:0:0:0:8888]", true},
      {"[::ffff:8.8.8.8]", true},
      {"[2002:808:808::1]", true},  // 6to4 for 8.8.8.8
      // Names that exist only in some local network.
      {"localhost", false},
      {"LOCALHOST.", false},
      {"app.localhost", false},
      {"intranet", false},
      {"printer.local", false},
      {"nas.lan", false},
      {"wiki.corp", false},
      {"git.internal", false},
      {"router.home.arpa", false},
      {"1.0.0.127.in-addr.arpa", false},
      {"site.test", false},
      // Addresses of the machine itself and of private networks.
      {"127.0.0.1", false},
      {"10.1.2.3", false},
      {"172.16.0.1", false},
      {"172.31.255.255", false},
      {"192.168.0.1", false},
      {"169.254.1.1", false},
      {"100.64.0.1", false},
      {"0.0.0.0", false},
      {"224.0.0.1", false},
      {"255.255.255.255", false},
      // Numbers some resolvers read as loopback.
      {"127.1", false},
      {"0x7f.0.0.1", false},
      {"0177.0.0.1", false},
      {"2130706433", false},
      {"0x7f000001", false},
      {"1.2.3.256", false},
      {"1.2.3.4.5", false},
      {"example.123", false},
      {"[::1]", false},
      {"[::]", false},
      {"[fe80::1]", false},
      {"[fd12:3456::1]", false},
      {"[::ffff:127.0.0.1]", false},
      {"[::ffff:192.168.0.1]", false},
      {"[2002:c0a8:101::1]", false},  // 6to4 for 192.168.1.1
      {"[2001:db8::1]", false},
      {"[fe80::1%25eth0]", false},
      {"[2606:4700::1", false},
      {"[1:2:3:4:5:6:7:8:9]", false},
      {"[1::2::3]", false},
      {"[12345::1]", false},
      {"2606:4700::1111", false},
      // Anything that could change the request the host is put into.
      {"", false},
      {"example.com:443", false},
      {"evil.example&sz=1", false},
      {"evil.example/x", false},
      {"evil.example?x", false},
      {"evil.example#x", false},
      {"a b.example", false},
      {"a%20b.example", false},
      {"ex_ample.com", false},
      {"example.com\0.evil"s, false},
      {"\xE6\x97\xA5\xE6\x9C\xAC.jp", false},
      {"-a.example", false},
      {"a-.example", false},
      {"a..example", false},
      {".example", false},
      {".", false},
      {label63 + "a.com", false},
      {std::string(250, 'a') + ".com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(web::is_public_host(c.host), c.is_public) << c.host;
}

// --- icon file names --------------------------------------------------------

TEST(WebIconFileStem, KeepsOnlyLettersNumeralsDashesAndDots) {
  struct Case {
    std::string_view name;
    std::string_view stem;
  };
  // Each character that is not kept becomes one "_", counted by character and not by byte: the six
  // bytes of two kanji give "__". Device names are compared with the part before the first dot, so
  // "CON.example.com" gets its "_" there and "aux-1" needs none. Stems are not unique: "a_b:c" and
  // "a_b_c" give the same one.
  const Case cases[] = {
      {"www.example-1.com", "www.example-1.com"},
      {"[::1]", "___1_"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.jp", "__.jp"},
      {"a_b:c", "a_b_c"},
      {"\xFF", "_"},
      {"web", "web"},
      // Windows would open a device for these, with any extension.
      {"nul", "nul_"},
      {"CON.example.com", "CON_.example.com"},
      {"lpt1", "lpt1_"},
      {"aux-1.example", "aux-1.example"},
  };
  for (const Case& c : cases) EXPECT_EQ(web::icon_file_stem(c.name), c.stem) << c.name;
}

}  // namespace
