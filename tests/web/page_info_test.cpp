/*
 * Runs web::fetch_page_info from page to saved icon against local Sites: one plays the web site
 * and often a second, over https, plays the favicon service. Each test looks at the returned
 * PageInfo, at the order of requests in the Sites' logs and, where an icon was saved, at the
 * images read back from the .ico file. The fixture supplies COM and a temporary folder for the
 * icons, and its fetch() passes that folder on. Because a host's second icon gets another file
 * name, loops that fetch repeatedly and check the icon empty the folder between cases. The last
 * tests call save_page_icon and decode_code_page directly.
 */
#include "app/web/page_info.h"

#include <objbase.h>
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/win/text.h"
#include "tests/app/support.h"
#include "tests/web/web_server.h"

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::StartsWith;
using webtest::Site;

// Every host may be named to the test's own favicon service.
bool any_host(std::string_view) { return true; }

// Gives each test COM on its own thread and an icon folder that is removed afterwards.
class WebPageInfo : public testing::Test {
 protected:
  void SetUp() override {
    // SUCCEEDED also accepts S_FALSE, the answer when COM is already initialised on this thread;
    // that too has to be matched by the CoUninitialize in TearDown.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // Only the path is put together here. TearDown removes its parent, so the whole temporary
    // folder goes, not just "files".
    folder_ = test::fresh_temp_path(L"web") / L"files";
  }
  void TearDown() override {
    // With an error_code, remove_all reports a failure instead of throwing, so a file still in use
    // cannot end the test in an exception.
    std::error_code ignored;
    std::filesystem::remove_all(folder_.parent_path(), ignored);
    CoUninitialize();
  }

  web::PageInfo fetch(const std::string& url, const web::FetchSettings& settings = {}) {
    return web::fetch_page_info(url, folder_, settings);
  }
  static web::FetchSettings asking(const std::string& service_host) {
    web::FetchSettings settings;
    settings.service = {service_host, any_host};
    return settings;
  }
  std::filesystem::path saved(std::string_view name) const { return folder_ / name; }
  // icon_file is UTF-8 text, hence the conversion. With no icon the path is empty, and read_ico
  // then finds no file and returns no images, so callers can compare without a check of their own.
  static std::filesystem::path path_of(const web::PageInfo& info) {
    return info.icon_file ? std::filesystem::path(win::to_utf16(*info.icon_file))
                          : std::filesystem::path();
  }

  std::filesystem::path folder_;
};

// The requests after the page's own.
std::vector<std::string> after_page(const Site& site) {
  auto requests = site.requests();
  // Erasing from an empty vector is undefined, and the log is empty when not even the page was
  // requested.
  if (!requests.empty()) requests.erase(requests.begin());
  return requests;
}

TEST_F(WebPageInfo, ReadsTheTitleInTheCharsetThePageDeclares) {
  const Site site;
  ASSERT_TRUE(site.ready());
  // Wine has no ISO-2022-JP; the page is then read as UTF-8, its escapes
  // being control characters.
  const bool has_iso_2022_jp = IsValidCodePage(web::CODE_PAGE_ISO_2022_JP);
  // The codec the server encodes with and the charset the page declares are separate fields, so a
  // row can make them disagree.
  struct Case {
    std::string_view codec;
    std::string_view content_type;
    std::string_view html;
    std::string_view title;
  };
  // In the row with a byte order mark the mark wins over the declared shift_jis. ISO-8859-1 is not
  // honoured: the é goes out as the single byte E9, which is not valid UTF-8, and comes back as
  // U+FFFD. The EUC row also shows a quoted charset, trimmed spaces and a decoded &amp;. Where
  // ISO-2022-JP is lacking, each escape byte turns into U+FFFD and the rest is read as plain
  // ASCII.
  const Case cases[] = {
      {"shift_jis", "text/html; charset=Shift_JIS", "<title>日本語のページ</title>", "日本語のページ"},
      {"cp932", "text/html", "<meta charset=\"windows-31j\"><title>①髙島屋</title>", "①髙島屋"},
      {"euc_jp", "text/html; charset=\"EUC-JP\"", "<title> 日本語 &amp; EUC </title>",
       "日本語 & EUC"},
      {"iso2022_jp", "text/html",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-2022-jp\">"
       "<title>こんにちは</title>",
       has_iso_2022_jp ? "こんにちは" : "\uFFFD$B$3$s$K$A$O\uFFFD(B"},
      {"utf-8", "text/html; charset=shift_jis", "\uFEFF<title>ＵＴＦ８です</title>", "ＵＴＦ８です"},
      {"utf-8", "text/html", "<title>無印</title>", "無印"},
      {"latin-1", "text/html; charset=iso-8859-1", "<title>café</title>", "caf\uFFFD"},
  };
  for (const Case& c : cases) {
    const auto info = fetch(site.page(c.html, c.codec, c.content_type));
    EXPECT_EQ(info.title, c.title) << c.codec;
    EXPECT_TRUE(info.page_loaded) << c.codec;
    EXPECT_EQ(info.icon_file, std::nullopt) << c.codec;
  }
}

