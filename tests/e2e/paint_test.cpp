// The painted launcher window as it reaches the screen: prepared
// configurations shown, photographed into the artifacts folder, and checked
// by the colours at known places (a tile's interior, its frame, the page
// between tiles, an empty cell, a selected tile, the top bar).
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/launcher_fixture.h"

namespace e2e {
namespace {

constexpr model::Color TILE_BG = 0x3366CC;
constexpr model::Color PAGE = 0x40A040;
constexpr model::Color PICTURE = 0x2080E0;

std::string hex(std::optional<std::uint32_t> pixel) {
  if (!pixel) return "none";
  char text[16];
  std::snprintf(text, sizeof text, "%06X", *pixel);
  return text;
}

// One tab of 4 × 3 cells: a tile with a background colour of its own at
// (0, 0), one with a Japanese name at (0, 1), the rest empty.
model::Config paint_config(model::Theme theme) {
  model::Config config = model::first_run_config();
  config.settings.theme = theme;
  config.settings.background = model::BackgroundColor{PAGE};
  config.library.cols = 4;
  config.library.rows = 3;
  std::vector<model::Item> items;
  items.push_back(tile(model::ItemKind::url, "色", "https://example.invalid/", 0, 0));
  items.back().style.bg = TILE_BG;
  items.back().style.show_name = false;
  items.push_back(tile(model::ItemKind::url, "日本語の名前", "https://example.invalid/", 0, 1));
  config.library.tabs = {tab("一", std::move(items))};
  return config;
}

class E2ePaint : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(move_cursor(2, 2));  // away from the window: no tile is hot
  }

  std::optional<std::uint32_t> pixel(int client_x, int client_y) const {
    return screen_pixel(origin_.x + client_x, origin_.y + client_y);
  }

  layout::Rect tile_rect(std::uint16_t row, std::uint16_t col) const {
    return layout::tile_rect(metrics(), row, col);
  }

  // Inside the tile, clear of its frame, icon and name: a tenth in from the
  // left edge, a quarter down.
  std::optional<std::uint32_t> interior(std::uint16_t row, std::uint16_t col) const {
    const layout::Rect t = tile_rect(row, col);
    return pixel(t.left + (t.right - t.left) / 10 + 2, t.top + (t.bottom - t.top) / 4);
  }

  // On the frame's stroke, half-way down the left edge.
  std::optional<std::uint32_t> frame(std::uint16_t row, std::uint16_t col, std::uint8_t px) const {
    const layout::Rect t = tile_rect(row, col);
    const float h = layout::frame_width(metrics(), px);
    return pixel(t.left + static_cast<int>(h / 2), (t.top + t.bottom) / 2);
  }

  // Between two cells of a row: the page behind the grid.
  std::optional<std::uint32_t> gap_left_of(std::uint16_t row, std::uint16_t col) const {
    const layout::Rect cell = layout::cell_rect(metrics(), row, col);
    return pixel(cell.left, (cell.top + cell.bottom) / 2);
  }

