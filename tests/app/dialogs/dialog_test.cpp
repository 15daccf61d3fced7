// The dialog helpers on the controls of a real template (the properties
// dialog, made modeless here), and the swatch drawn into a bitmap.
#include "app/dialogs/dialog.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/props/props_ids.h"
#include "app/win/handle.h"

namespace {

// Checks the dialog helpers against live controls, and the templates, colour and font conversions
// and swatch drawing on their own. The fixture creates the properties dialog for each test and
// destroys it afterwards; this procedure does nothing for it, so what a test finds comes from the
// template or from the helper it called. No message loop runs: the controls are worked by direct
// calls and sent messages. Swatch owns a memory bitmap whose pixels can be read back after each
// drawing.
INT_PTR CALLBACK inert_proc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

class DialogHelpers : public testing::Test {
 protected:
  void SetUp() override {
    dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PROPS), nullptr,
                                 inert_proc, 0);
    ASSERT_TRUE(dialog_);
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp failed, and then there is no window to
    // destroy.
    if (dialog_) DestroyWindow(dialog_);
  }
  HWND dialog_ = nullptr;
};

// The template as the dialog's code expects it: every control there, and
// only the rows of the first kind shown (key, text, function and folder
// rows and the administrator box wait for their kinds).
TEST_F(DialogHelpers, ThePropertiesTemplateHoldsEveryControlWithTheKindRowsHidden) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  // Direct children only, labels without an id of their own included.
  EXPECT_EQ(children.size(), 88u);
  const std::set<int> hidden = {
      IDC_KEY_LABEL, IDC_KEY_TEXT,     IDC_KEY_ADD,           IDC_KEY_CTRL,    IDC_KEY_ALT,
      IDC_KEY_SHIFT, IDC_KEY_WIN,      IDC_KEY_PREVIEW_LABEL, IDC_KEY_PREVIEW, IDC_TEXT_LABEL,
      IDC_TEXT,      IDC_ENTER_AT_END, IDC_FUNCTION_LABEL,    IDC_FUNCTION,    IDC_FOLDER_LABEL,
      IDC_FOLDER,    IDC_RUN_AS_ADMIN};
  std::set<int> ids;
  for (HWND child : children) {
    const int id = GetDlgCtrlID(child);
    // Labels without an id of their own carry -1, which reads back as 0xFFFF from a template with
    // 16-bit ids. Many controls may share it, so it is left out of the uniqueness check.
    if (id != static_cast<int>(0xFFFF) && id != -1) {
      EXPECT_TRUE(ids.insert(id).second) << "id " << id << " twice";
    }
    // The style bit is read because IsWindowVisible also asks about the parent, and would call
    // every child invisible while the dialog itself is hidden.
    EXPECT_EQ((GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) == 0, hidden.contains(id)) << id;
  }
  // Counts on the ids from IDC_NAME to IDC_KEEP_OPEN having no gaps: a number in that range
  // without a control fails here.
  for (int id = IDC_NAME; id <= IDC_KEEP_OPEN; ++id) EXPECT_TRUE(ids.contains(id)) << id;
  const struct {
    int id;
    const wchar_t* text;
  } buttons[] = {{IDOK, L"OK"},
                 {IDCANCEL, L"キャンセル"},
                 {IDC_KEY_ADD, L"追加 ▼"},
                 {IDC_KEY_CTRL, L"&Ctrl"},
                 {IDC_ENTER_AT_END, L"最後に Enter を送る"},
                 {IDC_KEEP_OPEN, L"押しても閉じない"}};
  for (const auto& b : buttons) {
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog_, b.id, text, 64);
    EXPECT_STREQ(text, b.text);
  }
  wchar_t caption[32] = {};
  GetWindowTextW(dialog_, caption, 32);
  EXPECT_STREQ(caption, L"プロパティ");
  RECT preview{};
  GetWindowRect(GetDlgItem(dialog_, IDC_PREVIEW), &preview);
  RECT units{0, 0, 64, 64};
  // Converts 64 by 64 dialog units into pixels for this dialog's font, so the preview's size is
  // checked without fixing a pixel count that changes with the font.
  MapDialogRect(dialog_, &units);
  EXPECT_EQ(preview.right - preview.left, units.right);
  EXPECT_EQ(preview.bottom - preview.top, units.bottom);
}

