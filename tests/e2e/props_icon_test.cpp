// The properties dialog's icon row and 取得 as a user works them: a picture
// chosen in the open dialog, another tile's icon chosen in the icon picker,
// and a page of the tests' own server on 127.0.0.1 fetched for its title
// and icon. Each icon ends up in the saved tile and is drawn on it.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dialogs/iconpick_ids.h"
#include "app/render/icons.h"
#include "tests/app/shell_links.h"
#include "tests/e2e/props_fixture.h"
#include "tests/web/web_server.h"

namespace e2e {
namespace {

using model::ItemKind;

constexpr model::Color PICTURE = 0x20C040;
constexpr model::Color PAGE_ICON = 0xC03020;
constexpr char SHELL32[] = "%SystemRoot%\\System32\\shell32.dll";

class E2ePropsIcon : public PropsDialogTest {
 protected:
  void SetUp() override {
    PropsDialogTest::SetUp();
    if (HasFatalFailure()) return;
    std::vector<model::Item> items;
    items.push_back(tile(ItemKind::text, "メモ", "こんにちは", 0, 0));
    items.push_back(tile(ItemKind::app, "殻", "C:\\windows\\notepad.exe", 0, 1));
    items.back().icon = model::IconRef{SHELL32, 4};
    // The same icon by another spelling of its file, and another icon.
    items.push_back(tile(ItemKind::app, "同じ", "C:\\windows\\notepad.exe", 0, 2));
    items.back().icon = model::IconRef{"C:\\windows\\system32\\SHELL32.dll", 4};
    items.push_back(tile(ItemKind::app, "別", "C:\\windows\\notepad.exe", 0, 3));
    items.back().icon = model::IconRef{SHELL32, 3};
    start_with(std::move(items));
  }

  std::string files(std::wstring_view name) const {
    return to_utf8((data_dir() / L"files" / name).wstring());
  }

  // The share of the upper half of the tile's icon box that shows the image;
  // the name may cover the lower half.
  double share_drawn(std::uint16_t row, std::uint16_t col, const icons::Image& image) const {
    const layout::Layout l = metrics();
    const std::uint32_t side = icons::tile_icon_size(l, model::TileStyle{});
    const layout::Rect box = layout::centered_box_in_cell(l, row, col, side);
    int points = 0, drawn = 0;
    for (std::uint32_t y = 4; y < side / 2; y += 3) {
      for (std::uint32_t x = 4; x + 4 < side; x += 3) {
        const std::size_t at =
            (std::size_t{y * image.height / side} * image.width + x * image.width / side) * 4;
        if (image.pixels[at + 3] < 250) continue;  // only where the icon is opaque
        ++points;
        const model::Color expected = image.pixels[at + 2] << 16 | image.pixels[at + 1] << 8 |
                                      image.pixels[at];
        const auto shown = screen_pixel(origin_.x + box.left + static_cast<int>(x),
                                        origin_.y + box.top + static_cast<int>(y));
        if (near_colour(shown, expected, 40)) ++drawn;
      }
    }
    return points ? static_cast<double>(drawn) / points : 0;
  }

  // The tile at the cell shows the icon of that file, made at its drawn size.
  bool drawn_from(std::uint16_t row, std::uint16_t col, const std::string& file,
                  std::int32_t index) const {
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // for the imaging component
    const auto image =
        icons::extract_icon(file, index, icons::tile_icon_size(metrics(), model::TileStyle{}));
    if (!image) {
      ADD_FAILURE() << "no icon in " << file;
      return false;
    }
    return wait_until([&] { return share_drawn(row, col, *image) >= 0.8; });
  }
};

TEST_F(E2ePropsIcon, APictureBecomesAnIcoInFilesAndIsDrawnOnTheTile) {
  const std::filesystem::path picture = temp_folder() / L"写真.bmp";
  ASSERT_TRUE(write_file(picture, solid_bmp(64, 64, PICTURE)));
  const auto dialog = open_props(0, 0);
  ASSERT_TRUE(dialog);
  choose_icon_entry(*dialog, "画像から選ぶ...");
  ASSERT_TRUE(open_in_file_dialog(*dialog, picture));
  const std::string made = files(L"写真.ico");
  EXPECT_TRUE(wait_until([&] { return dialog->text(IDC_ICON_LABEL) == made + ",0"; }))
      << dialog->text(IDC_ICON_LABEL);

  const auto saved = ok_and_saved(*dialog, 0, 0);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->icon, (model::IconRef{made, 0}));
  const auto bytes = read_file(data_dir() / L"files" / L"写真.ico");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(0, 4), std::string("\0\0\1\0", 4)) << "an icon file";
  EXPECT_TRUE(drawn_from(0, 0, made, 0));
  screenshot(test_name());
  std::filesystem::remove(picture);
}

