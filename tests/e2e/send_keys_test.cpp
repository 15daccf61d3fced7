// Key and text tiles typing into another program: the edit probe is in front
// when the launcher is summoned over it, a click on a tile sends its keys or
// pastes its text there, and the clipboard holds what the user had copied
// again afterwards.
#include <cstring>
#include <iterator>
#include <string>

#include "core/keys.h"
#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

constexpr RECT PROBE_RECT = {60, 60, 460, 360};
constexpr wchar_t USER_TEXT[] = L"ユーザーがコピーした内容";
constexpr std::uint32_t PICTURE[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456};

model::Item tile(model::ItemKind kind, std::string name, std::string target, std::uint16_t col) {
  model::Item item;
  item.kind = kind;
  item.name = std::move(name);
  item.target = std::move(target);
  item.col = col;
  return item;
}

// A message-only window of the test: the program the user copied from.
class ClipboardUser {
 public:
  ClipboardUser()
      : hwnd_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                              nullptr)) {}
  ~ClipboardUser() { DestroyWindow(hwnd_); }

  // Text, a picture and a private format of the user's, as one copy.
  bool copy(std::wstring_view text, const std::string& private_bytes) const {
    if (!wait_until([&] { return OpenClipboard(hwnd_) != FALSE; })) return false;
    EmptyClipboard();
    const std::wstring terminated(text);
    SetClipboardData(CF_UNICODETEXT,
                     global(terminated.c_str(), (terminated.size() + 1) * sizeof(wchar_t)));
    SetClipboardData(private_format(), global(private_bytes.data(), private_bytes.size()));
    SetClipboardData(CF_BITMAP, CreateBitmap(2, 2, 1, 32, PICTURE));
    CloseClipboard();
    return true;
  }

  static UINT private_format() { return RegisterClipboardFormatW(L"Vorlapan e2e user data"); }

 private:
  static HGLOBAL global(const void* data, std::size_t size) {
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(memory), data, size);
    GlobalUnlock(memory);
    return memory;
  }
  HWND hwnd_;
};