// Every template of the program can be made into its dialog, with its
// caption and all its controls, the common controls among them.
TEST(DialogTemplates, EachOneMakesItsDialog) {
  // Creating a dialog normally fails when the window class of one of its controls is not
  // registered, so the common control classes come first.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_LINK_CLASS};
  ASSERT_TRUE(InitCommonControlsEx(&controls));
  const struct {
    int id;
    const wchar_t* caption;
    std::size_t controls;
  } templates[] = {
      {100, L"Vorlapan", 4},       {101, L"プロパティ", 88},      {102, L"設定", 65},
      {103, L"背景", 16},          {104, L"アプリの割り当て", 4}, {105, L"アイコンを選ぶ", 3},
      {106, L"取り込んだ画像", 4}, {107, L"バージョン情報", 7},
  };
  for (const auto& t : templates) {
    const HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(t.id),
                                           nullptr, inert_proc, 0);
    ASSERT_TRUE(dialog) << t.id << ": " << GetLastError();
    wchar_t caption[64] = {};
    GetWindowTextW(dialog, caption, 64);
    EXPECT_STREQ(caption, t.caption) << t.id;
    std::size_t count = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      ++count;
    EXPECT_EQ(count, t.controls) << t.id;
    DestroyWindow(dialog);
  }
}