TEST_F(WebPageInfo, TriesIconsLargestFirstEachUrlOnceAndNeverSvgOrData) {
  const Site site;
  ASSERT_TRUE(site.ready());
  // The first link is dropped for its type although its path is no .svg, the second for its
  // ending, whatever its case and despite the query. The precomposed link is relative, but against
  // /html it resolves to the same address as the touch icon before it, so the two cost one
  // request; the shortcut icon repeats the 32x32 one in the same way.
  const auto info = fetch(site.page(
      R"(<link rel="icon" type="image/svg+xml" href="/png/64">)"
      R"(<link rel=icon href="/png/64.SVG?x=1">)"
      R"(<link rel=icon sizes=64x64 href="data:image/png;base64,AAAA">)"
      R"(<link rel=icon sizes=32x32 href="/status/404/32.png">)"
      R"(<link rel="apple-touch-icon" href="/status/404/touch.png">)"
      R"(<link rel="apple-touch-icon-precomposed" href="status/404/touch.png">)"
      R"(<link rel="shortcut icon" href="/status/404/32.png">)"
      "<title>順番</title>"));
  // A touch icon without sizes ranks above the 32x32 link. The site's default
  // /apple-touch-icon.png follows the declared one, and /favicon.ico comes last.
  EXPECT_THAT(after_page(site), ElementsAre("/status/404/touch.png", "/apple-touch-icon.png",
                                            "/status/404/32.png", "/favicon.ico"));
  EXPECT_EQ(info, (web::PageInfo{"順番", std::nullopt, true}));
}

// Links are resolved against the page's address as a browser would; what is
// no web address, or holds a NUL, is never fetched.
TEST_F(WebPageInfo, ResolvesEveryKindOfIconLinkAgainstThePage) {
  const Site site;
  const Site other;
  ASSERT_TRUE(site.ready() && other.ready());
  const std::string elsewhere = "127.0.0.1:" + other.port();
  // The sizes fall from 100 to 93 so that the order of requests is fixed by size. The unusable
  // links are the largest, so they would be fetched first if they were not dropped.
  fetch(site.page(
      R"(<link rel=icon sizes=100x100 href="javascript:void">)"
      R"(<link rel=icon sizes=99x99 href="file:///c:/windows/win.ini">)"
      R"(<link rel=icon sizes=98x98 href="/status/404/a&#0;b.png">)"
      R"(<link rel="mask-icon" sizes=97x97 href="/status/404/mask.png">)"
      R"(<link rel=icon sizes=96x96 href="//)" + elsewhere + R"(/status/404/scheme-relative.png">)"
      R"(<LINK REL='Shortcut Icon' SIZES='95X95' HREF=' /status/404/q.png?a=1&amp;b=2 '/>)"
      R"(<link rel=icon sizes=94x94 href="http://)" + elsewhere + R"(/status/404/absolute.png">)"
      R"(<link rel = icon sizes = 93x93 href = status/404/relative.png>)"));
  // The default touch icon comes ahead of the 95x95 link. Each Site logs only its own requests, so
  // the order between the two sites is not checked here.
  EXPECT_THAT(after_page(site),
              ElementsAre("/apple-touch-icon.png", "/status/404/q.png?a=1&b=2",
                          "/status/404/relative.png", "/favicon.ico"));
  EXPECT_THAT(other.requests(),
              ElementsAre("/status/404/scheme-relative.png", "/status/404/absolute.png"));
}

