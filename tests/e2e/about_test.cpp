// The About box as a user sees it: opened from the caption menu at the
// pointer with the focus on 閉じる, its texts and logo read from the screen, the maker's page and the licence list
// opened through the shell's classes (pointed at the recording program),
// and the warning when the licence list has no program to open it.
#include <string>

#include "app/dialogs/about.h"
#include "app/dialogs/dialog_ids.h"
#include "tests/e2e/dialog_probe.h"
#include "tests/e2e/launcher_fixture.h"

namespace e2e {
namespace {

// A machine-wide class (the only ones Wine reads) pointed at a handler for
// the test, the previous one put back afterwards.
class ShellClass {
 public:
  ShellClass(std::wstring key, const std::wstring& handler) : key_(std::move(key)) {
    had_ = read_default(key_, previous_);
    const std::wstring command = L"\"" + handler + L"\" \"%1\"";
    const std::wstring sub = key_ + L"\\shell\\open\\command";
    RegSetKeyValueW(HKEY_CLASSES_ROOT, sub.c_str(), nullptr, REG_SZ, command.c_str(),
                    static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  }
  ~ShellClass() { RegDeleteTreeW(HKEY_CLASSES_ROOT, (key_ + L"\\shell\\open").c_str()); }

  static bool read_default(const std::wstring& key, std::wstring& value) {
    wchar_t data[512] = {};
    DWORD bytes = sizeof data;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, data,
                     &bytes) != ERROR_SUCCESS)
      return false;
    value = data;
    return true;
  }

 private:
  std::wstring key_;
  std::wstring previous_;
  bool had_ = false;
};

// .txt files opened by the handler, or by nothing at all.
class TextFileClass {
 public:
  TextFileClass() { had_ = ShellClass::read_default(L".txt", previous_); }
  void open_with(const std::wstring& handler) {
    set_default(L".txt", PROGID);
    handler_.emplace(PROGID, handler);
  }
  void open_with_nothing() {
    handler_.reset();
    RegDeleteKeyValueW(HKEY_CLASSES_ROOT, L".txt", nullptr);
  }
  ~TextFileClass() {
    handler_.reset();
    RegDeleteTreeW(HKEY_CLASSES_ROOT, PROGID);
    if (had_)
      set_default(L".txt", previous_);
    else
      RegDeleteKeyValueW(HKEY_CLASSES_ROOT, L".txt", nullptr);
  }

 private:
  static void set_default(const wchar_t* key, const std::wstring& value) {
    RegSetKeyValueW(HKEY_CLASSES_ROOT, key, nullptr, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  static constexpr wchar_t PROGID[] = L"Vorlapan.TestNotices";
  std::wstring previous_;
  bool had_ = false;
  std::optional<ShellClass> handler_;
};

class E2eAbout : public MenuLauncherTest {
 protected:
  void SetUp() override {
    MenuLauncherTest::SetUp();
    if (HasFatalFailure()) return;
    config_ = model::first_run_config();
    start_shown();
  }

  // From the caption menu of the top bar, where the pointer then is.
  std::optional<DialogProbe> open_about(POINT& pointer) {
    const layout::Rect bar = layout::frame_rects(metrics())[0];
    const POINT on_bar{origin_.x + bar.left + 40, origin_.y + (bar.top + bar.bottom) / 2};
    const auto menu = menu_at(on_bar);
    if (!menu) return std::nullopt;
    choose_item(*menu, "バージョン情報...");
    pointer = cursor_pos();
    return wait_dialog(program_->id(), L"バージョン情報");
  }

  // A warning of the box, told apart from the box itself by its text.
  std::optional<MessageBoxInfo> failure_box() const {
    for (MessageBoxInfo& m : message_boxes(program_->id()))
      if (m.text.find("開けませんでした") != std::string::npos) return m;
    return std::nullopt;
  }

  static std::uint32_t dialog_face() {
    const COLORREF c = GetSysColor(COLOR_BTNFACE);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }

  std::size_t failure_boxes() const {
    std::size_t count = 0;
    for (const MessageBoxInfo& m : message_boxes(program_->id()))
      if (m.text.find("開けませんでした") != std::string::npos) ++count;
    return count;
  }

  std::wstring recorded_argument() {
    const auto text = recorded();
    if (!text) return {};
    std::filesystem::remove(record_file_);
    return text->substr(0, text->find(L'\n'));
  }
};

TEST_F(E2eAbout, ShowsItsTextsAndLogoAtThePointerAndOpensThePageAndTheLicences) {
  ShellClass https(L"https", dos_path(VORLAPAN_ARG_RECORDER).wstring());
  TextFileClass text_files;
  text_files.open_with(dos_path(VORLAPAN_ARG_RECORDER).wstring());

  POINT pointer{};
  const auto box = open_about(pointer);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(IDC_ABOUT_NAME), "Vorlapan");
  EXPECT_EQ(box->text(IDC_ABOUT_VERSION), "バージョン 1.3.0");
  EXPECT_EQ(box->text(IDC_ABOUT_PROVIDER), "提供: ベルモラ(Velmora)");
  const std::string page(about::WEB_PAGE);
  EXPECT_EQ(box->text(IDC_ABOUT_LINK), "<a>" + page + "</a>");
  EXPECT_EQ(page.rfind("https://", 0), 0u);
  EXPECT_EQ(box->text(IDC_ABOUT_LICENSES), "ライセンス");
  EXPECT_EQ(box->text(IDOK), "閉じる");
  GUITHREADINFO focus{sizeof focus};
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(box->hwnd(), nullptr), &focus));
  EXPECT_EQ(focus.hwndFocus, box->item(IDOK)) << "the focus is on 閉じる";

