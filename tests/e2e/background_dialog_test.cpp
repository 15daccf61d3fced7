// The background dialog and the imported-pictures dialog as a user works
// them from the tab menu: a file that is no picture told in the preview, a
// picture with transparent parts chosen and its preview read from the screen
// at two opacities (transparency shows the page grey, as in the window), the
// choice saved; the picture folder listed, the
// pictures in use and the built-in ones refused for deletion, one moved to
// the Recycle Bin, and one chosen back into the background dialog.
#include <windows.h>

#include <commctrl.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/dialogs/dialog_ids.h"
#include "app/render/icons.h"
#include "tests/e2e/dialog_probe.h"
#include "tests/e2e/launcher_fixture.h"
#include "tests/e2e/photo_file.h"

namespace e2e {
namespace {

constexpr std::uint32_t PAGE_GREY = 0x8E8E8E;

void put32(std::string& out, std::uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out += static_cast<char>(v >> shift & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  put32(png, static_cast<std::uint32_t>(
                 crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A width × height PNG with straight alpha: the left half opaque in the
// colour, the right half fully transparent.
std::string half_clear_png(std::uint32_t width, std::uint32_t height, std::uint32_t colour) {
  std::string raw;
  for (std::uint32_t y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    for (std::uint32_t x = 0; x < width; ++x) {
      const bool opaque = x < width / 2;
      raw += static_cast<char>(opaque ? colour >> 16 & 0xFF : 0);
      raw += static_cast<char>(opaque ? colour >> 8 & 0xFF : 0);
      raw += static_cast<char>(opaque ? colour & 0xFF : 0);
      raw += static_cast<char>(opaque ? 0xFF : 0);
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
           reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  packed.resize(packed_size);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(header, width);
  put32(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  return png;
}

// The PNG with its header chunk claiming another size, its checksum made
// good again.
std::string png_claiming(std::string png, std::uint32_t width, std::uint32_t height) {
  std::string sides;
  put32(sides, width);
  put32(sides, height);
  png.replace(16, 8, sides);
  std::string checksum;
  put32(checksum, static_cast<std::uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
  png.replace(29, 4, checksum);
  return png;
}

// The headers of a JPEG up to its scan, claiming width × height pixels, in
// a few dozen bytes.
std::string jpeg_claiming(std::uint16_t width, std::uint16_t height) {
  std::string jpeg = {'\xFF', '\xD8', '\xFF', '\xC0', 0, 11, 8};
  for (const std::uint16_t side : {height, width}) {
    jpeg += static_cast<char>(side >> 8);
    jpeg += static_cast<char>(side & 0xFF);
  }
  jpeg += {1, 1, 0x11, 0};
  jpeg += {'\xFF', '\xDA', 0, 8, 1, 1, 0, 0, 0x3F, 0};
  return jpeg + std::string(16, '\0') + "\xFF\xD9";
}

int list_count(const DialogProbe& d) {
  return static_cast<int>(SendMessageW(d.item(IDC_PICTURES_LIST), LVM_GETITEMCOUNT, 0, 0));
}
int list_selection(const DialogProbe& d) {
  return static_cast<int>(SendMessageW(d.item(IDC_PICTURES_LIST), LVM_GETNEXTITEM,
                                       static_cast<WPARAM>(-1), LVNI_SELECTED));
}

class E2eBackgroundDialog : public MenuLauncherTest {
 protected:
  void SetUp() override {
    MenuLauncherTest::SetUp();
    if (HasFatalFailure()) return;
    picture_ = temp_folder() / L"vorlapan-half.png";
    ASSERT_TRUE(write_file(picture_, half_clear_png(40, 20, 0xFF0000)));
    config_ = model::first_run_config();
    config_.library.cols = 4;
    config_.library.rows = 3;
    config_.library.tabs = {tab("一"), tab("二")};
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(picture_, ignored);
    MenuLauncherTest::TearDown();
  }

  std::optional<DialogProbe> open_background(std::size_t tab_index) {
    const auto menu = menu_at(tab_point(tab_index));
    if (!menu) return std::nullopt;
    choose_item(*menu, "タブの背景...");
    return wait_dialog(program_->id(), L"背景");
  }

  // The program's message box whose text holds the words, once it is up.
  std::optional<MessageBoxInfo> wait_box_saying(std::string_view words) {
    std::optional<MessageBoxInfo> found;
    wait_until([&] {
      for (MessageBoxInfo& box : message_boxes(program_->id()))
        if (box.text.find(words) != std::string::npos) {
          found = std::move(box);
          return true;
        }
      return false;
    });
    return found;
  }

  static void answer(const MessageBoxInfo& box, int button) {
    PostMessageW(box.hwnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box.hwnd, button)));
  }

  void expect_box(std::string_view text) {
    const auto box = wait_box_saying(text);
    ASSERT_TRUE(box) << describe(message_boxes(program_->id()));
    EXPECT_EQ(box->caption, "Vorlapan");
    close_message_box(box->hwnd);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(box->hwnd); }));
  }

  std::filesystem::path picture_;
};

TEST_F(E2eBackgroundDialog, APictureIsPreviewedOverThePageGreyAndSaved) {
  start_shown();
  const auto dialog = open_background(0);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->visible(IDC_BACK_FOLLOW));
  EXPECT_TRUE(dialog->checked(IDC_BACK_FOLLOW)) << "the tab follows the global background";
  EXPECT_EQ(dialog->entries(IDC_BACK_FIT),
            (std::vector<std::string>{"ページ幅に合わせる", "拡大して表示", "並べて表示"}));
  EXPECT_EQ(dialog->entries(IDC_BACK_OPACITY),
            (std::vector<std::string>{"100%", "80%", "60%", "40%", "20%"}));
  EXPECT_FALSE(dialog->enabled(IDC_BACK_PATH));
  EXPECT_FALSE(dialog->enabled(IDC_BACK_CHOOSE));

  dialog->click(IDC_BACK_PICTURE);
  ASSERT_TRUE(wait_until([&] {
    return dialog->enabled(IDC_BACK_PATH) && dialog->enabled(IDC_BACK_BROWSE) &&
           dialog->enabled(IDC_BACK_LIST) && dialog->enabled(IDC_BACK_FIT) &&
           dialog->enabled(IDC_BACK_OPACITY);
  }));
  EXPECT_FALSE(dialog->enabled(IDC_BACK_CHOOSE));

  dialog->click(IDOK);
  expect_box("画像ファイルを選択してください");
  EXPECT_TRUE(dialog->open()) << "an empty path keeps the dialog";

  const RECT r = dialog->screen_rect(IDC_BACK_PREVIEW);
  const int inner_w = r.right - r.left - 2;
  const POINT opaque{r.left + 1 + inner_w / 4, (r.top + r.bottom) / 2};
  const POINT clear{r.left + 1 + inner_w * 3 / 4, (r.top + r.bottom) / 2};
  // "画像を読み込めません" is written in dark red across the middle.
  const auto dark_red_written = [&] {
    for (int x = r.left + 1; x < r.right - 1; ++x)
      if (near_colour(screen_pixel(x, (r.top + r.bottom) / 2), 0xC00000, 40)) return true;
    return false;
  };
  // A picture past what one decode may cost is told as one that is none.
  const struct {
    const wchar_t* name;
    std::string bytes;
  } unreadable[] = {
      {L"vorlapan-not-a-picture.png", "text, not a picture"},
      {L"vorlapan-10000x10000.png", png_claiming(half_clear_png(40, 20, 0xFF0000), 10000, 10000)},
      {L"vorlapan-lying.jpg", jpeg_claiming(16000, 16000)},
  };
  for (const auto& file : unreadable) {
    const std::filesystem::path path = temp_folder() / file.name;
    ASSERT_TRUE(write_file(path, file.bytes));
    dialog->set_text(IDC_BACK_PATH, to_utf8(path.wstring()));
    dialog->leave(IDC_BACK_PATH);
    EXPECT_TRUE(wait_until(dark_red_written)) << to_utf8(file.name);
    std::filesystem::remove(path);
    dialog->set_text(IDC_BACK_PATH, "");
    dialog->leave(IDC_BACK_PATH);
    EXPECT_TRUE(wait_until([&] { return !dark_red_written(); })) << "an empty path clears it";
  }

  dialog->set_text(IDC_BACK_PATH, "  " + to_utf8(picture_.wstring()) + " ");
  dialog->leave(IDC_BACK_PATH);
  const auto shows = [&](std::uint32_t left, std::uint32_t right) {
    return wait_until([&] {
      return near_colour(screen_pixel(opaque.x, opaque.y), left, 6) &&
             near_colour(screen_pixel(clear.x, clear.y), right, 6);
    });
  };
  EXPECT_TRUE(shows(0xFF0000, PAGE_GREY))
      << std::hex << screen_pixel(opaque.x, opaque.y).value_or(0) << " "
      << screen_pixel(clear.x, clear.y).value_or(0);
  // 40 %: red is 255 × 0.4 + 142 × 0.6 = 187, the others 142 × 0.6 = 85;
  // the clear half stays the grey.
  dialog->select(IDC_BACK_OPACITY, 3);
  EXPECT_TRUE(shows(0xBB5555, PAGE_GREY))
      << std::hex << screen_pixel(opaque.x, opaque.y).value_or(0) << " "
      << screen_pixel(clear.x, clear.y).value_or(0);
  screenshot("background-preview");

  dialog->select(IDC_BACK_FIT, 2);
  dialog->click(IDOK);
  ASSERT_TRUE(wait_dialog_closed(*dialog));
  const auto saved = saved_change();
  ASSERT_TRUE(saved);
  ASSERT_TRUE(saved->library.tabs[0].background);
  const auto* image = std::get_if<model::BackgroundImage>(&*saved->library.tabs[0].background);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->fit, model::Fit::tile);
  EXPECT_EQ(image->opacity, 40);
  EXPECT_EQ(std::filesystem::path(to_utf16(image->path)).filename(), picture_.filename());
  EXPECT_FALSE(saved->library.tabs[1].background) << "the other tab still follows";
}

// A large photo takes a while to preview; a path typed after it, or an
// emptied one, is what the preview shows, and the photo's late answer never
// replaces it, however long it is watched for.
TEST_F(E2eBackgroundDialog, ASlowerEarlierPreviewNeverShowsOverALaterOrEmptiedPath) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  const std::filesystem::path slow = temp_folder() / L"vorlapan-slow-green.jpg";
  ASSERT_TRUE(write_photo_jpeg(slow, 8000, 8000, [](UINT, UINT, BYTE* bgr) {
    bgr[0] = 0;
    bgr[1] = 0xFF;
    bgr[2] = 0;
  }));
  // As long as the dialog's own read of it takes, on this machine now.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(icons::decode_image_file(slow, 512));
  const auto decode =
      std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - started);
  const Millis watch = std::max<Millis>(3s, 4 * decode);