// A tab or a line break inside an href is the system's to resolve; only a
// reference too long to resolve into the buffer is dropped, where Wine would
// resolve it to the page's own folder (here /sub/) when it is the first
// link resolved.
TEST_F(WebPageInfo, LinksAreFetchedAsTheSystemResolvesThemUnlessTooLong) {
  // 999x999 puts the overlong link first in line, the position in which a wrong result would show.
  const std::string links = "<link rel=icon sizes=999x999 href=\"" + std::string(4105, 'a') +
                            "\"><link rel=icon sizes=98x98 href=\"/status/404/t&#9;ab.png\">"
                            "<link rel=icon sizes=97x97 href=\"/status/404/l&#10;f.png\">"
                            "<link rel=icon sizes=96x96 href=\"/status/404/n&#x85;el.png\">";
  // The page sits at /sub/page so that its folder differs from the root: a link wrongly resolved
  // to the folder would appear in the log as /sub/.
  const Site site({{"/sub/page", "html?body=" + webtest::query_encode(links)}});
  ASSERT_TRUE(site.ready());
  fetch(site.url("/sub/page"));
  // Only the start of each path is compared, because how the control character ends up in the
  // request is the system's choice.
  EXPECT_THAT(after_page(site),
              ElementsAre("/apple-touch-icon.png", StartsWith("/status/404/t"),
                          StartsWith("/status/404/l"), StartsWith("/status/404/n"),
                          "/favicon.ico"));
}

TEST_F(WebPageInfo, TakesTheFirstIconThatDecodesWhateverItsSize) {
  // This address answers with status 200 but with text, so the fetch works and the decoding fails;
  // the search has to go on after either kind of failure.
  const Site site({{"/apple-touch-icon.png", "bytes?text=not%20a%20picture"}});
  ASSERT_TRUE(site.ready());
  const auto info = fetch(site.page(
      R"(<link rel=icon sizes=192x192 href="/status/404/192.png">)"
      R"(<link rel=icon sizes=48x48 href="/png/48?color=ff0000">)"
      R"(<link rel=icon sizes=32x32 href="/png/32">)"));
  // /png/32 is missing from the log: the search stops at the first picture that decodes.
  EXPECT_THAT(after_page(site),
              ElementsAre("/status/404/192.png", "/apple-touch-icon.png", "/png/48?color=ff0000"));
  EXPECT_EQ(path_of(info), saved("127.0.0.1.ico"));
  // The saved file holds the standard sides up to the picture's own: 48 pixels give 16, 32 and 48,
  // and nothing is enlarged to 64.
  EXPECT_THAT(webtest::read_ico(path_of(info)),
              ElementsAre(webtest::IcoImage{16, 0xFF0000, 255}, webtest::IcoImage{32, 0xFF0000, 255},
                          webtest::IcoImage{48, 0xFF0000, 255}));
  // No title: the host stands in.
  EXPECT_EQ(info.title, "127.0.0.1");
  EXPECT_TRUE(info.page_loaded);
}

TEST_F(WebPageInfo, AsksTheServiceWhenThePageOffersNoIconOf64Pixels) {
  struct Case {
    std::string_view name;
    std::string_view page_icon;  // the page's /favicon.ico, none when empty
    std::string_view service_answer;
    std::vector<std::uint32_t> sides;  // of the saved icon, empty for none
    // Colour of the last image in the saved file, which tells whether the page's picture or the
    // service's was kept.
    std::uint32_t colour;
    bool service_asked;
  };
  // The service is asked when the largest side found is below 64, and its picture wins only if
  // strictly larger. For "ico/16,48" the largest is 48, so the service is asked; its 32 is
  // smaller, so the page's icon stays and its 48-pixel image gives the colour 00FF00.
  const Case cases[] = {
      {"a larger icon replaces the page's", "png/32?color=ff0000", "png/64?color=0000ff",
       {16, 32, 48, 64}, 0x0000FF, true},
      {"a smaller one does not", "png/32?color=ff0000", "png/16?color=0000ff", {16, 32},
       0xFF0000, true},
      {"nor one of the same size", "png/32?color=ff0000", "png/32?color=0000ff", {16, 32},
       0xFF0000, true},
      {"64 pixels are enough", "png/64?color=ff0000", "png/128?color=0000ff", {16, 32, 48, 64},
       0xFF0000, false},
      {"an icon file counts by its largest image", "ico/16,48?color=ff0000,00ff00",
       "png/32?color=0000ff", {16, 32, 48}, 0x00FF00, true},
      {"an icon file of 64 pixels is enough", "ico/16,64,32", "png/128?color=0000ff",
       {16, 32, 48, 64}, 0x3366CC, false},
      {"a page without an icon takes the service's", "", "png/16?color=0000ff", {16}, 0x0000FF,
       true},
      {"a service that fails gives none", "", "status/404", {}, 0, true},
      {"as does one that answers no picture", "", "bytes?text=nothing", {}, 0, true},
  };
  for (const Case& c : cases) {
    // Without a mapping the site has no icon to offer, which is the case of a page without one.
    const Site site = c.page_icon.empty() ? Site() : Site({{"/favicon.ico", c.page_icon}});
    const Site service({{"/s2/favicons", c.service_answer}}, Site::Scheme::https);
    ASSERT_TRUE(site.ready() && service.ready());
    std::filesystem::remove_all(folder_);
    const auto info = fetch(site.page("<title>service</title>"), asking(service.host()));
    EXPECT_EQ(info.title, "service") << c.name;
    if (c.sides.empty()) {
      EXPECT_EQ(info.icon_file, std::nullopt) << c.name;
    } else {
      EXPECT_EQ(path_of(info), saved("127.0.0.1.ico")) << c.name;
      const auto images = webtest::read_ico(path_of(info));
      EXPECT_EQ(webtest::ico_sides(path_of(info)), c.sides) << c.name;
      // back() on an empty vector is undefined; a file that could not be read has already failed
      // the comparison of sides.
      if (!images.empty()) {
        EXPECT_EQ(images.back().centre_rgb, c.colour) << c.name;
      }
    }
    // The query names the host alone, although the page's address also has a port.
    const std::vector<std::string> asked = {"/s2/favicons?domain=127.0.0.1&sz=64"};
    EXPECT_EQ(service.requests(), c.service_asked ? asked : std::vector<std::string>{}) << c.name;
  }
}