  std::optional<std::uint32_t> cell_centre(std::uint16_t row, std::uint16_t col) const {
    const layout::Rect cell = layout::cell_rect(metrics(), row, col);
    return pixel((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  }

  // Pixels in the tile's lower half near the colour: the drawn name.
  int name_pixels(std::uint16_t row, std::uint16_t col, model::Color colour) const {
    const layout::Rect t = tile_rect(row, col);
    int count = 0;
    for (int y = (t.top + t.bottom) / 2; y < t.bottom - 2; ++y)
      for (int x = t.left + 2; x < t.right - 2; ++x)
        if (near_colour(pixel(x, y), colour, 40)) ++count;
    return count;
  }

  // The colours of paint_config's window at their places.
  void expect_paint_config_colours(model::Theme theme) {
    const int mid = layout::window_size(metrics()).width / 2;
    EXPECT_TRUE(near_colour(pixel(mid, 1), top_bar_colour(theme))) << hex(pixel(mid, 1));
    EXPECT_TRUE(near_colour(interior(0, 0), TILE_BG, 8)) << hex(interior(0, 0));
    EXPECT_TRUE(near_colour(frame(0, 0, 1), config_.settings.tile_border, 48))
        << hex(frame(0, 0, 1));
    EXPECT_TRUE(near_colour(gap_left_of(0, 1), PAGE, 8)) << hex(gap_left_of(0, 1));
    EXPECT_TRUE(near_colour(cell_centre(2, 3), 0x000000, 8))
        << "an empty cell is black without a picture: " << hex(cell_centre(2, 3));
    EXPECT_GT(name_pixels(0, 1, 0xFFFFFF), 20) << "the Japanese name is drawn in white";
  }

  // The pixels across the title's middle, left of the pin button.
  std::vector<std::optional<std::uint32_t>> top_bar_row() const {
    const layout::Layout l = metrics();
    std::vector<std::optional<std::uint32_t>> row;
    for (int x = l.border; x < layout::button_rect(l).left; ++x)
      row.push_back(pixel(x, l.topbar / 2));
    return row;
  }

  void settle(const std::string& shot) {
    ASSERT_TRUE(sync_with(window_));
    pump_for(300ms);
    screenshot(test_name() + "." + shot);
  }
};

TEST_F(E2ePaint, BothThemesPaintTheirChromeTilesAndPage) {
  for (const model::Theme theme : {model::Theme::light, model::Theme::night}) {
    const char* name = theme == model::Theme::night ? "night" : "light";
    SCOPED_TRACE(name);
    config_ = paint_config(theme);
    start_shown();
    settle(name);
    expect_paint_config_colours(theme);
  }
}

TEST_F(E2ePaint, ASelectedTileAndTheFocusedTileHaveTheirFrames) {
  config_ = paint_config(model::Theme::light);
  start_shown();
  // The pointer entering (0, 0) gives it the keyboard focus; Right moves it.
  ASSERT_TRUE(xdotool("keydown ctrl mousemove " + at(cell_point(0, 0)) +
                      " click 1 keyup ctrl mousemove 2 2"));
  ASSERT_TRUE(xdotool("key Right"));
  settle("selected");
  EXPECT_TRUE(near_colour(frame(0, 0, 2), render::SELECTION_FRAME, 48)) << hex(frame(0, 0, 2));
  EXPECT_TRUE(near_colour(frame(0, 1, 2), config_.settings.hover_border, 48))
      << hex(frame(0, 1, 2));
}

// Hovering redraws only what it changed, so the focus frame must follow the
// pointer from tile to tile and leave none behind, and the top bar must name
// the tile under the pointer and the program again over an empty cell.
TEST_F(E2ePaint, TheFocusFrameAndTheTopBarFollowThePointer) {
  config_ = paint_config(model::Theme::light);
  config_.settings.tile_border = 0x20E020;
  config_.settings.hover_border = 0xE02020;
  start_shown();
  settle("away");
  const std::vector<std::optional<std::uint32_t>> title = top_bar_row();
  const auto hover_at = [&](std::uint16_t row, std::uint16_t col, const std::string& shot) {
    const POINT p = cell_point(row, col);
    ASSERT_TRUE(move_cursor(p.x, p.y));
    settle(shot);
  };
  const auto expect_frame = [&](std::uint16_t col, bool hot) {
    const model::Settings& s = config_.settings;
    const auto seen = frame(0, col, hot ? s.hover_border_px : s.border_px);
    EXPECT_TRUE(near_colour(seen, hot ? s.hover_border : s.tile_border, 48))
        << "tile " << col << (hot ? " hot: " : " not hot: ") << hex(seen);
  };
  hover_at(0, 1, "second");
  expect_frame(0, false);
  expect_frame(1, true);
  EXPECT_NE(top_bar_row(), title);
  hover_at(0, 0, "first");
  expect_frame(0, true);
  expect_frame(1, false);
  hover_at(1, 2, "empty");
  expect_frame(0, false);
  expect_frame(1, false);
  EXPECT_EQ(top_bar_row(), title);
}

// The window keeps the frames it drew for the tabs it showed; a kept frame
// must show its tab as it is now. A tile dragged to another cell, or onto
// another tab, is in its new cell and nowhere else when the window is
// summoned again, and when the wheel brings its old tab back.
TEST_F(E2ePaint, ASummonAfterADragShowsTheMovedTileInItsNewCellAndNothingInTheOld) {
  config_ = paint_config(model::Theme::light);
  config_.library.tabs.push_back(tab("二"));
  start_shown();
  settle("before");
  ASSERT_TRUE(near_colour(interior(0, 0), TILE_BG, 8)) << hex(interior(0, 0));
  const auto summon_again = [&](const std::string& shot) {
    const RECT area = work_area();
    ASSERT_TRUE(toggle_at_to(window_, (area.left + area.right) / 2,
                             (area.top + area.bottom) / 2, false));
    ASSERT_TRUE(move_cursor(2, 2));
    ASSERT_TRUE(show());
    settle(shot);
  };
  const auto expect_tile_only_at = [&](std::uint16_t row, std::uint16_t col) {
    EXPECT_TRUE(near_colour(interior(row, col), TILE_BG, 8))
        << "the tile at " << row << ", " << col << ": " << hex(interior(row, col));
    for (const auto& [r, c] : {std::pair{0, 0}, std::pair{2, 3}, std::pair{1, 1}}) {
      if (r == row && c == col) continue;
      EXPECT_TRUE(near_colour(cell_centre(r, c), 0x000000, 8))
          << "an empty cell at " << r << ", " << c << ": " << hex(cell_centre(r, c));
    }
  };

  ASSERT_TRUE(drag(cell_point(0, 0), {}, cell_point(2, 3)));
  auto saved = saved_change();
  ASSERT_TRUE(saved);
  config_ = *saved;
  summon_again("moved");
  expect_tile_only_at(2, 3);

  // Resting over the second tab's header shows it; the tile lands there.
  ASSERT_TRUE(drag(cell_point(2, 3), {tab_point(1)}, cell_point(1, 1)));
  saved = saved_change();
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->library.last_tab, 1u);
  config_ = *saved;
  summon_again("on the second tab");
  expect_tile_only_at(1, 1);
  // The first tab, whose frame was kept with the tile at (2, 3).
  ASSERT_TRUE(xdotool("mousemove " + at(cell_point(1, 2)) + " click 4 mousemove 2 2"));
  saved = saved_change();
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->library.last_tab, 0u);
  settle("back on the first tab");
  for (const auto& [r, c] : {std::pair{0, 0}, std::pair{2, 3}, std::pair{1, 1}})
    EXPECT_TRUE(near_colour(cell_centre(r, c), 0x000000, 8))
        << "an empty cell at " << r << ", " << c << ": " << hex(cell_centre(r, c));
  EXPECT_GT(name_pixels(0, 1, 0xFFFFFF), 20) << "the other tile stays";
}

