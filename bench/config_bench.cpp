// Reading and writing a large configuration (50 tabs of 600 tiles, every
// kind and every style field in use), beside RapidJSON parsing the same text
// into its DOM and writing it pretty, for reference.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <optional>
#include <string>

#include "core/model.h"

namespace {

using model::ItemKind;

model::Item make_item(int tab, int index) {
  static constexpr ItemKind kKinds[] = {
      ItemKind::app,    ItemKind::file,           ItemKind::folder,
      ItemKind::url,    ItemKind::keys,           ItemKind::text,
      ItemKind::system, ItemKind::special_folder, ItemKind::shell_item,
  };
  model::Item item;
  item.row = static_cast<std::uint16_t>(index / 30);
  item.col = static_cast<std::uint16_t>(index % 30);
  item.kind = kKinds[index % std::size(kKinds)];
  item.name = "タイル " + std::to_string(tab) + "-" + std::to_string(index) + "\nProgram Files";
  item.target = "C:\\Program Files\\Vendor " + std::to_string(index) + "\\app \"x\".exe";
  item.params = "--flag=" + std::to_string(index) + " \"C:\\Users\\me\\Documents\"";
  item.dir = "%USERPROFILE%\\work";
  item.show = static_cast<model::Show>(index % 3);
  item.tip = "説明\tline two";
  if (index % 2 == 0) item.icon = model::IconRef{"C:\\Windows\\System32\\shell32.dll", -index};
  item.folder_view = static_cast<model::FolderView>(index % 2);
  if (index % 3 != 0) {
    model::TileStyle& s = item.style;
    s.bg = 0x102030u + static_cast<std::uint32_t>(index);
    s.fg = 0xFFFFFF;
    s.size_pt = 9.75f;
    s.valign = model::VAlign::middle;
    s.halign = model::HAlign::left;
    s.show_name = true;
    s.show_icon = index % 2 == 0;
    s.icon_pct = 75.0f;
    s.font = model::FaceSpec{"Meiryo UI", true, false};
    s.line = 1.2f;
    s.outline = model::OutlineColor{0};
    s.show_border = false;
    s.show_bg = true;
    s.band = model::BandOpacity{60};
  }
  item.text_send.enter_at_end = index % 5 == 0;
  item.run_as_admin = index % 7 == 0;
  item.keep_open = index % 11 == 0;
  return item;
}

std::string large_config_text() {
  model::Config config = model::first_run_config();
  config.library.cols = 30;
  config.library.rows = 20;
  config.library.tabs.clear();
  for (int t = 0; t < 50; ++t) {
    model::Tab tab;
    tab.name = "タブ" + std::to_string(t + 1);
    for (int i = 0; i < 600; ++i) tab.items.push_back(make_item(t, i));
    if (t % 2 == 0) tab.view = model::View::list;
    if (t % 3 == 0)
      tab.background = model::BackgroundImage{"C:\\pictures\\sky.jpg", model::Fit::tile, 40};
    if (t % 4 == 0) tab.app = "C:\\Windows\\notepad.exe";
    config.library.tabs.push_back(std::move(tab));
  }
  return model::config_to_json(config);
}

const std::string& text() {
  static const std::string t = large_config_text();
  return t;
}

void set_bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

// What is read is freed outside the timed part, in both reading benchmarks:
// they measure building the records or the DOM.
void config_read(benchmark::State& state) {
  std::optional<std::expected<model::Config, std::string>> config;
  for (auto _ : state) {
    config.emplace(model::config_from_json(text()));
    benchmark::DoNotOptimize(*config);
    state.PauseTiming();
    config.reset();
    state.ResumeTiming();
  }
  set_bytes(state);
}

void config_write(benchmark::State& state) {
  const model::Config config = *model::config_from_json(text());
  for (auto _ : state) {
    std::string out = model::config_to_json(config);
    benchmark::DoNotOptimize(out);
  }
  set_bytes(state);
}

void rapidjson_parse(benchmark::State& state) {
  std::optional<rapidjson::Document> doc;
  for (auto _ : state) {
    doc.emplace();
    doc->Parse(text().data(), text().size());
    benchmark::DoNotOptimize(*doc);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  set_bytes(state);
}

void rapidjson_write_pretty(benchmark::State& state) {
  rapidjson::Document doc;
  doc.Parse(text().data(), text().size());
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    doc.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  set_bytes(state);
}

BENCHMARK(config_read)->Unit(benchmark::kMillisecond);
BENCHMARK(rapidjson_parse)->Unit(benchmark::kMillisecond);
BENCHMARK(config_write)->Unit(benchmark::kMillisecond);
BENCHMARK(rapidjson_write_pretty)->Unit(benchmark::kMillisecond);

}  // namespace