TEST_F(WebPageInfo, TheServiceHearsOfNoHostOfTheUsersOwnNetwork) {
  const Site site;
  // The service stands ready with a 64-pixel icon, so an empty result can only come from its not
  // being asked.
  const Site service({{"/s2/favicons", "png/64"}}, Site::Scheme::https);
  ASSERT_TRUE(site.ready() && service.ready());
  web::FetchSettings settings;
  const std::string service_host = service.host();
  // Only the host is set; the filter stays as FetchSettings provides it, unlike in asking(). The
  // page offers no icon, which would otherwise be the reason to ask.
  settings.service.host = service_host;
  const auto info = fetch(site.page("<title>private</title>"), settings);
  EXPECT_EQ(info, (web::PageInfo{"private", std::nullopt, true}));
  EXPECT_THAT(service.requests(), IsEmpty());
}

TEST_F(WebPageInfo, APageThatDoesNotAnswerStillHasItsSitesIcon) {
  const Site site({{"/favicon.ico", "png/16"}});
  ASSERT_TRUE(site.ready());
  const auto info = fetch(site.url("/status/404/page"));
  // The icon was found, so the host stands in for the title, while page_loaded stays false.
  EXPECT_EQ(info, (web::PageInfo{"127.0.0.1", win::to_utf8(saved("127.0.0.1.ico").native()), false}));
  EXPECT_THAT(after_page(site), ElementsAre("/apple-touch-icon.png", "/favicon.ico"));

  const Site bare;
  ASSERT_TRUE(bare.ready());
  // With neither page nor icon the result is a default PageInfo: the host is not used as a title
  // then.
  EXPECT_EQ(fetch(bare.url("/status/404/page")), web::PageInfo{});
  EXPECT_EQ(fetch("mailto:someone@example.com"), web::PageInfo{});
}

TEST_F(WebPageInfo, AfterARedirectLinksAndHostAreThoseOfTheNewAddress) {
  const std::string page = "html?body=" + webtest::query_encode("<link rel=icon href=icon.png>");
  const Site site({{"/sub/page", page}, {"/sub/icon.png", "png/32"}});
  ASSERT_TRUE(site.ready());
  const std::string moved_to = "http://localhost:" + site.port() + "/sub/page";
  const auto info = fetch(site.url("/redirect/302?to=" + webtest::query_encode(moved_to)));
  EXPECT_EQ(info, (web::PageInfo{"localhost", win::to_utf8(saved("localhost.ico").native()), true}));
  // The request dropped by after_page is the redirect itself. icon.png resolves to /sub/icon.png,
  // the folder of the new address; from /redirect/302 it would have been /redirect/icon.png.
  EXPECT_THAT(after_page(site), ElementsAre("/sub/page", "/apple-touch-icon.png", "/sub/icon.png"));

  // A page that moves to another scheme did not answer; the icon chain runs
  // against the address as typed.
  const Site other;
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(fetch(other.url("/redirect/302?to=file%3A%2F%2F%2Fc%3A%2Fwindows%2Fwin.ini")),
            web::PageInfo{});
  EXPECT_THAT(after_page(other), ElementsAre("/apple-touch-icon.png", "/favicon.ico"));
}