TEST_F(E2ePaint, APictureBackgroundShowsThroughEmptyCells) {
  const std::filesystem::path picture = temp_folder() / L"vorlapan-paint-test.bmp";
  ASSERT_TRUE(write_file(picture, solid_bmp(64, 48, PICTURE)));
  config_ = paint_config(model::Theme::light);
  for (const model::Fit fit : {model::Fit::fill, model::Fit::stretch, model::Fit::tile}) {
    SCOPED_TRACE(static_cast<int>(fit));
    config_.library.tabs[0].background =
        model::BackgroundImage{to_utf8(picture.wstring()), fit, 100};
    start_shown();
    ASSERT_TRUE(wait_until([&] { return near_colour(cell_centre(2, 3), PICTURE, 8); }))
        << hex(cell_centre(2, 3));
    settle("fit " + std::to_string(static_cast<int>(fit)));
    EXPECT_TRUE(near_colour(gap_left_of(0, 1), PICTURE, 8)) << hex(gap_left_of(0, 1));
    EXPECT_TRUE(near_colour(interior(0, 0), TILE_BG, 8)) << "tiles stay over the picture";
  }
  std::filesystem::remove(picture);
}

TEST_F(E2ePaint, ATileWithEveryStyleField) {
  config_ = paint_config(model::Theme::light);
  model::Item& styled = config_.library.tabs[0].items[1];
  styled.style.bg = 0x802020;
  styled.style.fg = 0xFFFF00;
  styled.style.size_pt = 11.0f;
  styled.style.valign = model::VAlign::bottom;
  styled.style.halign = model::HAlign::left;
  styled.style.show_name = true;
  styled.style.show_icon = false;
  styled.style.icon_pct = 80.0f;
  styled.style.font = model::FaceSpec{"Noto Sans CJK JP", true, false};
  styled.style.line = 1.0f;
  styled.style.outline = model::OutlineColor{0x000000};
  styled.style.show_border = true;
  styled.style.show_bg = true;
  styled.style.band = model::BandOpacity{60};
  start_shown();
  settle("styled");
  EXPECT_TRUE(near_colour(interior(0, 1), 0x802020, 8)) << hex(interior(0, 1));
  EXPECT_GT(name_pixels(0, 1, 0xFFFF00), 20) << "the name in the style's colour";
  EXPECT_GT(name_pixels(0, 1, 0x000000), 5) << "and its outline";
  // The band: white at 60 % over the tile's colour, left of the name.
  const layout::Rect t = tile_rect(0, 1);
  const model::Color band =
      (0x99 + 0x80 * 4 / 10) << 16 | (0x99 + 0x20 * 4 / 10) << 8 | (0x99 + 0x20 * 4 / 10);
  int band_pixels = 0;
  for (int y = (t.top + t.bottom) / 2; y < t.bottom - 2; ++y)
    if (near_colour(pixel(t.right - 4, y), band, 12)) ++band_pixels;
  EXPECT_GT(band_pixels, 3) << "a band behind the name";
}