// A picture that cannot be made an icon is told, and the tile keeps the
// icon it had: no file is made for it.
TEST_F(E2ePropsIcon, APictureThatCannotBeAnIconIsToldAndTheOldIconStays) {
  const std::filesystem::path broken = temp_folder() / L"壊れた.png";
  ASSERT_TRUE(write_file(broken, "not a picture at all"));
  const auto dialog = open_props(0, 1);
  ASSERT_TRUE(dialog);
  const std::string old_label = std::string(SHELL32) + ",4";
  ASSERT_EQ(dialog->text(IDC_ICON_LABEL), old_label);
  choose_icon_entry(*dialog, "画像から選ぶ...");
  ASSERT_TRUE(open_in_file_dialog(*dialog, broken));
  const auto box = wait_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(0xFFFF), "この画像はアイコンにできませんでした。");
  close_message_box(box->hwnd());
  ASSERT_TRUE(wait_dialog_closed(*box));
  EXPECT_EQ(dialog->text(IDC_ICON_LABEL), old_label);
  EXPECT_FALSE(path_exists(data_dir() / L"files" / L"壊れた.ico"));

  dialog->set_text(IDC_TIP, "まだ殻");
  const auto saved = ok_and_saved(*dialog, 0, 1);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->icon, (model::IconRef{SHELL32, 4}));
  std::filesystem::remove(broken);
}

TEST_F(E2ePropsIcon, AnotherTilesIconIsChosenInThePickerAndDrawnOnTheTile) {
  const auto dialog = open_props(0, 0);
  ASSERT_TRUE(dialog);
  choose_icon_entry(*dialog, "ほかのタイルのアイコンから選ぶ...");
  const auto picker = wait_dialog(program_->id(), L"アイコンを選ぶ");
  ASSERT_TRUE(picker);
  const HWND list = picker->item(IDC_ICONPICK_LIST);
  const auto entries = [&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); };
  ASSERT_TRUE(wait_until([&] { return entries() >= 2; })) << "the other tiles' icons are listed";
  pump_for(500ms);
  EXPECT_EQ(entries(), 2) << "two files of one look are one entry";
  screenshot(test_name() + ".picker");
  ASSERT_TRUE(xdotool("key Home Return"));
  ASSERT_TRUE(wait_dialog_closed(*picker));
  EXPECT_TRUE(wait_until(
      [&] { return dialog->text(IDC_ICON_LABEL) == std::string(SHELL32) + ",4"; }))
      << dialog->text(IDC_ICON_LABEL);

  const auto saved = ok_and_saved(*dialog, 0, 0);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->icon, (model::IconRef{SHELL32, 4})) << "the same reference, no file made";
  EXPECT_TRUE(drawn_from(0, 0, SHELL32, 4));
}

