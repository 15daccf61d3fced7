// A page is read on the properties dialog's worker while the user waits for
// its name and icon: reading the largest page the fetch keeps (1 MiB) must
// cost far less than fetching it, and so must a page made of nothing but
// icon links or of markup built to make a parser backtrack.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/web.h"
#include "core/web_page.h"
#include "core/web_url.h"

namespace {

constexpr std::size_t PAGE_BYTES = 1 << 20;
constexpr int LINKS = 30000;

std::string repeat(std::string_view unit, std::size_t total_bytes) {
  std::string s;
  s.reserve(total_bytes + unit.size());
  while (s.size() < total_bytes) s += unit;
  return s;
}

// A head as real sites write it, then body text with the odd reference.
std::string ordinary_page() {
  std::string page =
      "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E &amp; English &mdash; Example</title>"
      "<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\">"
      "<link rel=\"icon\" href=\"/icon.svg\" type=\"image/svg+xml\">"
      "<link rel=\"apple-touch-icon\" href=\"/apple-touch-icon.png\">"
      "<link rel=\"stylesheet\" href=\"/style.css\"></head><body>";
  page += repeat("<p class=\"x\">Lorem ipsum &copy; dolor <a href=\"/a?b=1&amp;c=2\">sit</a> amet.</p>\n",
                 PAGE_BYTES - page.size());
  page.resize(PAGE_BYTES);
  return page;
}

std::string icon_link_page() {
  std::string page = "<html><head><title>Icons</title>";
  for (int i = 0; i < LINKS; ++i) {
    page += "<link rel=\"icon\" sizes=\"" + std::to_string(16 + i % 240) + "x" +
            std::to_string(16 + i % 240) + "\" href=\"/icons/" + std::to_string(i) + ".png\">";
  }
  return page;
}

std::optional<std::string> resolve(std::string_view href) { return "https://site" + std::string(href); }

void report_bytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void web_read_page_1mib(benchmark::State& state) {
  const std::string page = ordinary_page();
  const web::CodePageDecoder unused = [](std::string_view, unsigned) { return std::nullopt; };
  for (auto _ : state) benchmark::DoNotOptimize(web::read_page(page, "text/html", unused));
  report_bytes(state, page.size());
}
BENCHMARK(web_read_page_1mib)->Unit(benchmark::kMillisecond);

// Links read, ordered by size, and the first eight resolved.
void web_icon_links_30000(benchmark::State& state) {
  const std::string page = icon_link_page();
  for (auto _ : state) {
    const auto links = web::icon_links(page);
    const auto hrefs = web::icon_candidate_urls(links);
    benchmark::DoNotOptimize(web::icon_fetch_urls(hrefs, resolve));
  }
  report_bytes(state, page.size());
  state.counters["links"] = LINKS;
}
BENCHMARK(web_icon_links_30000)->Unit(benchmark::kMillisecond);

// 1 MiB of markup at its worst for each scan.
void web_hostile_1mib(benchmark::State& state, std::string_view unit) {
  const std::string page = repeat(unit, PAGE_BYTES);
  for (auto _ : state) {
    benchmark::DoNotOptimize(web::page_title(page));
    benchmark::DoNotOptimize(web::icon_links(page));
    benchmark::DoNotOptimize(web::decode_entities(page));
  }
  report_bytes(state, page.size());
}
BENCHMARK_CAPTURE(web_hostile_1mib, ampersands, "&")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(web_hostile_1mib, unclosed_links, "<link rel=icon href=x ")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(web_hostile_1mib, unclosed_title, "<title>&a")->Unit(benchmark::kMillisecond);

}  // namespace