// Font sizes and line spacing as a hand-edited config.json may hold them:
// the program starts, shows and paints its window with each, and answers
// afterwards. A title of 200 points may cover the top bar, so the paint is
// judged by the tiles and the page.
TEST_F(E2ePaint, FontSizesFromTinyToTheFloatLimitStartShowAndPaint) {
  constexpr float kMax = std::numeric_limits<float>::max();  // 1e39 in a file reads so
  struct Case {
    const char* what;
    float title, tab_active, tab, name;
    float own;  // the tile's own size and line spacing, and the global spacing
  };
  const Case cases[] = {
      {"1e35", 1e35f, 1e35f, 1e35f, 1e35f, 1e35f},
      {"3e38", 3e38f, 3e38f, 3e38f, 3e38f, 3e38f},
      {"the float limit", kMax, kMax, kMax, kMax, kMax},
      {"negative", -1, -3e38f, -kMax, -9, -1},
      {"zero and a denormal", 0, 1e-40f, 0, 1e-40f, 0},
      {"each font another", 1e35f, 3e38f, -5, 0, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config_ = paint_config(model::Theme::light);
    model::FontSet& fonts = config_.settings.fonts;
    fonts.title.size_pt = c.title;
    fonts.tab_active.size_pt = c.tab_active;
    fonts.tab.size_pt = c.tab;
    fonts.name.size_pt = c.name;
    config_.settings.name_line = c.own;
    model::TileStyle& style = config_.library.tabs[0].items[1].style;
    style.size_pt = c.own;
    style.line = c.own;
    config_.library.tabs.push_back(tab("二"));

    if (program_) {
      program_->kill();
      // The ended program's window may linger at the same place.
      ASSERT_TRUE(wait_until([&] { return !near_colour(interior(0, 0), TILE_BG, 8); }));
    }
    write_config(L"config.json", config_);
    Process* started = nullptr;
    window_ = start_to_window(started);
    ASSERT_TRUE(window_);
    program_ = started;
    const RECT area = work_area();
    const POINT centre{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(toggle_at_to(window_, centre.x, centre.y, true)) << "round " << round;
      const auto info = window_info(window_);
      ASSERT_TRUE(info);
      origin_ = POINT{info->rect.left, info->rect.top};
      EXPECT_TRUE(wait_until([&] { return near_colour(interior(0, 0), TILE_BG, 8); }))
          << "round " << round << ": " << hex(interior(0, 0));
      settle(std::string(c.what) + " " + std::to_string(round));
      EXPECT_TRUE(near_colour(gap_left_of(0, 1), PAGE, 8)) << hex(gap_left_of(0, 1));
      EXPECT_TRUE(near_colour(cell_centre(2, 3), 0x000000, 8)) << hex(cell_centre(2, 3));
      // The window answers: it hides and shows again, and paints again.
      ASSERT_TRUE(toggle_to(window_, false)) << "round " << round;
    }
    EXPECT_TRUE(program_->running());
    EXPECT_TRUE(message_boxes(program_->id()).empty()) << describe(message_boxes(program_->id()));
    EXPECT_EQ(read_file(data_file(L"config.json")), model::config_to_json(config_))
        << "the sizes in the file stay as they are";
  }
}

// A name, a tip, a tab name and a target of a megabyte each, as a restored
// backup or a hand-edited config.json may plant them: the program starts,
// shows and paints its window in tiles and in a list, names the tile in the
// top bar and shows its tip, and answers afterwards.
TEST_F(E2ePaint, TextsOfAMegabyteStartShowAndPaintInTilesAndInAList) {
  // Five UTF-16 units a round, the last two a surrogate pair, after one unit.
  std::string huge = "a";
  while (huge.size() < (std::size_t{1} << 20)) huge += "名前 😀";
  for (const model::View view : {model::View::tile, model::View::list}) {
    const bool list = view == model::View::list;
    SCOPED_TRACE(list ? "list" : "tiles");
    config_ = paint_config(model::Theme::light);
    config_.library.tabs[0].name = huge;
    config_.library.tabs[0].view = view;
    model::Item& named = config_.library.tabs[0].items[1];
    named.name = huge;
    named.tip = huge;
    named.target = "https://example.invalid/" + std::string(std::size_t{1} << 20, 'x');
    ASSERT_TRUE(move_cursor(2, 2));
    start_shown();
    ASSERT_FALSE(HasFatalFailure()) << "the window shows";
    settle(list ? "list" : "tiles");
    if (!list) {
      EXPECT_TRUE(near_colour(interior(0, 0), TILE_BG, 8)) << hex(interior(0, 0));
      EXPECT_GT(name_pixels(0, 1, 0xFFFFFF), 20) << "the long name is drawn in white";
    }
    const std::vector<std::optional<std::uint32_t>> title = top_bar_row();
    const POINT p =
        list ? screen_point(layout::list_entry_rect(metrics(), 1, 2)) : cell_point(0, 1);
    ASSERT_TRUE(move_cursor(p.x, p.y));
    EXPECT_TRUE(wait_until([&] { return top_bar_row() != title; }))
        << "the top bar names the tile under the pointer";
    if (!list) {
      std::optional<std::string> tip;
      EXPECT_TRUE(wait_until([&] { return (tip = shown_tip(program_->id())).has_value(); }))
          << "no tip after resting on the tile";
      EXPECT_TRUE(tip && !tip->empty() && huge.starts_with(*tip)) << "the tip is the start of it";
    }
    settle(list ? "list hovered" : "tiles hovered");
    ASSERT_TRUE(toggle_to(window_, false));
    ASSERT_TRUE(show()) << "the window shows again";
    EXPECT_TRUE(program_->running());
    EXPECT_TRUE(message_boxes(program_->id()).empty()) << describe(message_boxes(program_->id()));
  }
}

TEST_F(E2ePaint, AListTabShowsItsEntriesOnTheListPage) {
  config_ = paint_config(model::Theme::light);
  config_.library.tabs[0].view = model::View::list;
  start_shown();
  settle("list");
  const render::Palette palette = render::palette_for(model::Theme::light);
  const auto page = cell_centre(2, 3);
  ASSERT_TRUE(page);
  // Somewhere on the list page's gradient, not a black empty cell.
  for (int shift : {0, 8, 16}) {
    const int value = static_cast<int>(*page >> shift & 0xFF);
    EXPECT_LE(value, static_cast<int>(palette.list_top >> shift & 0xFF) + 8) << hex(page);
    EXPECT_GE(value, static_cast<int>(palette.list_bottom >> shift & 0xFF) - 8) << hex(page);
  }
  EXPECT_FALSE(near_colour(interior(0, 0), TILE_BG, 8)) << "no tiles in a list";
}

// In a list the focus moves from line to line; the line it left is drawn
// as it was before.
TEST_F(E2ePaint, TheFocusFollowsThePointerFromLineToLineOfAList) {
  config_ = paint_config(model::Theme::light);
  config_.library.tabs[0].view = model::View::list;
  start_shown();
  settle("away");
  using Row = std::vector<std::optional<std::uint32_t>>;
  const auto line = [&](std::uint64_t j) { return layout::list_entry_rect(metrics(), j, 2); };
  // A row of pixels a quarter down the line.
  const auto line_row = [&](std::uint64_t j) {
    const layout::Rect r = line(j);
    Row row;
    for (int x = r.left; x < r.right; x += 2)
      row.push_back(pixel(x, r.top + (r.bottom - r.top) / 4));
    return row;
  };
  const auto hover = [&](std::uint64_t j, const std::string& shot) {
    const layout::Rect r = line(j);
    ASSERT_TRUE(
        move_cursor(origin_.x + (r.left + r.right) / 2, origin_.y + (r.top + r.bottom) / 2));
    settle(shot);
  };
  const Row plain[] = {line_row(0), line_row(1)};
  hover(1, "second");
  EXPECT_NE(line_row(1), plain[1]) << "the hovered line is lit";
  EXPECT_EQ(line_row(0), plain[0]);
  hover(0, "first");
  EXPECT_NE(line_row(0), plain[0]) << "the hovered line is lit";
  EXPECT_EQ(line_row(1), plain[1]) << "the line left behind is plain again";
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The system DPI of the processes started while it lives: Wine takes it from
// the user's LogPixels value when a process starts.
class SystemDpi {
 public:
  explicit SystemDpi(DWORD dpi) {
    DWORD size = sizeof old_;
    had_ = RegGetValueW(HKEY_CURRENT_USER, KEY, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &old_,
                        &size) == ERROR_SUCCESS;
    RegSetKeyValueW(HKEY_CURRENT_USER, KEY, L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
  }
  ~SystemDpi() {
    if (had_)
      RegSetKeyValueW(HKEY_CURRENT_USER, KEY, L"LogPixels", REG_DWORD, &old_, sizeof old_);
    else
      RegDeleteKeyValueW(HKEY_CURRENT_USER, KEY, L"LogPixels");
  }

 private:
  static constexpr wchar_t KEY[] = L"Control Panel\\Desktop";
  DWORD old_ = 96;
  bool had_ = false;
};

TEST_F(E2ePaint, At144DpiEverythingIsLaidOutAndPaintedLarger) {
  SystemDpi dpi(144);
  dpi_ = 144;
  config_ = paint_config(model::Theme::light);
  start_shown();
  const auto info = window_info(window_);
  ASSERT_TRUE(info);
  const layout::Size size = layout::window_size(metrics());
  settle("144 dpi");
  EXPECT_EQ(info->width(), size.width);
  EXPECT_EQ(info->height(), size.height);
  expect_paint_config_colours(model::Theme::light);
}

}  // namespace
}  // namespace e2e
