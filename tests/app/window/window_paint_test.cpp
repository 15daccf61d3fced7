// What a paint of the launcher window reads and asks for: the icons of every
// tile of every tab, asked once each at the size they are drawn at; the
// results filling the caches; the background picture loaded, copied into the
// picture folder and named by the configuration; and the paint input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/render/icons.h"
#include "app/render/render.h"
#include "app/render/render_resources.h"
#include "app/store.h"
#include "app/win/util.h"
#include "app/win/text.h"
#include "app/window/window.h"
#include "core/edit.h"
#include "core/layout.h"
#include "core/workers.h"
#include "tests/app/support.h"
#include "tests/app/window/state_window.h"

namespace {

namespace fs = std::filesystem;
using model::ItemKind;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

model::Item tile(std::uint16_t row, std::uint16_t col, ItemKind kind, std::string target,
                 std::optional<float> icon_pct = std::nullopt) {
  model::Item item;
  item.row = row;
  item.col = col;
  item.kind = kind;
  item.name = "tile " + target;
  item.target = std::move(target);
  item.style.icon_pct = icon_pct;
  return item;
}

model::Tab tab_of(std::vector<model::Item> items, std::optional<model::View> view = std::nullopt) {
  model::Tab tab;
  tab.name = "tab";
  tab.items = std::move(items);
  tab.view = view;
  return tab;
}

model::Background picture(std::string path) {
  return model::BackgroundImage{std::move(path), model::Fit::fill, 100};
}

std::string picture_path(const model::Background& background) {
  const auto* image = std::get_if<model::BackgroundImage>(&background);
  return image ? image->path : "(no picture)";
}

// A small 24-bit bitmap file, the simplest picture every decoder reads.
std::string bmp_bytes(int width, int height) {
  const int stride = (width * 3 + 3) / 4 * 4;
  const int size = 54 + stride * height;
  std::string b(static_cast<std::size_t>(size), '\0');
  auto put32 = [&b](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(size));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  b[26] = 1;
  b[28] = 24;
  for (int i = 54; i < size; ++i) b[i] = static_cast<char>(0x40 + i % 7);
  return b;
}

void write_file(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::string utf8(const fs::path& path) { return win::to_utf8(path.wstring()); }

constexpr wchar_t TEST_CLASS[] = L"VorlapanPaintTest";

// A window state as the program holds it, behind a real window that the
// program's window procedure serves, and an icon queue that no worker empties.
class Paint : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test::fresh_temp_path(L"paint");
    fs::create_directories(root_ / L"Vorlapan");
    // As on the program's user-interface thread, where stock icons are made.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));

    state_ = std::make_unique<window::WindowState>();
    state_->data_dir = root_ / L"Vorlapan";
    state_->change_config() = model::first_run_config();
    state_->change_config().library.tabs.clear();
    state_->icon_queue = std::make_shared<icons::IconQueue>();

    hwnd_ = test::state_window(TEST_CLASS, *state_, 200, 200);
    ASSERT_TRUE(hwnd_);
  }
  void TearDown() override {
    test::destroy_state_window(hwnd_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    OleUninitialize();
  }

  // Serves the window's messages (only the one given, when one is) until the
  // condition holds; false when it never does.
  bool pump_until(const std::function<bool()>& done, UINT only = 0) {
    const ULONGLONG give_up = GetTickCount64() + 20000;
    while (!done()) {
      if (GetTickCount64() > give_up) return false;
      MSG msg;
      while (PeekMessageW(&msg, only ? hwnd_ : nullptr, only, only, PM_REMOVE))
        DispatchMessageW(&msg);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
  }

  std::vector<icons::IconKey> queued_keys() const {
    std::vector<icons::IconKey> keys;
    for (const auto& request : state_->icon_queue->requests) keys.push_back(request.key);
    return keys;
  }

  bool needs_paint() const { return GetUpdateRect(hwnd_, nullptr, FALSE); }

  // What the last save wrote.
  model::Config read_config() const {
    auto read = store::read_config_file(state_->data_dir / L"config.json");
    EXPECT_TRUE(read) << read.error();
    return read ? *read : model::Config{};
  }

  window::WindowState& state() { return *state_; }
  model::Library& library() { return state_->change_config().library; }

  fs::path root_;
  std::unique_ptr<window::WindowState> state_;
  HWND hwnd_ = nullptr;
};

icons::IconKey key(const model::Item& item, std::uint32_t size) {
  return icons::request_key(item, size);
}

// --- Icon requests ------------------------------------------------------------

using IconRequests = Paint;

TEST_F(IconRequests, EveryTileOfEveryTabIsAskedForOnceAtItsTileSize) {
  // At 96 dpi the cell is 64 px and the gap 6 px.
  const model::Item app = tile(0, 0, ItemKind::app, "C:\\Tools\\a.exe");
  const model::Item whole = tile(0, 1, ItemKind::file, "C:\\b.txt", 100.0f);
  const model::Item half = tile(1, 0, ItemKind::url, "https://example.com/", 50.0f);
  const model::Item over = tile(0, 0, ItemKind::keys, "Ctrl+C", 150.0f);
  const model::Item same_as_app = tile(3, 3, ItemKind::app, "C:\\Tools\\a.exe");
  model::Item own_icon = tile(2, 2, ItemKind::app, "C:\\Tools\\a.exe");
  own_icon.icon = model::IconRef{"%SystemRoot%\\system32\\shell32.dll", 4};
  const model::Item odd = tile(4, 4, ItemKind::folder, "C:\\Odd", 80.0f);
  library().tabs = {tab_of({app, whole, half}),
                    tab_of({over, same_as_app, own_icon, odd}, model::View::tile)};

  window::on_paint(state());
  const std::vector<icons::IconKey> expected = {key(app, 40),  key(whole, 58),    key(half, 32),
                                                key(over, 58), key(own_icon, 40), key(odd, 51)};
  EXPECT_THAT(queued_keys(), ElementsAreArray(expected));
  // Each job carries a whole copy of its tile.
  ASSERT_EQ(state().icon_queue->requests.size(), expected.size());
  EXPECT_EQ(state().icon_queue->requests[3].item, over);
  EXPECT_EQ(state().icon_queue->requests[4].item, own_icon);

  // Painting again, or with the icons already there, asks for nothing new.
  state().icon_queue->requests.clear();
  window::on_paint(state());
  window::on_paint(state());
  EXPECT_THAT(queued_keys(), IsEmpty());
  EXPECT_EQ(state().icon_pixels.requested.size(), expected.size());
}

TEST_F(IconRequests, StockIconsAreMadeOncePerKindAndSizeEvenWhenThereIsNone) {
  const model::Item keys = tile(0, 0, ItemKind::keys, "Ctrl+V");
  const model::Item text = tile(0, 1, ItemKind::text, "hello", 100.0f);
  const model::Item folder = tile(0, 2, ItemKind::folder, "C:\\");
  library().tabs = {tab_of({keys, text}), tab_of({folder})};
  window::on_paint(state());

  using K = icons::StockKey;
  auto kind = [](ItemKind k) { return static_cast<std::uint8_t>(k); };
  const auto& stock = state().stock_pixels;
  EXPECT_EQ(stock.size(), 3u);
  ASSERT_TRUE(stock.contains(K{kind(ItemKind::keys), 40}));
  ASSERT_TRUE(stock.contains(K{kind(ItemKind::text), 58}));
  ASSERT_TRUE(stock.contains(K{kind(ItemKind::folder), 40}));
  // Key and text tiles have no stock icon; the none is kept.
  EXPECT_EQ(stock.at(K{kind(ItemKind::keys), 40}), std::nullopt);
  EXPECT_EQ(stock.at(K{kind(ItemKind::text), 58}), std::nullopt);
  const auto& folder_icon = stock.at(K{kind(ItemKind::folder), 40});
  ASSERT_TRUE(folder_icon);
  EXPECT_EQ(folder_icon->width, 40u);
}

TEST_F(IconRequests, TheViewOfTheTabShownSetsTheSizeForEveryTab) {
  state().dpi = 144;  // the cell is 96 px, the gap 9 px, a list icon 24 px
  const model::Item a = tile(0, 0, ItemKind::app, "C:\\a.exe");
  const model::Item b = tile(0, 1, ItemKind::file, "C:\\b.txt", 100.0f);
  const model::Item c = tile(0, 0, ItemKind::folder, "C:\\c");
  library().tabs = {tab_of({a, b}, model::View::list), tab_of({c})};

  window::on_paint(state());
  EXPECT_THAT(queued_keys(), ElementsAre(key(a, 24), key(b, 24), key(c, 24)));

  state().icon_queue->requests.clear();
  library().last_tab = 1;
  window::on_paint(state());
  EXPECT_THAT(queued_keys(), ElementsAre(key(a, 60), key(b, 87), key(c, 60)));

  // Both sizes stay known: going back asks for nothing.
  state().icon_queue->requests.clear();
  library().last_tab = 0;
  window::on_paint(state());
  EXPECT_THAT(queued_keys(), IsEmpty());
}

// Whichever path changes the library, saved yet or not, the next paint asks
// for the icons the tiles now need, and only for those.
TEST_F(IconRequests, AChangeOfTheLibraryIsSeenByTheNextPaint) {
  library().tabs = {tab_of({tile(0, 0, ItemKind::app, "C:\\a.exe")})};
  window::on_paint(state());
  const model::Item added = tile(1, 1, ItemKind::file, "C:\\new.txt");
  model::TileStyle large;
  large.icon_pct = 150.0f;
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<icons::IconKey()> new_key;
  };
  const Case cases[] = {
      {"a copied style pasted onto the tile",
       [&] {
         state().copied_style = large;
         window::paste_style(state(), {edit::CellRef{0, 0, 0}});
       },
       [&] { return key(state().config.library.tabs[0].items[0], 58); }},
      {"a tile handed over to the window, before any save",
       [&] { state().change_config().library.tabs[0].items.push_back(added); },
       [&] { return key(added, 40); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().icon_queue->requests.clear();
    c.change();
    window::on_paint(state());
    EXPECT_THAT(queued_keys(), ElementsAre(c.new_key()));
  }
}

// A library too large to be asked for in one turn is asked for a slice at a
// time, each turn posted by the window to itself: in the end every tile of
// every tab is asked for once, in library order, also when the library
// changed between two turns.
TEST_F(IconRequests, ALargeLibraryIsAskedForInTurnsEachTileOnce) {
  constexpr std::size_t TABS = 12;
  constexpr std::size_t TILES = 900;
  const auto big_tab = [](std::size_t t) {
    std::vector<model::Item> items;
    for (std::size_t i = 0; i < TILES; ++i)
      items.push_back(tile(static_cast<std::uint16_t>(i / 30), static_cast<std::uint16_t>(i % 30),
                           ItemKind::app,
                           "C:\\Tools\\" + std::to_string(t) + "\\" + std::to_string(i) + ".exe"));
    return tab_of(std::move(items));
  };
  for (std::size_t t = 0; t < TABS; ++t) library().tabs.push_back(big_tab(t));
  window::on_paint(state());
  // A tile added before the turns are over is asked for too.
  const model::Item added = tile(0, 0, ItemKind::file, "C:\\added.txt");
  library().tabs.push_back(tab_of({added}));
  window::on_paint(state());
  ASSERT_TRUE(pump_until([&] { return !state().icons_asking.has_value(); }));

  std::vector<icons::IconKey> expected;
  for (const model::Tab& t : library().tabs)
    for (const model::Item& item : t.items) expected.push_back(key(item, 40));
  EXPECT_THAT(queued_keys(), ElementsAreArray(expected));
  state().icon_queue->requests.clear();
  window::on_paint(state());
  EXPECT_THAT(queued_keys(), IsEmpty());
}

TEST_F(IconRequests, NothingIsAskedForWithoutTheIconPool) {
  state().icon_queue.reset();
  library().tabs = {tab_of({tile(0, 0, ItemKind::app, "C:\\a.exe")})};
  InvalidateRect(hwnd_, nullptr, FALSE);
  window::on_paint(state());
  EXPECT_THAT(state().icon_pixels.requested, IsEmpty());
  EXPECT_THAT(state().stock_pixels, IsEmpty());
  // The paint validates the window all the same.
  EXPECT_FALSE(needs_paint());
}

// --- Icon results ------------------------------------------------------------

icons::Image image_of(std::uint32_t side, std::uint8_t value) {
  icons::Image image;
  image.width = image.height = side;
  image.pixels.assign(std::size_t{side} * side * 4, value);
  return image;
}

using IconResults = Paint;

TEST_F(IconResults, FillTheCacheAndAFailedIconIsNotAskedForAgain) {
  const model::Item made = tile(0, 0, ItemKind::app, "C:\\a.exe");
  const model::Item failed = tile(0, 1, ItemKind::file, "C:\\gone.txt");
  library().tabs = {tab_of({made, failed})};
  window::on_paint(state());
  ASSERT_THAT(queued_keys(), ElementsAre(key(made, 40), key(failed, 40)));
  state().icon_queue->requests.clear();

  ASSERT_TRUE(util::post_boxed(hwnd_, window::WM_APP_ICON_LOADED,
                               icons::IconResult{key(made, 40), image_of(40, 1)}));
  ASSERT_TRUE(util::post_boxed(hwnd_, window::WM_APP_ICON_LOADED,
                               icons::IconResult{key(failed, 40), std::nullopt}));
  // A later result for a key replaces the earlier one.
  ASSERT_TRUE(util::post_boxed(hwnd_, window::WM_APP_ICON_LOADED,
                               icons::IconResult{key(made, 40), image_of(40, 2)}));
  auto& images = state().icon_pixels.images;
  ASSERT_TRUE(pump_until([&] {
    return images.contains(key(failed, 40)) && images.contains(key(made, 40)) &&
           images.at(key(made, 40)) == image_of(40, 2);
  }));
  EXPECT_EQ(images.size(), 2u);
  EXPECT_EQ(images.at(key(failed, 40)), std::nullopt);

  window::on_paint(state());
  EXPECT_THAT(queued_keys(), IsEmpty());
  // A tile whose target changes is a new key; the old entries stay.
  library().tabs[0].items[1].target = "C:\\there.txt";
  window::save_config(state());  // as every edit is
  window::on_paint(state());
  EXPECT_THAT(queued_keys(), ElementsAre(key(library().tabs[0].items[1], 40)));
  EXPECT_EQ(images.size(), 2u);
}

TEST_F(IconResults, RepaintTheWindowOnlyWhileItIsShown) {
  const model::Item item = tile(0, 0, ItemKind::app, "C:\\a.exe");
  library().tabs = {tab_of({item})};
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  ValidateRect(hwnd_, nullptr);

  struct Case {
    bool shown;
    std::uint8_t value;
  };
  for (const Case c : {Case{false, 1}, Case{true, 2}}) {
    SCOPED_TRACE(c.shown);
    state().shown = c.shown;
    ASSERT_TRUE(util::post_boxed(hwnd_, window::WM_APP_ICON_LOADED,
                                 icons::IconResult{key(item, 40), image_of(40, c.value)}));
    // Only the result: a paint would validate the window again.
    ASSERT_TRUE(pump_until(
        [&] {
          return state().icon_pixels.images.contains(key(item, 40)) &&
                 state().icon_pixels.images.at(key(item, 40)) == image_of(40, c.value);
        },
        window::WM_APP_ICON_LOADED));
    EXPECT_EQ(needs_paint(), c.shown);
  }
}

// The window's update region, sampled at the middle of each rectangle.
std::vector<bool> invalidated(HWND hwnd, const std::vector<layout::Rect>& places) {
  std::vector<bool> in;
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  const bool any = GetUpdateRgn(hwnd, region, FALSE) > NULLREGION;
  for (const layout::Rect& r : places)
    in.push_back(any && PtInRegion(region, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  DeleteObject(region);
  return in;
}

// An arriving icon repaints the cells, or list lines, of the tab shown that
// draw it: every tile sharing its key, none that hides its icon, nothing for
// an icon of another tab.
TEST_F(IconResults, AnArrivingIconRepaintsOnlyTheCellsThatShowIt) {
  const model::Item a = tile(0, 0, ItemKind::app, "C:\\a.exe");
  model::Item same_as_a = tile(1, 2, ItemKind::app, "C:\\a.exe");
  same_as_a.name = "another name";
  model::Item hides_a = tile(2, 0, ItemKind::app, "C:\\a.exe");
  hides_a.style.show_icon = false;
  const model::Item b = tile(0, 1, ItemKind::file, "C:\\b.txt");
  const model::Item elsewhere = tile(0, 0, ItemKind::folder, "C:\\Elsewhere");
  library().cols = 4;
  library().rows = 3;
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  state().shown = true;

  struct Case {
    const char* what;
    std::optional<model::View> view;
    icons::IconKey (*arriving)(const window::WindowState&);
    std::vector<bool> repainted;  // a, same_as_a, hides_a, b
  };
  const Case cases[] = {
      {"a key two tiles show", std::nullopt,
       [](const window::WindowState& s) { return key(s.config.library.tabs[0].items[0], 40); },
       {true, true, false, false}},
      {"a key one tile shows", std::nullopt,
       [](const window::WindowState& s) { return key(s.config.library.tabs[0].items[3], 40); },
       {false, false, false, true}},
      {"a key of another tab", std::nullopt,
       [](const window::WindowState& s) { return key(s.config.library.tabs[1].items[0], 40); },
       {false, false, false, false}},
      {"a key of a list", model::View::list,
       [](const window::WindowState& s) { return key(s.config.library.tabs[0].items[0], 16); },
       {true, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    library().tabs = {tab_of({a, same_as_a, hides_a, b}, c.view), tab_of({elsewhere})};
    const layout::Layout l = window::layout_metrics(state());
    const layout::Size size = layout::window_size(l);
    SetWindowPos(hwnd_, nullptr, 0, 0, size.width, size.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    window::on_paint(state());
    ValidateRect(hwnd_, nullptr);
    const bool list = c.view == model::View::list;
    std::vector<layout::Rect> places;
    for (const model::Item& item : {a, same_as_a, hides_a, b}) {
      if (!list) {
        places.push_back(layout::cell_rect(l, item.row, item.col));
        continue;
      }
      const std::vector<layout::Cell> order = edit::occupied_cells(library().tabs[0]);
      const auto at = static_cast<std::size_t>(
          std::find(order.begin(), order.end(), layout::Cell{item.row, item.col}) - order.begin());
      places.push_back(layout::list_entry_rect(l, at, order.size()));
    }
    const icons::IconKey arriving = c.arriving(state());
    ASSERT_TRUE(util::post_boxed(hwnd_, window::WM_APP_ICON_LOADED,
                                 icons::IconResult{arriving, image_of(arriving.size, 3)}));
    ASSERT_TRUE(pump_until([&] { return state().icon_pixels.images.contains(arriving); },
                           window::WM_APP_ICON_LOADED));
    EXPECT_EQ(invalidated(hwnd_, places), c.repainted);
    state().icon_pixels.images.erase(arriving);
  }
}

// --- Ahead of the first show ---------------------------------------------------

using Prepare = Paint;

// Hidden, the window takes the size it would show at and draws its page
// there, asking for the icons, so that the first show has them made; once
// shown, it is left to its paints.
TEST_F(Prepare, TheHiddenWindowTakesItsSizeAndDrawsItsPageAheadOfTheFirstShow) {
  library().cols = 4;
  library().rows = 3;
  library().tabs = {tab_of({tile(0, 0, ItemKind::app, "C:\\a.exe")})};
  auto renderer = render::create(hwnd_);
  ASSERT_TRUE(renderer);
  state().renderer = std::move(*renderer);

  state().shown = true;
  window::on_prepare(state());
  EXPECT_FALSE(state().renderer->frame) << "a shown window is left to its paints";
  EXPECT_THAT(queued_keys(), IsEmpty());

  state().shown = false;
  window::on_prepare(state());
  const layout::Size size =
      window::window_size_in(state(), window::work_area_of(MonitorFromPoint(
                                          POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)));
  RECT client{};
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(client.right, size.width);
  EXPECT_EQ(client.bottom, size.height);
  EXPECT_FALSE(IsWindowVisible(hwnd_));
  ASSERT_TRUE(state().renderer->frame);
  EXPECT_TRUE(state().renderer->shown.page) << "the page is drawn";
  EXPECT_THAT(queued_keys(), ElementsAre(key(library().tabs[0].items[0], 40)));
}

// Idle, the window draws the pages of the tabs next to the current one into
// the frames it keeps for them, the nearest first and a slice per turn,
// without showing anything; a change of the configuration draws them again.
TEST_F(Prepare, TheTabsNextToTheCurrentOneAreDrawnAheadWhileTheWindowIdles) {
  library().cols = 4;
  library().rows = 3;
  library().tabs.clear();
  // Full pages, more than one turn draws.
  for (int t = 0; t < 9; ++t) {
    std::vector<model::Item> items;
    for (std::uint16_t cell = 0; cell < 12; ++cell) {
      items.push_back(tile(static_cast<std::uint16_t>(cell / 4),
                           static_cast<std::uint16_t>(cell % 4), ItemKind::url,
                           "https://example.invalid/"));
      items.back().name = "名前 " + std::to_string(t * 100 + cell);
    }
    library().tabs.push_back(
        tab_of(std::move(items), t % 3 == 2 ? std::optional(model::View::list) : std::nullopt));
  }
  library().last_tab = 4;
  auto renderer = render::create(hwnd_);
  ASSERT_TRUE(renderer);
  state().renderer = std::move(*renderer);
  const auto kept_tabs = [&] {
    std::vector<std::size_t> tabs;
    for (const render::KeptFrame& kept : state().renderer->kept_frames) tabs.push_back(kept.tab);
    return tabs;
  };
  // Until drawing ahead says it is done; true when it did within the turns.
  const auto draw_all_ahead = [&] {
    for (int turn = 0; turn < 1000; ++turn)
      if (!window::draw_ahead(state())) return true;
    return false;
  };

  ASSERT_TRUE(draw_all_ahead());
  EXPECT_THAT(kept_tabs(), IsEmpty()) << "nothing is drawn ahead of the page shown";
  window::on_prepare(state());
  ASSERT_TRUE(state().renderer->frame);
  ASSERT_TRUE(window::draw_ahead(state())) << "a slice at a time";
  ASSERT_TRUE(draw_all_ahead());
  EXPECT_THAT(kept_tabs(), ElementsAre(5, 3, 6, 2, 7, 1));
  EXPECT_FALSE(IsWindowVisible(hwnd_));
  for (const render::KeptFrame& kept : state().renderer->kept_frames) {
    SCOPED_TRACE(kept.tab);
    ASSERT_TRUE(kept.shown.page);
    EXPECT_EQ(kept.shown.page->list, kept.tab % 3 == 2) << "the page of its own tab";
    ASSERT_TRUE(kept.shown.tab_strip);
    EXPECT_EQ(kept.shown.tab_strip->current, kept.tab) << "with its tab the current one";
  }
  EXPECT_FALSE(window::draw_ahead(state())) << "done until something changes";

  // A renamed tile on a page drawn ahead is drawn there anew.
  state().change_config().library.tabs[3].items[0].name = "改名";
  ASSERT_TRUE(draw_all_ahead());
  const auto renamed =
      std::find_if(state().renderer->kept_frames.begin(), state().renderer->kept_frames.end(),
                   [](const render::KeptFrame& k) { return k.tab == 3; });
  ASSERT_NE(renamed, state().renderer->kept_frames.end());
  ASSERT_TRUE(renamed->shown.cells.at(0));
  EXPECT_EQ(renamed->shown.cells[0]->name, "改名");

  // Another current tab: the frames of tabs now far from it make room for
  // those now near it.
  state().change_config().library.last_tab = 0;
  window::on_prepare(state());
  ASSERT_TRUE(draw_all_ahead());
  EXPECT_THAT(kept_tabs(), UnorderedElementsAre(1, 2, 3, 4, 5, 6));
}

// --- The paint input -----------------------------------------------------------

using PaintInput = Paint;

TEST_F(PaintInput, TheTopBarShowsTheFocusedTilesDetailOrTheProductName) {
  model::Item text = tile(1, 0, ItemKind::text, "");
  text.target = "\n  first line  \nsecond";
  library().tabs = {tab_of({tile(0, 0, ItemKind::app, "C:\\Tools\\a.exe"), text,
                            tile(0, 0, ItemKind::url, "https://second.example/")})};
  struct Case {
    std::optional<layout::Cell> focus;
    std::string text;
  };
  const Case cases[] = {
      {std::nullopt, "Vorlapan"},
      {layout::Cell{0, 0}, "C:\\Tools\\a.exe"},  // the first tile of that cell
      {layout::Cell{1, 0}, model::detail_text(text)},
      {layout::Cell{0, 1}, "Vorlapan"},  // an empty cell
      {layout::Cell{9, 9}, "Vorlapan"},
  };
  for (const Case& c : cases) {
    state().key_focus = c.focus;
    const render::PaintInput input = window::paint_input(state());
    EXPECT_EQ(input.top_text, c.text);
    EXPECT_EQ(input.hot_cell, c.focus);
  }
  library().tabs.clear();
  state().key_focus = layout::Cell{0, 0};
  EXPECT_EQ(window::paint_input(state()).top_text, "Vorlapan");
}

TEST_F(PaintInput, TheCurrentTabsOwnBackgroundOrElseTheGlobalOne) {
  state().change_config().settings.background = model::BackgroundColor{0x123456};
  model::Tab own = tab_of({});
  own.background = model::BackgroundColor{0xABCDEF};
  library().tabs = {own, tab_of({})};
  struct Case {
    std::uint64_t last_tab;
    model::Color color;
    std::size_t current;
  };
  for (const Case c : {Case{0, 0xABCDEF, 0}, Case{1, 0x123456, 1}, Case{7, 0x123456, 1}}) {
    library().last_tab = c.last_tab;
    const render::PaintInput input = window::paint_input(state());
    EXPECT_EQ(input.background, model::Background{model::BackgroundColor{c.color}});
    EXPECT_EQ(input.current_tab, c.current);
    EXPECT_EQ(input.picture, nullptr);
  }
  library().tabs.clear();
  const render::PaintInput empty = window::paint_input(state());
  EXPECT_EQ(empty.current_tab, 0u);
  EXPECT_THAT(empty.list_order, IsEmpty());
  EXPECT_EQ(empty.background, state().config.settings.background);
}

TEST_F(PaintInput, CarriesTheSettingsTheTabsAndTheCaches) {
  model::Settings& settings = state().change_config().settings;
  settings.theme = model::Theme::night;
  settings.hover_light = 25;
  settings.name_outline = std::nullopt;
  settings.name_line = 1.5f;
  settings.tile_border = 0x010203;
  settings.hover_border = 0x040506;
  settings.border_px = 3;
  settings.hover_border_px = 4;
  settings.tile_look.show_name = false;
  settings.tile_look.text_band = 60;
  settings.fonts.name.face = "IPAGothic";
  state().dpi = 144;
  state().pinned = true;
  library().tabs = {tab_of({}),
                    tab_of({tile(2, 1, ItemKind::app, "b"), tile(0, 3, ItemKind::app, "a"),
                            tile(0, 1, ItemKind::app, "c")},
                           model::View::list)};
  library().last_tab = 1;

  const render::PaintInput input = window::paint_input(state());
  EXPECT_EQ(input.palette, render::palette_for(model::Theme::night));
  EXPECT_EQ(input.tile_display.name_outline, std::nullopt);
  EXPECT_EQ(input.tile_display.name_line, 1.5f);
  EXPECT_EQ(input.tile_display.tile_border, 0x010203u);
  EXPECT_EQ(input.tile_display.hover_border, 0x040506u);
  EXPECT_FLOAT_EQ(input.tile_display.hover_light, 0.25f);
  EXPECT_EQ(input.tile_display.tile_look, settings.tile_look);
  EXPECT_EQ(input.tile_display.border_px, 3);
  EXPECT_EQ(input.tile_display.hover_border_px, 4);
  EXPECT_EQ(input.fonts, settings.fonts);
  EXPECT_EQ(input.layout, window::layout_metrics(state()));
  EXPECT_EQ(input.tabs, &library().tabs);
  EXPECT_EQ(input.icon_pixels, &state().icon_pixels);
  EXPECT_EQ(input.stock_pixels, &state().stock_pixels);
  EXPECT_THAT(input.list_order,
              ElementsAre(layout::Cell{0, 1}, layout::Cell{0, 3}, layout::Cell{2, 1}));
  EXPECT_EQ(input.list_icon_px, 24u);
  EXPECT_TRUE(input.list_view);
  EXPECT_TRUE(input.pinned);
  EXPECT_EQ(input.drop_target.kind, render::DropTarget::Kind::none);
  EXPECT_EQ(input.hovered_tab, std::nullopt);
  EXPECT_EQ(input.tab_insert, std::nullopt);

  library().last_tab = 0;
  settings.theme = model::Theme::light;
  const render::PaintInput tiles = window::paint_input(state());
  EXPECT_FALSE(tiles.list_view);
  EXPECT_EQ(tiles.palette, render::palette_for(model::Theme::light));
}

// --- Background pictures -------------------------------------------------------

using Pictures = Paint;

TEST_F(Pictures, APictureFromElsewhereIsCopiedAndEveryBackgroundNamingItIsPointedAtTheCopy) {
  const fs::path original = root_ / L"Photos" / L"Bild.bmp";
  write_file(original, bmp_bytes(3, 2));
  const std::string first = utf8(original);
  const std::string shouted = utf8(root_ / L"PHOTOS" / L"BILD.BMP");
  state().change_config().settings.background = picture(shouted);
  model::Tab own = tab_of({});
  own.background = picture(first);
  model::Tab other = tab_of({});
  other.background = picture(shouted);
  library().tabs = {own, other, tab_of({})};
  state().shown = true;
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);

  window::on_paint(state());
  auto& images = state().picture_images;
  // Only the result: a paint would validate the window again.
  ASSERT_TRUE(pump_until([&] { return images.contains(first); }, window::WM_APP_PICTURE_LOADED));
  const std::string copy = utf8(window::pictures_folder(state()) / L"Bild.bmp");
  EXPECT_EQ(read_config(), state().config);
  EXPECT_EQ(picture_path(state().config.settings.background), copy);
  EXPECT_EQ(picture_path(*library().tabs[0].background), copy);
  EXPECT_EQ(picture_path(*library().tabs[1].background), copy);
  ASSERT_NE(images.at(first), nullptr);
  EXPECT_EQ(images.at(first)->width, 3u);
  EXPECT_EQ(images.at(first)->height, 2u);
  EXPECT_EQ(images.at(copy), images.at(first));
  EXPECT_TRUE(needs_paint());

  const render::PaintInput input = window::paint_input(state());
  EXPECT_EQ(picture_path(input.background), copy);
  EXPECT_EQ(input.picture, images.at(first));

  // The copy is known, so no paint loads anything again, whichever tab.
  const auto loading = state().pictures_loading;
  EXPECT_EQ(loading, (std::unordered_set<std::string>{first, copy}));
  for (std::uint64_t t : {0, 1, 2}) {
    library().last_tab = t;
    window::on_paint(state());
  }
  EXPECT_EQ(state().pictures_loading, loading);
  EXPECT_EQ(fs::file_size(copy), bmp_bytes(3, 2).size());
}

TEST_F(Pictures, AConfigurationNamingTheFirstPathAgainIsPointedAtTheCopyWithoutLoading) {
  const fs::path original = root_ / L"Photos" / L"海.bmp";
  write_file(original, bmp_bytes(4, 4));
  const std::string first = utf8(original);
  state().change_config().settings.background = picture(first);
  library().tabs = {tab_of({})};
  window::on_paint(state());
  ASSERT_TRUE(pump_until([&] { return state().picture_images.contains(first); }));
  const std::string copy = picture_path(state().config.settings.background);
  ASSERT_NE(copy, first);

  // As after a restore of an older configuration; the file is gone by now.
  fs::remove(original);
  state().change_config().settings.background = picture(first);
  model::Tab tab = tab_of({});
  tab.background = picture(first);
  library().tabs.push_back(tab);
  const auto loading = state().pictures_loading;
  const auto images = state().picture_images;
  window::on_paint(state());
  ASSERT_TRUE(pump_until([&] {
    return picture_path(state().config.settings.background) == copy &&
           picture_path(*library().tabs[1].background) == copy;
  }));
  EXPECT_EQ(read_config(), state().config);
  EXPECT_EQ(state().pictures_loading, loading);
  EXPECT_EQ(state().picture_images, images);
}

TEST_F(Pictures, APictureThatCannotBeShownIsDrawnWithoutAndNotTriedAgain) {
  write_file(root_ / L"broken.png", "not a picture at all");
  const std::string cases[] = {utf8(root_ / L"broken.png"), utf8(root_ / L"missing.jpg"), ""};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    state().change_config().settings.background = picture(path);
    window::on_paint(state());
    ASSERT_TRUE(pump_until([&] { return state().picture_images.contains(path); }));
    EXPECT_EQ(state().picture_images.at(path), nullptr);
    EXPECT_EQ(window::paint_input(state()).picture, nullptr);
    // Neither copied nor renamed in the configuration.
    EXPECT_EQ(picture_path(state().config.settings.background), path);
    const auto loading = state().pictures_loading;
    window::on_paint(state());
    EXPECT_EQ(state().pictures_loading, loading);
  }
  EXPECT_FALSE(fs::exists(window::pictures_folder(state())));
  EXPECT_FALSE(fs::exists(state().data_dir / L"config.json"));
}

TEST_F(Pictures, APictureInThePictureFolderIsUsedWhereItIs) {
  const fs::path inside = window::pictures_folder(state()) / L"ねこ.bmp";
  write_file(inside, bmp_bytes(2, 2));
  const std::string path = utf8(inside);
  model::Tab tab = tab_of({});
  tab.background = picture(path);
  library().tabs = {tab};
  window::on_paint(state());
  ASSERT_TRUE(pump_until([&] { return state().picture_images.contains(path); }));
  EXPECT_NE(state().picture_images.at(path), nullptr);
  EXPECT_THAT(state().picture_redirects, IsEmpty());
  EXPECT_EQ(picture_path(*library().tabs[0].background), path);
  EXPECT_FALSE(fs::exists(state().data_dir / L"config.json"));
  EXPECT_EQ(window::paint_input(state()).picture, state().picture_images.at(path));
}

// A picture on a path that does not answer holds its loader: only a few
// pictures load at once and a few more wait; one asked for beyond them is
// asked for again by a later paint, so that every tab's picture arrives once
// the loaders go on, the tab shown without a switch.
TEST_F(Pictures, PicturesLoadOnAFewWorkersAndEveryTabsPictureStillArrives) {
  HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(gate);
  std::atomic<int> started{0};
  state().picture_workers = workers::BoundedPool::make(
      window::PICTURES_RUNNING, window::PICTURES_WAITING, [&](std::function<void()> body) {
        ++started;
        std::thread([gate, body = std::move(body)] {
          WaitForSingleObject(gate, INFINITE);
          body();
        }).detach();
        return true;
      });
  const std::size_t count = window::PICTURES_RUNNING + window::PICTURES_WAITING + 2;
  std::vector<std::string> paths;
  library().tabs.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const fs::path file = window::pictures_folder(state()) / (L"絵" + std::to_wstring(i) + L".bmp");
    write_file(file, bmp_bytes(2, 3));
    paths.push_back(utf8(file));
    model::Tab tab = tab_of({});
    tab.background = picture(paths.back());
    library().tabs.push_back(std::move(tab));
  }
  for (std::size_t t = 0; t < count; ++t) {
    library().last_tab = t;
    window::on_paint(state());
  }
  EXPECT_EQ(started.load(), static_cast<int>(window::PICTURES_RUNNING)) << "threads started";
  EXPECT_EQ(state().picture_workers->waiting(), window::PICTURES_WAITING);
  EXPECT_FALSE(state().pictures_loading.contains(paths.back())) << "refused, not loading";

  // The last tab is shown: the arrivals' repaints ask for its picture again.
  state().shown = true;
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  SetEvent(gate);
  EXPECT_TRUE(pump_until([&] { return state().picture_images.contains(paths.back()); }));
  for (std::size_t t = 0; t < count; ++t) {
    SCOPED_TRACE(t);
    library().last_tab = t;
    window::on_paint(state());
    ASSERT_TRUE(pump_until([&] { return state().picture_images.contains(paths[t]); }));
    ASSERT_NE(state().picture_images.at(paths[t]), nullptr);
    EXPECT_EQ(window::paint_input(state()).picture, state().picture_images.at(paths[t]));
  }
  ShowWindow(hwnd_, SW_HIDE);
  state().picture_workers.reset();  // its starter names this test's locals
  CloseHandle(gate);
}


}  // namespace