  RECT whole{};
  GetWindowRect(box->hwnd(), &whole);
  const RECT area = work_area();
  const POINT centre{(whole.left + whole.right) / 2, (whole.top + whole.bottom) / 2};
  EXPECT_TRUE(whole.left >= area.left && whole.right <= area.right && whole.top >= area.top &&
              whole.bottom <= area.bottom)
      << describe(whole);
  if (pointer.x - (whole.right - whole.left) / 2 >= area.left &&
      pointer.x + (whole.right - whole.left) / 2 <= area.right) {
    EXPECT_LE(std::abs(centre.x - pointer.x), 1) << describe(whole);
  }

  // The logo's dark square fills the middle of its control; its transparent
  // corner shows the dialog face.
  const RECT logo = box->screen_rect(IDC_ABOUT_LOGO);
  const int side = std::min(logo.right - logo.left, logo.bottom - logo.top);
  const auto dark = screen_pixel(logo.left + side / 2, logo.top + side / 20 + 1);
  const auto corner = screen_pixel(logo.left, logo.top);
  EXPECT_TRUE(near_colour(dark, 0x2A2E3A, 24)) << std::hex << dark.value_or(0);
  EXPECT_TRUE(near_colour(corner, dialog_face(), 8)) << std::hex << corner.value_or(0);
  screenshot("about-box");

  box->click(IDC_ABOUT_LICENSES);
  const std::wstring notices =
      (program_path().parent_path() / L"THIRD-PARTY-NOTICES.txt").wstring();
  EXPECT_NE(recorded_argument().find(notices), std::wstring::npos)
      << "the licence list beside the program";
  ASSERT_TRUE(path_exists(notices)) << "the build puts the list beside the program";

  const RECT link = box->screen_rect(IDC_ABOUT_LINK);
  ASSERT_TRUE(click(POINT{link.left + 12, (link.top + link.bottom) / 2}));
  EXPECT_NE(recorded_argument().find(to_utf16(page)), std::wstring::npos) << "the page unchanged";
  EXPECT_FALSE(failure_box()) << describe(message_boxes(program_->id()));

  // Nothing to open a text file with.
  text_files.open_with_nothing();
  box->click(IDC_ABOUT_LICENSES);
  std::optional<MessageBoxInfo> warning;
  ASSERT_TRUE(wait_until([&] { return (warning = failure_box()).has_value(); }))
      << describe(message_boxes(program_->id()));
  EXPECT_EQ(warning->text, "ライセンスの一覧を開けませんでした。\n" + to_utf8(notices));
  EXPECT_EQ(warning->caption, "バージョン情報");
  close_message_box(warning->hwnd);
  EXPECT_TRUE(wait_until([&] { return !failure_box(); }));
  EXPECT_TRUE(box->open()) << "the box stays";

  box->click(IDOK);
  EXPECT_TRUE(wait_dialog_closed(*box));
}

TEST_F(E2eAbout, ShowsOneFailureBoxHoweverManyTimesAnotherProgramPostsTheFailure) {
  POINT pointer{};
  const auto box = open_about(pointer);
  ASSERT_TRUE(box);
  ASSERT_TRUE(PostMessageW(box->hwnd(), about::WM_APP_ABOUT_OPEN_FAILED, 0, 0));
  ASSERT_TRUE(wait_until([&] { return failure_boxes() == 1; }))
      << describe(message_boxes(program_->id()));

  // Each of these reaches the About box through the loop of the box that is
  // up. A button pressed by a post behind them tells when the last has been
  // handled: the thread has one queue of posts.
  for (int i = 0; i < 2000; ++i) PostMessageW(box->hwnd(), about::WM_APP_ABOUT_OPEN_FAILED, 0, 0);
  const HWND marker = box->item(IDC_ABOUT_LICENSES);
  ASSERT_TRUE(PostMessageW(marker, BM_SETSTATE, TRUE, 0));
  EXPECT_TRUE(
      wait_until([&] { return (SendMessageW(marker, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }, 30s));
  PostMessageW(marker, BM_SETSTATE, FALSE, 0);
  EXPECT_EQ(failure_boxes(), 1u) << describe(message_boxes(program_->id()));

  const auto warning = failure_box();
  ASSERT_TRUE(warning);
  close_message_box(warning->hwnd);
  ASSERT_TRUE(wait_until([&] { return failure_boxes() == 0; }));
  ASSERT_TRUE(sync_with(box->hwnd()));
  EXPECT_EQ(failure_boxes(), 0u) << "what came while the box was up is not shown after it";
  EXPECT_TRUE(box->open());
  box->click(IDOK);
  EXPECT_TRUE(wait_dialog_closed(*box));
}

}  // namespace
}  // namespace e2e