TEST_F(DialogHelpers, TextsGoInAndComeOutAsUtf8) {
  const char* texts[] = {"", "名前", "a\r\nb", "😀 絵文字"};
  for (const char* text : texts) {
    dialog::set_text(dialog_, IDC_NAME, text);
    EXPECT_EQ(dialog::get_text(dialog_, IDC_NAME), text);
  }
  // A high surrogate without its partner has no UTF-8 form; it is expected back as U+FFFD, the
  // bytes EF BF BD, with its neighbours intact.
  const wchar_t lone[] = {L'a', 0xD800, L'b', 0};
  SetDlgItemTextW(dialog_, IDC_TIP, lone);
  // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
  // one.
  EXPECT_EQ(dialog::get_text(dialog_, IDC_TIP),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(dialog::get_text(dialog_, 4242), "") << "no such control";
  // These calls have no result to compare; the test asks only that a missing control is put up
  // with.
  dialog::set_text(dialog_, 4242, "nothing happens");
  dialog::enable(dialog_, 4242, false);
  dialog::invalidate(dialog_, 4242);
}

TEST_F(DialogHelpers, AListIsFilledInOrderWithItsSelection) {
  const std::vector<std::string> texts = {"一", "二", "三"};
  // An index at or past the end selects nothing: with three texts, 2 selects the last and 3 gives
  // -1.
  const struct {
    std::size_t selected;
    int selection;
  } cases[] = {{0, 0}, {2, 2}, {3, -1}, {99, -1}};
  for (const auto& c : cases) {
    // The same list is filled again in each round, so a count that stays at 3 shows that the old
    // entries are removed first.
    dialog::fill_combo(dialog_, IDC_KIND, texts, c.selected);
    EXPECT_EQ(SendDlgItemMessageW(dialog_, IDC_KIND, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(dialog::selection(dialog_, IDC_KIND), c.selection) << c.selected;
  }
  wchar_t second[8] = {};
  SendDlgItemMessageW(dialog_, IDC_KIND, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(second));
  EXPECT_STREQ(second, L"二");
  dialog::fill_combo(dialog_, IDC_KIND, std::vector<std::string>{}, 0);
  EXPECT_EQ(SendDlgItemMessageW(dialog_, IDC_KIND, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(dialog::selection(dialog_, IDC_KIND), -1);
}

TEST(DialogColors, TheColorrefFormSwapsRedAndBlueAndDropsTheTopByte) {
  const struct {
    std::uint32_t rgb, colorref;
  } cases[] = {
      {0xFF0000, 0x0000FF}, {0x00FF00, 0x00FF00},   {0xD0D0D0, 0xD0D0D0},
      {0x123456, 0x563412}, {0xAB123456, 0x563412},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialog::swap_rgb(c.rgb), c.colorref) << std::hex << c.rgb;
    EXPECT_EQ(dialog::swap_rgb(c.rgb),
              RGB((c.rgb >> 16) & 0xFF, (c.rgb >> 8) & 0xFF, c.rgb & 0xFF));
  }
  dialog::CustomColors table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = 0xFF000000u | (0x010203u * i);
  // Two swaps restore all but the top byte: entry 1 goes from 0xFF010203 to 0x030201 and back to
  // 0x010203.
  const dialog::CustomColors twice = dialog::swap_rgb16(dialog::swap_rgb16(table));
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(twice[i], table[i] & 0xFFFFFF) << i;
}

TEST(DialogFonts, TheChooserStartsAtTheFontAndItsAnswerIsRead) {
  // The height is points times ppi over 72, negative because LOGFONT then takes it as character
  // height without internal leading: 9.75 at 96 gives 13. Sizes outside 6 to 24 are clamped, so
  // 100 at 144 counts as 24 and gives 48. Negative sizes and NaN count as 9 points, hence 12 at
  // 96.
  const struct {
    float size_pt;
    int ppi;
    LONG height;
  } heights[] = {
      {9.75f, 96, -13}, {10.5f, 96, -14}, {9.0f, 144, -18}, {6.25f, 96, -8}, {11.0f, 120, -18},
      // What config.json may hold beyond the chooser's 6 to 24 points.
      {3e38f, 96, -32}, {100.0f, 144, -48}, {1.0f, 96, -8}, {-4.0f, 96, -12},
      {std::numeric_limits<float>::quiet_NaN(), 96, -12},
      {std::numeric_limits<float>::infinity(), 96, -32}};
  for (const auto& h : heights)
    EXPECT_EQ(dialog::font_request(model::FontSpec{"A", h.size_pt, false, false}, h.ppi).lfHeight,
              h.height)
        << h.size_pt << " pt at " << h.ppi;

  // lfFaceName has room for 32 units with the terminating zero, so 31 of the 40 letters remain.
  const std::string long_face(40, 'F');
  const LOGFONTW cut = dialog::font_request(model::FontSpec{long_face, 9, true, true}, 96);
  EXPECT_EQ(std::wstring(cut.lfFaceName), std::wstring(31, L'F'));
  EXPECT_EQ(cut.lfWeight, FW_BOLD);
  EXPECT_TRUE(cut.lfItalic);
  EXPECT_EQ(cut.lfCharSet, DEFAULT_CHARSET);
  const LOGFONTW plain = dialog::font_request(model::FontSpec{"メイリオ", 9, false, false}, 96);
  EXPECT_EQ(std::wstring(plain.lfFaceName), L"メイリオ");
  EXPECT_EQ(plain.lfWeight, FW_NORMAL);

  LOGFONTW chosen{};
  wcscpy(chosen.lfFaceName, L"游ゴシック");
  chosen.lfWeight = FW_SEMIBOLD;
  // The chooser's size is in tenths of a point: 120 becomes 12.0 and replaces the 9.75 passed in.
  // Semibold counts as bold, while medium, below, does not.
  const model::FontSpec with_size = dialog::font_answer(chosen, 120, true, 9.75f);
  EXPECT_EQ(with_size, (model::FontSpec{"游ゴシック", 12.0f, true, false}));
  chosen.lfWeight = FW_MEDIUM;
  chosen.lfItalic = TRUE;
  EXPECT_EQ(dialog::font_answer(chosen, 120, false, 9.75f),
            (model::FontSpec{"游ゴシック", 9.75f, false, true}))
      << "without size the size given stays";
  // Fills all 32 units and leaves no zero, so a reader looking only for the terminator would run
  // past the array.
  for (wchar_t& unit : chosen.lfFaceName) unit = L'G';
  EXPECT_EQ(dialog::font_answer(chosen, 90, true, 0).face, std::string(LF_FACESIZE, 'G'))
      << "a face without its zero is read to the record's end";
}

// A 40 × 20 swatch drawn into a bitmap; the colour of a pixel as 0xRRGGBB.
class Swatch {
 public:
  Swatch() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = WIDTH;
    // A negative height makes the rows run from the top down, so y * WIDTH + x in at() finds the
    // pixel. At 32 bits a pixel the rows have no padding.
    info.bmiHeader.biHeight = -HEIGHT;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_.reset(CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    SelectObject(dc_, bitmap_.get());
  }
  // The DC goes first: the bitmap is still selected into it, and the bitmap's owner deletes it
  // only after this body has run.
  ~Swatch() { DeleteDC(dc_); }

  void draw(std::optional<model::Color> color, std::string_view text) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_STATIC;
    item.hDC = dc_;
    item.rcItem = RECT{0, 0, WIDTH, HEIGHT};
    dialog::draw_swatch(item, color, text);
    // GDI may batch its drawing; without the flush the bits could be read before the drawing has
    // reached them.
    GdiFlush();
  }
  std::uint32_t at(int x, int y) const {
    // The top byte of a 32-bit pixel carries no colour, so it is masked off before comparing.
    return static_cast<const std::uint32_t*>(bits_)[y * WIDTH + x] & 0xFFFFFF;
  }
  static constexpr int WIDTH = 40;
  static constexpr int HEIGHT = 20;

 private:
  HDC dc_ = nullptr;
  win::UniqueGdi<HBITMAP> bitmap_;
  void* bits_ = nullptr;
};

TEST(DialogSwatch, AColourOrTheFaceWithTextInABlackFrame) {
  Swatch swatch;
  swatch.draw(0xFF0000, "なし");
  // The four corners and a point on the top and left edges of the 40 by 20 area.
  const struct { int x, y; } frame[] = {{0, 0}, {39, 0}, {0, 19}, {39, 19}, {20, 0}, {0, 10}};
  for (const auto& p : frame) EXPECT_EQ(swatch.at(p.x, p.y), 0x000000u) << p.x << "," << p.y;
  EXPECT_EQ(swatch.at(1, 1), 0xFF0000u) << "the program's red is red";
  // The text passed along with a colour must not show: the middle is still plain red.
  EXPECT_EQ(swatch.at(20, 10), 0xFF0000u);

  swatch.draw(std::nullopt, "");
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // A COLORREF keeps red in its lowest byte, while at() returns red in the highest of three, so
  // the face colour is put together anew.
  const std::uint32_t face_rgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  EXPECT_EQ(swatch.at(1, 1), face_rgb);
  EXPECT_EQ(swatch.at(20, 10), face_rgb);
  EXPECT_EQ(swatch.at(0, 0), 0x000000u);

  // Solid blocks rather than letters, so that a single row of pixels is enough to meet the text.
  // The scan leaves out the first and last column, where the black frame would count as text.
  swatch.draw(std::nullopt, "■■■■■■■■");
  bool text_drawn = false;
  for (int x = 1; x < Swatch::WIDTH - 1; ++x) text_drawn |= swatch.at(x, 10) != face_rgb;
  EXPECT_TRUE(text_drawn) << "the text is drawn across the middle";
  EXPECT_EQ(swatch.at(1, 1), face_rgb);
}

}  // namespace