  start_shown();
  const auto dialog = open_background(0);
  ASSERT_TRUE(dialog);
  dialog->click(IDC_BACK_PICTURE);
  ASSERT_TRUE(wait_until([&] { return dialog->enabled(IDC_BACK_PATH); }));
  const RECT r = dialog->screen_rect(IDC_BACK_PREVIEW);
  const POINT left{r.left + 1 + (r.right - r.left - 2) / 4, (r.top + r.bottom) / 2};
  const auto green_seen_within = [&](Millis duration) {
    bool seen = false;
    wait_until(
        [&] {
          seen = seen || near_colour(screen_pixel(left.x, left.y), 0x00FF00, 40);
          return false;
        },
        duration);
    return seen;
  };
  const auto choose = [&](const std::string& path) {
    dialog->set_text(IDC_BACK_PATH, path);
    dialog->leave(IDC_BACK_PATH);
  };

  choose(to_utf8(slow.wstring()));
  ASSERT_TRUE(wait_until([&] { return near_colour(screen_pixel(left.x, left.y), 0x00FF00, 40); },
                         std::max<Millis>(PATIENCE, 4 * decode)))
      << "the photo is previewed when nothing follows it";

  for (const bool emptied : {false, true}) {
    choose("");
    ASSERT_TRUE(
        wait_until([&] { return !near_colour(screen_pixel(left.x, left.y), 0x00FF00, 40); }));
    choose(to_utf8(slow.wstring()));
    choose(emptied ? "" : to_utf8(picture_.wstring()));
    if (!emptied) {
      EXPECT_TRUE(wait_until([&] {
        return near_colour(screen_pixel(left.x, left.y), 0xFF0000, 6);
      })) << "the later picture is shown";
    }
    EXPECT_FALSE(green_seen_within(watch))
        << (emptied ? "the emptied path" : "the later picture") << " was covered by the photo";
  }
  dialog->click(IDCANCEL);
  EXPECT_TRUE(wait_dialog_closed(*dialog));
  std::error_code ignored;
  std::filesystem::remove(slow, ignored);
  CoUninitialize();
}

TEST_F(E2eBackgroundDialog, ImportedPicturesAreListedAndOnlyAnUnusedOneOfOursDeleted) {
  const std::filesystem::path pictures = data_dir() / L"pictures";
  std::filesystem::create_directories(pictures);
  ASSERT_TRUE(write_file(pictures / L"a_used.png", half_clear_png(40, 20, 0x00FF00)));
  ASSERT_TRUE(write_file(pictures / L"b_spare.png", half_clear_png(40, 20, 0x0000FF)));
  std::string used = to_utf8((pictures / L"A_USED.PNG").wstring());
  config_.library.tabs[1].background = model::BackgroundImage{used, model::Fit::fill, 100};
  start_shown();

  const auto background = open_background(0);
  ASSERT_TRUE(background);
  background->click(IDC_BACK_PICTURE);
  ASSERT_TRUE(wait_until([&] { return background->enabled(IDC_BACK_LIST); }));
  background->click(IDC_BACK_LIST);
  const auto list = wait_dialog(program_->id(), L"取り込んだ画像");
  ASSERT_TRUE(list);
  ASSERT_TRUE(wait_until([&] { return list_count(*list) == 11; }))
      << list_count(*list) << ": the two of ours and the nine built in";
  EXPECT_EQ(list_selection(*list), 0);
  // The list, filled without drawing, is drawn once full: the second
  // thumbnail (the first is tinted as selected), blue on its left half, is
  // on the screen, one icon spacing (a side and an eighth) right.
  const RECT area = list->screen_rect(IDC_PICTURES_LIST);
  const int side = static_cast<int>(GetDpiForSystem());
  const int spacing = side + side / 8;
  const auto blue_across_the_second = [&] {
    for (int x = area.left + 2 + spacing; x < area.left + 2 + 2 * spacing; x += 2)
      if (near_colour(screen_pixel(x, area.top + 4 + side / 2), 0x0000FF, 24)) return true;
    return false;
  };
  EXPECT_TRUE(wait_until(blue_across_the_second)) << "the thumbnails are drawn";

  list->click(IDC_PICTURES_DELETE);
  expect_box("この画像は背景に使っているので、削除できません。");

  ASSERT_TRUE(click(POINT{area.left + 2 + spacing + spacing / 2, area.top + 2 + spacing / 2}));
  ASSERT_TRUE(wait_until([&] { return list_selection(*list) == 1; }));
  for (const int button : {IDNO, IDYES}) {
    list->click(IDC_PICTURES_DELETE);
    const auto question = wait_box_saying("「b_spare.png」をごみ箱へ移しますか?");
    ASSERT_TRUE(question) << describe(message_boxes(program_->id()));
    answer(*question, button);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(question->hwnd); }));
    if (button == IDNO) {
      ASSERT_TRUE(sync_with(list->hwnd()));
      EXPECT_TRUE(path_exists(pictures / L"b_spare.png")) << "No keeps it";
      EXPECT_EQ(list_count(*list), 11);
    }
  }
  EXPECT_TRUE(wait_until([&] { return list_count(*list) == 10; }));
  EXPECT_FALSE(path_exists(pictures / L"b_spare.png"));
  EXPECT_TRUE(path_exists(pictures / L"a_used.png"));
  EXPECT_EQ(list_selection(*list), 1) << "the next picture takes the deleted one's place";

  // Item 1 is now ねこ.jpg, the first of the built-in pictures by name.
  list->click(IDC_PICTURES_DELETE);
  expect_box("この画像は最初から用意された画像なので、削除できません。");
  list->click(IDOK);
  ASSERT_TRUE(wait_dialog_closed(*list));
  EXPECT_EQ(std::filesystem::path(to_utf16(background->text(IDC_BACK_PATH))),
            pictures / L"ねこ.jpg");
  EXPECT_EQ(background->selected_text(IDC_BACK_FIT), "ページ幅に合わせる")
      << "the built-in picture's own placement";
  background->click(IDCANCEL);
  ASSERT_TRUE(wait_dialog_closed(*background));
  expect_unsaved();
}

}  // namespace
}  // namespace e2e