TEST_F(E2ePropsIcon, FetchingAPageFillsTheNameAndTheIconOnce) {
  webtest::Site site;
  ASSERT_TRUE(site.ready());
  const std::string icon = "/ico/16,32,48,64?color=C03020,C03020,C03020,C03020";
  const std::string page = site.page("<html><head><title>テストのページ</title><link rel=\"icon\" href=\"" +
                                     icon + "\"></head><body></body></html>");
  const auto dialog = open_props(1, 1);
  ASSERT_TRUE(dialog);
  dialog->select(IDC_KIND, 4);
  dialog->set_text(IDC_NAME, "手で付けた名前");
  dialog->set_text(IDC_TARGET, " " + page + " ");
  EXPECT_EQ(dialog->text(IDC_BROWSE), "取得");
  // A second press while the first fetch runs starts none.
  PostMessageW(dialog->hwnd(), WM_COMMAND, MAKEWPARAM(IDC_BROWSE, BN_CLICKED),
               reinterpret_cast<LPARAM>(dialog->item(IDC_BROWSE)));
  PostMessageW(dialog->hwnd(), WM_COMMAND, MAKEWPARAM(IDC_BROWSE, BN_CLICKED),
               reinterpret_cast<LPARAM>(dialog->item(IDC_BROWSE)));
  const std::string made = files(L"127.0.0.1.ico");
  EXPECT_TRUE(wait_until([&] {
    return dialog->text(IDC_NAME) == "テストのページ" && dialog->text(IDC_ICON_LABEL) == made + ",0";
  })) << dialog->text(IDC_NAME) << " " << dialog->text(IDC_ICON_LABEL);
  EXPECT_TRUE(wait_until([&] { return dialog->enabled(IDC_BROWSE); }));
  EXPECT_EQ(dialog->text(IDC_BROWSE), "取得");
  const std::vector<std::string> requests = site.requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const std::string& line) { return line.find("/html?") != std::string::npos; }),
            1)
      << "one fetch of the page";

  const auto saved = ok_and_saved(*dialog, 1, 1);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->kind, ItemKind::url);
  EXPECT_EQ(saved->name, "テストのページ");
  EXPECT_EQ(saved->icon, (model::IconRef{made, 0}));
  EXPECT_TRUE(path_exists(data_dir() / L"files" / L"127.0.0.1.ico"));
  EXPECT_TRUE(drawn_from(1, 1, made, 0));
  screenshot(test_name());
}

TEST_F(E2ePropsIcon, AFetchThatFindsNothingOrNoPageSaysSo) {
  webtest::Site site({{"/favicon.ico", "ico/32,64"}});
  ASSERT_TRUE(site.ready());
  const auto dialog = open_props(1, 2);
  ASSERT_TRUE(dialog);
  dialog->select(IDC_KIND, 4);

  dialog->set_text(IDC_TARGET, "http://127.0.0.1:1/");
  EXPECT_EQ(box_after_click(*dialog, IDC_BROWSE), "ページの情報を取得できませんでした");
  EXPECT_EQ(dialog->text(IDC_ICON_LABEL), "自動");

  // No page, but the site's icon: both are applied and the user is told.
  dialog->set_text(IDC_TARGET, site.url("/status/404"));
  EXPECT_EQ(box_after_click(*dialog, IDC_BROWSE), "ページを読み込めませんでした。URL を確かめてください。");
  EXPECT_EQ(dialog->text(IDC_NAME), "127.0.0.1");
  EXPECT_EQ(dialog->text(IDC_ICON_LABEL), files(L"127.0.0.1.ico") + ",0");
  dialog->click(IDCANCEL);
  ASSERT_TRUE(wait_dialog_closed(*dialog));
  expect_unsaved();
}