TEST_F(WebPageInfo, APageOf30000IconLinksCostsEightFetchesTheFaviconAndTheService) {
  const Site site({{"/favicon.ico", "png/16?color=00ff00"}});
  const Site service({{"/s2/favicons", "png/32?color=0000ff"}}, Site::Scheme::https);
  ASSERT_TRUE(site.ready() && service.ready());
  const auto info = fetch(site.url("/links/30000"), asking(service.host()));
  std::vector<std::string> expected = {"/apple-touch-icon.png"};
  // Seven links and the default touch icon make the eight fetches. /favicon.ico is not counted
  // among them, so it is still tried after the limit is reached.
  for (int i = 0; i < 7; ++i) expected.push_back("/status/404/" + std::to_string(i) + ".png");
  expected.push_back("/favicon.ico");
  EXPECT_THAT(after_page(site), ElementsAreArray(expected));
  EXPECT_THAT(service.requests(), ElementsAre("/s2/favicons?domain=127.0.0.1&sz=64"));
  EXPECT_EQ(info.title, "links");
  const auto images = webtest::read_ico(path_of(info));
  ASSERT_EQ(images.size(), 2u);
  // The site's 16-pixel green favicon did decode, but the service's 32-pixel blue one is larger
  // and replaces it.
  EXPECT_EQ(images.back(), (webtest::IcoImage{32, 0x0000FF, 255}));
}

// A body past its limit is cut, not refused: a long page still gives the
// title at its start, while a cut picture no longer decodes.
TEST_F(WebPageInfo, BodiesPastTheirLimitAreCut) {
  // Noise hardly compresses, so the picture's dimensions decide the size of the file: the
  // 300-pixel one must fit the icon limit and the 400-pixel one must exceed it.
  const Site site({{"/favicon.ico", "png/16"},
                   {"/large.png", "png/300x300?noise=1"},
                   {"/too-large.png", "png/400x400?noise=1"}});
  ASSERT_TRUE(site.ready());
  const auto long_page = fetch(site.url("/big/" + std::to_string(2 * web::PAGE_BODY_LIMIT)));
  EXPECT_EQ(long_page.title, "big");
  EXPECT_TRUE(long_page.page_loaded);

  struct Case {
    std::string_view link;
    std::vector<std::uint32_t> sides;
  };
  const Case cases[] = {
      {"/large.png", {16, 32, 48, 64, 128, 256}},
      {"/too-large.png", {16}},  // the site's /favicon.ico instead
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder_);
    const auto info = fetch(site.page("<link rel=icon href=" + std::string(c.link) + ">"));
    EXPECT_EQ(webtest::ico_sides(path_of(info)), c.sides) << c.link;
  }
}

// Each of these icons trickles in well within WinHTTP's 10 s per phase, so
// only the deadline of the whole call ends the wait.
TEST_F(WebPageInfo, TheWholeFetchEndsAtItsDeadline) {
  const Site site({{"/apple-touch-icon.png", "slow/1000?every=100"}});
  const Site service({{"/s2/favicons", "png/64"}}, Site::Scheme::https);
  ASSERT_TRUE(site.ready() && service.ready());
  std::string links;
  // The number in each query makes the addresses differ; otherwise the repeats would be skipped
  // and only one link tried.
  for (int i = 0; i < 8; ++i)
    links += "<link rel=icon href=\"/slow/1000?every=100&amp;n=" + std::to_string(i) + "\">";
  auto settings = asking(service.host());
  settings.time_limit = 2s;
  const auto info = fetch(site.page(links + "<title>slow</title>"), settings);
  // The page arrived before the time ran out, so its title is kept even though the search for an
  // icon was given up.
  EXPECT_EQ(info, (web::PageInfo{"slow", std::nullopt, true}));
  EXPECT_THAT(service.requests(), IsEmpty());

  // A page that trickles leaves no time for anything after it.
  const Site slow_page;
  ASSERT_TRUE(slow_page.ready());
  EXPECT_EQ(fetch(slow_page.url("/slow/1000?every=100"), settings), web::PageInfo{});
  // Not even the default icons are asked for, because one time limit covers the page and
  // everything after it.
  EXPECT_THAT(slow_page.requests(), ElementsAre("/slow/1000?every=100"));
}