std::optional<std::string> clipboard_bytes(UINT format) {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::string> bytes;
  if (const HANDLE data = GetClipboardData(format)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) {
      bytes = std::string(p, GlobalSize(data));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return bytes;
}

// The pixels of the clipboard's bitmap, as the user's picture is 2 by 2.
std::vector<std::uint32_t> clipboard_picture() {
  std::vector<std::uint32_t> pixels(4);
  if (!OpenClipboard(nullptr)) return {};
  const auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = -2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  const HDC screen = GetDC(nullptr);
  const int rows =
      bitmap ? GetDIBits(screen, bitmap, 0, 2, pixels.data(), &info, DIB_RGB_COLORS) : 0;
  ReleaseDC(nullptr, screen);
  CloseClipboard();
  if (rows != 2) return {};
  for (std::uint32_t& p : pixels) p &= 0x00FFFFFF;
  return pixels;
}

std::optional<std::wstring> clipboard_text() {
  const auto bytes = clipboard_bytes(CF_UNICODETEXT);
  if (!bytes) return std::nullopt;
  const auto* chars = reinterpret_cast<const wchar_t*>(bytes->data());
  return std::wstring(chars, wcsnlen(chars, bytes->size() / sizeof(wchar_t)));
}

class E2eSendKeys : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (HasFatalFailure()) return;
    model::Config config = model::first_run_config();
    config.library.cols = 4;
    config.library.rows = 1;
    model::Item text = tile(model::ItemKind::text, "挨拶", "貼り付けた文\n二行目", 1);
    text.text_send.enter_at_end = true;
    std::vector<model::Item> items;
    items.push_back(tile(model::ItemKind::keys, "エックス", "Shift+X", 0));
    items.push_back(std::move(text));
    items.push_back(tile(model::ItemKind::text, "大きな文", big_text(), 2));
    items.push_back(tile(model::ItemKind::keys, "改行", "Enter", 3));
    items.back().keep_open = true;
    config.library.tabs[0].items = std::move(items);
    config_ = config;
    write_config(L"config.json", config_);
    Process* started = nullptr;
    window_ = start_to_window(started);
    ASSERT_TRUE(window_);
    program_ = started;

    std::optional<Process> probe =
        Process::start(dos_path(VORLAPAN_EDIT_PROBE), placement_arguments(PROBE_RECT));
    ASSERT_TRUE(probe);
    processes_.push_back(std::move(*probe));
    probe_ = wait_edit_probe_in_front(processes_.back().id());
    ASSERT_TRUE(probe_) << "the probe did not come to the front";
    edit_ = FindWindowExW(probe_, nullptr, L"Edit", nullptr);
    ASSERT_TRUE(edit_);
    ASSERT_TRUE(user_.copy(USER_TEXT, PRIVATE_BYTES));
  }

  void TearDown() override {
    xdotool("keyup shift keyup ctrl");
    E2eTest::TearDown();
  }

  static std::string big_text() {
    std::string text;
    while (text.size() < (1u << 20)) text += "大きなテキストの一行 0123456789\n";
    return text;
  }

  // Summons the launcher over the probe, so that the probe is the window it
  // remembers.
  bool summon() const {
    const int x = (PROBE_RECT.left + PROBE_RECT.right) / 2;
    const int y = (PROBE_RECT.top + PROBE_RECT.bottom) / 2;
    // A middle click happens where the pointer is; away from the window it
    // would hide again after the close delay.
    return move_cursor(x, y) && toggle_at_to(window_, x, y, true);
  }

  bool click_tile(std::uint16_t col) const { return summon() && click_shown_tile(col); }

  bool click_shown_tile(std::uint16_t col) const {
    const auto info = window_info(window_);
    if (!info) return false;
    const layout::Rect cell = layout::cell_rect(window_layout(config_), 0, col);
    const int cx = info->rect.left + (cell.left + cell.right) / 2;
    const int cy = info->rect.top + (cell.top + cell.bottom) / 2;
    return xdotool("mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
  }

  std::wstring edit_text() const {
    const auto length = SendMessageW(edit_, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied =
        SendMessageW(edit_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
  }

  bool edit_reads(const std::wstring& wanted, Millis timeout = PATIENCE) const {
    return wait_until([&] { return edit_text() == wanted; }, timeout);
  }

  // The user's copy is back: its text, its picture and its private bytes.
  bool users_clipboard_back() const {
    return wait_until([] {
      const auto data = clipboard_bytes(ClipboardUser::private_format());
      return clipboard_text() == std::wstring(USER_TEXT) && data &&
             data->compare(0, PRIVATE_BYTES.size(), PRIVATE_BYTES) == 0 &&
             clipboard_picture() ==
                 std::vector<std::uint32_t>(std::begin(PICTURE), std::end(PICTURE));
    });
  }

  std::string why() const {
    return "edit: " + to_utf8(edit_text().substr(0, 80)) +
           "\nclipboard: " + to_utf8(clipboard_text().value_or(L"(none)").substr(0, 80)) + "\n" +
           describe(message_boxes(program_->id()));
  }

  inline static const std::string PRIVATE_BYTES{"\x01\x00\x02\xFFuser", 8};
  model::Config config_;
  HWND window_ = nullptr;
  Process* program_ = nullptr;
  HWND probe_ = nullptr;
  HWND edit_ = nullptr;
  ClipboardUser user_;
};

TEST_F(E2eSendKeys, AKeyTileTypesItsCombinationIntoTheProgramInFront) {
  ASSERT_TRUE(click_tile(0));
  EXPECT_TRUE(edit_reads(L"X")) << why();
  EXPECT_TRUE(wait_visible(window_, false)) << "a key tile hides the launcher";
  EXPECT_TRUE(users_clipboard_back()) << why();
}

TEST_F(E2eSendKeys, ATextTileIsPastedWithEnterAndTheUsersClipboardComesBack) {
  ASSERT_TRUE(click_tile(1));
  EXPECT_TRUE(edit_reads(L"貼り付けた文\r\n二行目\r\n")) << why();
  EXPECT_TRUE(users_clipboard_back()) << why();
  EXPECT_TRUE(message_boxes(program_->id()).empty()) << why();
  // Then a key tile after it, into the same place.
  ASSERT_TRUE(click_tile(0));
  EXPECT_TRUE(edit_reads(L"貼り付けた文\r\n二行目\r\nX")) << why();
}

TEST_F(E2eSendKeys, AMebibyteOfTextIsPastedWhole) {
  ASSERT_TRUE(click_tile(2));
  const std::wstring wanted = to_utf16(keys::with_crlf_line_ends(big_text()));
  EXPECT_TRUE(edit_reads(wanted, 60s)) << why();
  EXPECT_TRUE(users_clipboard_back()) << why();
}

// The window under the middle click is remembered for the keys, but it has
// closed by the time the tile is clicked: they go to the window that was in
// front when the launcher came up.
TEST_F(E2eSendKeys, AKeyTileTypesIntoTheWindowInFrontWhenTheClickedOneHasClosed) {
  const RECT clicked_rect{620, 440, 820, 590};
  std::optional<Process> started =
      Process::start(dos_path(VORLAPAN_E2E_PROBE), placement_arguments(clicked_rect));
  ASSERT_TRUE(started);
  processes_.push_back(std::move(*started));
  Process& clicked = processes_.back();
  HWND clicked_window = nullptr;
  ASSERT_TRUE(wait_until([&] {
    clicked_window = FindWindowW(L"VorlapanPassThroughProbe", nullptr);
    return clicked_window && is_visible(clicked_window);
  })) << "the clicked program did not come up";
  // Above the window in front but not active: where the system would turn
  // when the launcher hides without giving the foreground back itself.
  OwnWindow between;
  ASSERT_EQ(GetForegroundWindow(), probe_);
  ASSERT_TRUE(sync_with(window_));  // start-up, with the hooks, is done

  const int x = (clicked_rect.left + clicked_rect.right) / 2;
  const int y = (clicked_rect.top + clicked_rect.bottom) / 2;
  ASSERT_TRUE(xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 2"));
  ASSERT_TRUE(wait_visible(window_, true));
  ASSERT_TRUE(wait_painted_in_front(window_, config_.settings.theme));
  clicked.kill();
  ASSERT_TRUE(wait_until([&] { return !IsWindow(clicked_window); }));
  ASSERT_TRUE(click_shown_tile(0));
  EXPECT_TRUE(edit_reads(L"X")) << why();
  EXPECT_TRUE(wait_visible(window_, false)) << "a key tile hides the launcher";
}

// The remembered window has gone and the tile keeps the launcher open, so
// the launcher itself stays in front: its Enter would launch the same tile
// again, and again.
TEST_F(E2eSendKeys, AKeyTileNeverTypesIntoTheLauncher) {
  ASSERT_TRUE(summon());
  processes_.back().kill();  // the probe
  ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == window_; }))
      << "the launcher did not come to the front";
  ASSERT_TRUE(click_shown_tile(3));
  const auto box = wait_message_box(program_->id());
  ASSERT_TRUE(box) << why();
  EXPECT_EQ(box->text, "キーを送れませんでした: 改行\nEnter\nVorlapan が前面のままです");
  EXPECT_TRUE(is_visible(window_));
  close_message_box(box->hwnd);
  pump_for(1s);
  EXPECT_TRUE(message_boxes(program_->id()).empty()) << why();
}

}  // namespace
}  // namespace e2e