// The dialog saves an icon file for each shortcut read, page fetched and
// picture chosen, before it knows which the tile will keep. At its end the
// files folder keeps only what was there before and, after OK, the one icon
// the tile names: キャンセル leaves none of the dialog's, and an icon
// replaced by a later choice goes too.
TEST_F(E2ePropsIcon, OnlyTheIconTheTileKeepsIsLeftOfThoseTheDialogMade) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  webtest::Site site;
  ASSERT_TRUE(site.ready());
  const std::string page = site.page(
      "<html><head><title>頁</title><link rel=\"icon\" href=\"/ico/16,32,48,64\"></head></html>");
  const std::filesystem::path shortcut = temp_folder() / L"メモ帳.lnk";
  ASSERT_TRUE(test::write_link(shortcut, {.target = L"C:\\windows\\notepad.exe",
                                          .icon_file = L"C:\\windows\\system32\\shell32.dll",
                                          .icon_index = 3}));
  const std::filesystem::path picture = temp_folder() / L"写真.bmp";
  ASSERT_TRUE(write_file(picture, solid_bmp(32, 32, PICTURE)));
  const std::filesystem::path before = data_dir() / L"files" / L"前から.ico";
  std::filesystem::create_directories(before.parent_path());
  ASSERT_TRUE(write_file(before, "an icon of another day"));
  const auto files_left = [&] {
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir() / L"files"))
      names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto icon_shown = [&](const DialogProbe& dialog, std::wstring_view name) {
    const std::string label = files(name) + ",0";
    const bool shown = wait_until([&] { return dialog.text(IDC_ICON_LABEL) == label; });
    EXPECT_TRUE(shown) << dialog.text(IDC_ICON_LABEL) << " for " << label;
    return shown;
  };
  // The shortcut's icon, then the page's, each shown in the icon row.
  const auto shortcut_then_page = [&](const DialogProbe& dialog) {
    dialog.click(IDC_BROWSE);
    ASSERT_TRUE(open_in_file_dialog(dialog, shortcut));
    ASSERT_TRUE(icon_shown(dialog, L"メモ帳.ico"));
    dialog.select(IDC_KIND, 4);
    dialog.set_text(IDC_TARGET, page);
    dialog.click(IDC_BROWSE);
    ASSERT_TRUE(icon_shown(dialog, L"127.0.0.1.ico"));
  };

  const auto cancelled = open_props(1, 0);
  ASSERT_TRUE(cancelled);
  shortcut_then_page(*cancelled);
  if (HasFatalFailure()) return;
  EXPECT_EQ(files_left(), (std::vector<std::wstring>{L"127.0.0.1.ico", L"メモ帳.ico", L"前から.ico"}));
  cancelled->click(IDCANCEL);
  ASSERT_TRUE(wait_dialog_closed(*cancelled));
  EXPECT_TRUE(wait_until([&] { return files_left() == std::vector<std::wstring>{L"前から.ico"}; }))
      << "キャンセル leaves none of the dialog's icons";

  const auto kept = open_props(1, 0);
  ASSERT_TRUE(kept);
  shortcut_then_page(*kept);
  if (HasFatalFailure()) return;
  choose_icon_entry(*kept, "画像から選ぶ...");
  ASSERT_TRUE(open_in_file_dialog(*kept, picture));
  ASSERT_TRUE(icon_shown(*kept, L"写真.ico"));
  const auto saved = ok_and_saved(*kept, 1, 0);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->icon, (model::IconRef{files(L"写真.ico"), 0}));
  EXPECT_EQ(files_left(), (std::vector<std::wstring>{L"写真.ico", L"前から.ico"}))
      << "the icons replaced by a later choice are gone";
  EXPECT_TRUE(drawn_from(1, 0, files(L"写真.ico"), 0));
  std::filesystem::remove(shortcut);
  std::filesystem::remove(picture);
}

// While a fetch runs its button is greyed; an answer for an address that was
// changed meanwhile is dropped without a word.
TEST_F(E2ePropsIcon, AnAnswerForAnAddressChangedMeanwhileIsDropped) {
  webtest::Site site;
  ASSERT_TRUE(site.ready());
  const auto dialog = open_props(1, 3);
  ASSERT_TRUE(dialog);
  dialog->select(IDC_KIND, 4);
  dialog->set_text(IDC_NAME, "私の名前");
  dialog->set_text(IDC_TARGET, site.url("/slow/30?every=50"));
  dialog->click(IDC_BROWSE);
  EXPECT_TRUE(wait_until([&] { return dialog->text(IDC_BROWSE) == "取得中..."; }));
  EXPECT_FALSE(dialog->enabled(IDC_BROWSE));
  dialog->set_text(IDC_TARGET, site.url("/elsewhere"));
  EXPECT_TRUE(wait_until([&] { return dialog->enabled(IDC_BROWSE); }, 10s)) << "the fetch ended";
  EXPECT_EQ(dialog->text(IDC_BROWSE), "取得");
  EXPECT_EQ(dialog->text(IDC_NAME), "私の名前");
  EXPECT_EQ(dialog->text(IDC_ICON_LABEL), "自動");
  EXPECT_FALSE(find_dialog(program_->id(), PRODUCT_NAME)) << "no warning";
  dialog->click(IDCANCEL);
  ASSERT_TRUE(wait_dialog_closed(*dialog));
}

}  // namespace
}  // namespace e2e