// A server that sends its status line and headers a byte at a time holds
// each phase within WinHTTP's time-outs; the deadline still ends the page,
// an icon and the service's answer alike, long before the trickle would.
TEST_F(WebPageInfo, EveryRequestEndsAtTheDeadlineWhileHeadersTrickle) {
  // Written without a leading slash, the form a mapping takes for its route; where it serves as
  // the page's own path, the slash is added.
  constexpr std::string_view TRICKLE = "trickle/1000?every=100";
  struct Case {
    std::string_view name;
    bool page_trickles;
    std::string_view trickling_icon;  // none when empty
    bool service_trickles;
    web::PageInfo expected;
    std::vector<std::string> service_requests;
  };
  const std::vector<std::string> asked = {"/s2/favicons?domain=127.0.0.1&sz=64"};
  // The service is asked only in the last row. In the other two the page or the icon has already
  // used up the time, so its log must be empty.
  const Case cases[] = {
      {"the page", true, "", false, {}, {}},
      {"an icon", false, "/apple-touch-icon.png", false, {"slow", std::nullopt, true}, {}},
      {"the service", false, "", true, {"slow", std::nullopt, true}, asked},
  };
  for (const Case& c : cases) {
    const Site site = c.trickling_icon.empty() ? Site() : Site({{c.trickling_icon, TRICKLE}});
    const Site service({{"/s2/favicons", c.service_trickles ? TRICKLE : "png/64"}},
                       Site::Scheme::https);
    ASSERT_TRUE(site.ready() && service.ready());
    auto settings = asking(service.host());
    settings.time_limit = 2s;
    const std::string page =
        c.page_trickles ? site.url("/" + std::string(TRICKLE)) : site.page("<title>slow</title>");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch(page, settings), c.expected) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << c.name;
    if (c.page_trickles) {
      EXPECT_THAT(site.requests(), ElementsAre("/" + std::string(TRICKLE))) << c.name;
    }
    EXPECT_EQ(service.requests(), c.service_requests) << c.name;
  }
}

TEST_F(WebPageInfo, IconsAreSavedUnderTheirHostNeverUnderADeviceName) {
  // An icon header that announces no images. It is enough here, since the bytes are only compared
  // with what lands in the file and are not decoded.
  const std::vector<std::uint8_t> ico = {0, 0, 1, 0, 0, 0};
  // This folder does not exist yet, so the first save has to create it.
  const std::filesystem::path nested = folder_ / L"new";
  struct Case {
    std::string_view name;
    std::wstring_view file;
  };
  const Case cases[] = {
      {"127.0.0.1", L"127.0.0.1.ico"},
      {"127.0.0.1", L"127.0.0.1_2.ico"},
      {"nul", L"nul_.ico"},
      {"CON.example.com", L"CON_.example.com.ico"},
      {"com1", L"com1_.ico"},
      {"[::1]", L"___1_.ico"},
      {"web", L"web.ico"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(web::save_page_icon(nested, c.name, ico), nested / c.file) << c.name;
    EXPECT_EQ(webtest::read_file(nested / c.file), std::string(ico.begin(), ico.end())) << c.name;
  }

  // A folder that cannot be made drops the icon, not the title.
  const Site site({{"/favicon.ico", "png/16"}});
  ASSERT_TRUE(site.ready());
  // web.ico is a file by now, so no folder can be created beneath it.
  const std::filesystem::path blocked = nested / L"web.ico" / L"files";
  EXPECT_EQ(web::fetch_page_info(site.page("<title>t</title>"), blocked),
            (web::PageInfo{"t", std::nullopt, true}));
}

TEST(WebDecodeCodePage, ReadsJapaneseCodePagesAndGivesNothingForOneItLacks) {
  // In Shift_JIS the second byte of a character may be an ASCII one: 本 is 96 7B, and 7B is the "{"
  // at the end.
  EXPECT_EQ(web::decode_code_page("\x93\xfa\x96{", web::CODE_PAGE_SHIFT_JIS), "日本");
  EXPECT_EQ(web::decode_code_page("\xc6\xfc\xcb\xdc", web::CODE_PAGE_EUC_JP), "日本");
  const auto iso = web::decode_code_page("\x1b$BF|K\\\x1b(B", web::CODE_PAGE_ISO_2022_JP);
  if (IsValidCodePage(web::CODE_PAGE_ISO_2022_JP))
    EXPECT_EQ(iso, "日本");
  else
    EXPECT_EQ(iso, std::nullopt);
  // An unknown code page gives nullopt, not an empty string, so a caller can tell it from an empty
  // text.
  EXPECT_EQ(web::decode_code_page("x", 12345), std::nullopt);
}

}  // namespace
