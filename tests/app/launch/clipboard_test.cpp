// The clipboard of a text send: the text as it is put, the user's contents
// saved and put back in every kind Windows holds them, and a busy or changed
// clipboard left alone.
#include "app/launch/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#include "app/win/text.h"
#include "core/keys.h"
#include "tests/app/support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Waits for the event while answering what other threads send to the test's
// windows (Wine's clipboard bridge asks the clipboard's owner).
bool wait_answering(HANDLE event) {
  for (int i = 0; i < 3000; ++i) {
    if (MsgWaitForMultipleObjects(1, &event, FALSE, 10, QS_SENDMESSAGE) == WAIT_OBJECT_0)
      return true;
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  return false;
}

using test::message_window;

// The formats on the clipboard, in its order.
std::vector<UINT> formats() {
  std::vector<UINT> listed;
  if (!OpenClipboard(nullptr)) return listed;
  for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f)) listed.push_back(f);
  CloseClipboard();
  return listed;
}

bool has_format(UINT format) {
  for (UINT f : formats())
    if (f == format) return true;
  return false;
}

// The bytes of a memory format, as the clipboard holds them.
std::optional<Bytes> memory_of(UINT format) {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<Bytes> bytes;
  if (const HANDLE data = GetClipboardData(format)) {
    const SIZE_T size = GlobalSize(data);
    if (const void* p = GlobalLock(data)) {
      const auto* b = static_cast<const std::uint8_t*>(p);
      bytes = Bytes(b, b + size);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return bytes;
}

// The clipboard's text up to its terminating NUL.
std::optional<std::wstring> unicode_text() {
  const auto bytes = memory_of(CF_UNICODETEXT);
  if (!bytes) return std::nullopt;
  const auto* chars = reinterpret_cast<const wchar_t*>(bytes->data());
  return std::wstring(chars, wcsnlen(chars, bytes->size() / sizeof(wchar_t)));
}

// 32-bit pixels of a bitmap, rows top-down.
std::vector<std::uint32_t> pixels_of(HBITMAP bitmap, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  const HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != height) return {};
  for (std::uint32_t& p : pixels) p &= 0x00FFFFFF;
  return pixels;
}

Bytes enh_metafile_bits(HENHMETAFILE file) {
  Bytes bits(GetEnhMetaFileBits(file, 0, nullptr));
  GetEnhMetaFileBits(file, static_cast<UINT>(bits.size()), bits.data());
  return bits;
}

HENHMETAFILE drawn_enh_metafile() {
  const HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  Rectangle(dc, 1, 2, 30, 40);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 25, 7);
  return CloseEnhMetaFile(dc);
}

constexpr std::uint32_t PIXELS[] = {0x00FF0000, 0x0000FF00, 0x000000FF,
                                    0x00123456, 0x00FFFFFF, 0x00000000};

const PALETTEENTRY PALETTE_COLOURS[] = {{1, 2, 3, 0}, {250, 128, 7, 0}, {0, 0, 0, 0}};

HPALETTE made_palette() {
  std::vector<std::uint8_t> storage(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 3;
  std::memcpy(logical->palPalEntry, PALETTE_COLOURS, sizeof PALETTE_COLOURS);
  return CreatePalette(logical);
}

HGLOBAL global_bytes(const void* data, std::size_t size) {
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(memory), data, size);
  GlobalUnlock(memory);
  return memory;
}

HGLOBAL global_text(std::wstring_view text) {
  const std::wstring terminated(text);
  return global_bytes(terminated.c_str(), (terminated.size() + 1) * sizeof(wchar_t));
}

const Bytes PRIVATE_BYTES = {0, 1, 2, 0, 0xFF, 0x7F, 0, 0};

UINT private_format() { return RegisterClipboardFormatW(L"Vorlapan test private data"); }

class Clipboard : public testing::Test {
 protected:
  void SetUp() override {
    owner_ = message_window();
    user_ = message_window();
    ASSERT_TRUE(owner_ && user_);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    DestroyWindow(user_);
  }

  // What the user copied: the clipboard emptied by another program's
  // window and given these formats.
  void user_copies(const std::function<void()>& put_formats) const {
    ASSERT_TRUE(OpenClipboard(user_));
    EmptyClipboard();
    put_formats();
    CloseClipboard();
  }

  // The whole round of a text send: save, put the text, put back.
  void send_round(std::string_view text = "送ったテキスト") const {
    auto saved = clipboard::snapshot(owner_);
    ASSERT_TRUE(saved) << saved.error();
    const auto sequence = clipboard::set_text(owner_, text);
    ASSERT_TRUE(sequence) << sequence.error().text;
    EXPECT_EQ(unicode_text(), win::to_utf16(keys::with_crlf_line_ends(text)));
    const auto restored = clipboard::restore(owner_, std::move(*saved), *sequence);
    ASSERT_TRUE(restored) << restored.error();
  }

  HWND owner_ = nullptr;
  HWND user_ = nullptr;
};

TEST_F(Clipboard, TheTextGoesOnWithCrLfLineEndsATerminatingNulAndTheExclusionFormats) {
  const struct {
    const char* text;
    const wchar_t* put;
  } cases[] = {
      {"lf\ncrlf\r\nlone\rcr", L"lf\r\ncrlf\r\nlone\rcr"},
      {"日本語と😀", L"日本語と😀"},
      {"", L""},
  };
  for (const auto& c : cases) {
    const auto sequence = clipboard::set_text(owner_, c.text);
    ASSERT_TRUE(sequence) << sequence.error().text;
    EXPECT_EQ(*sequence, GetClipboardSequenceNumber());
    const auto bytes = memory_of(CF_UNICODETEXT);
    ASSERT_TRUE(bytes);
    const std::wstring put(c.put);
    const std::size_t length = (put.size() + 1) * sizeof(wchar_t);
    ASSERT_GE(bytes->size(), length);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes->data()), put.size() + 1),
              put + L'\0');
    for (const wchar_t* name : clipboard::EXCLUSION_FORMATS) {
      const auto zero = memory_of(RegisterClipboardFormatW(name));
      ASSERT_TRUE(zero) << win::to_utf8(name);
      ASSERT_GE(zero->size(), sizeof(DWORD));
      DWORD value = 1;
      std::memcpy(&value, zero->data(), sizeof value);
      EXPECT_EQ(value, 0u) << win::to_utf8(name);
    }
  }
}

TEST_F(Clipboard, AMebibyteOfTextGoesOnWhole) {
  std::string text;
  while (text.size() < (1u << 20)) text += "一行のテキスト line\n";
  const auto sequence = clipboard::set_text(owner_, text);
  ASSERT_TRUE(sequence) << sequence.error().text;
  const auto put = unicode_text();
  ASSERT_TRUE(put);
  EXPECT_EQ(*put, win::to_utf16(keys::with_crlf_line_ends(text)));
}

TEST_F(Clipboard, UserTextComesBackInEveryTextFormat) {
  const std::wstring user_text = L"ユーザーの文字 abc 😀\r\n二行目";
  user_copies([&] { SetClipboardData(CF_UNICODETEXT, global_text(user_text)); });
  const auto ansi_before = memory_of(CF_TEXT);
  send_round();
  EXPECT_EQ(unicode_text(), user_text);
  EXPECT_EQ(memory_of(CF_TEXT), ansi_before);
  for (const wchar_t* name : clipboard::EXCLUSION_FORMATS)
    EXPECT_FALSE(has_format(RegisterClipboardFormatW(name))) << win::to_utf8(name);
}

// The display forms have no memory form that Windows would make from them,
// so only a copy of the object itself brings them back.
TEST_F(Clipboard, BitmapsComeBackWithTheirPixels) {
  const std::vector<std::uint32_t> shown(std::rbegin(PIXELS), std::rend(PIXELS));
  user_copies([&] {
    SetClipboardData(CF_BITMAP, CreateBitmap(3, 2, 1, 32, PIXELS));
    SetClipboardData(CF_DSPBITMAP, CreateBitmap(2, 3, 1, 32, shown.data()));
  });
  send_round();
  ASSERT_TRUE(OpenClipboard(nullptr));
  const auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  const auto pixels = bitmap ? pixels_of(bitmap, 3, 2) : std::vector<std::uint32_t>{};
  const auto display = static_cast<HBITMAP>(GetClipboardData(CF_DSPBITMAP));
  const auto display_pixels = display ? pixels_of(display, 2, 3) : std::vector<std::uint32_t>{};
  CloseClipboard();
  EXPECT_EQ(pixels, std::vector<std::uint32_t>(std::begin(PIXELS), std::end(PIXELS)));
  EXPECT_EQ(display_pixels, shown);
}

TEST_F(Clipboard, EnhancedMetafilesComeBackRecordForRecord) {
  const HENHMETAFILE drawn = drawn_enh_metafile();
  const Bytes original = enh_metafile_bits(drawn);
  user_copies([&] {
    SetClipboardData(CF_ENHMETAFILE, CopyEnhMetaFileW(drawn, nullptr));
    SetClipboardData(CF_DSPENHMETAFILE, CopyEnhMetaFileW(drawn, nullptr));
  });
  DeleteEnhMetaFile(drawn);
  send_round();
  for (const UINT format : {CF_ENHMETAFILE, CF_DSPENHMETAFILE}) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    const auto file = static_cast<HENHMETAFILE>(GetClipboardData(format));
    const Bytes back = file ? enh_metafile_bits(file) : Bytes{};
    CloseClipboard();
    EXPECT_EQ(back, original) << format;
  }
}

TEST_F(Clipboard, AMetafilePictureComesBackWithItsExtents) {
  const HDC dc = CreateMetaFileW(nullptr);
  Ellipse(dc, 0, 0, 50, 20);
  const HMETAFILE drawn = CloseMetaFile(dc);
  Bytes original(GetMetaFileBitsEx(drawn, 0, nullptr));
  GetMetaFileBitsEx(drawn, static_cast<UINT>(original.size()), original.data());
  const METAFILEPICT picture{MM_ANISOTROPIC, 1234, 567, drawn};
  user_copies([&] { SetClipboardData(CF_METAFILEPICT, global_bytes(&picture, sizeof picture)); });
  send_round();
  ASSERT_TRUE(OpenClipboard(nullptr));
  METAFILEPICT back{};
  Bytes bits;
  if (const HANDLE data = GetClipboardData(CF_METAFILEPICT)) {
    std::memcpy(&back, GlobalLock(data), sizeof back);
    GlobalUnlock(data);
    bits.resize(GetMetaFileBitsEx(back.hMF, 0, nullptr));
    GetMetaFileBitsEx(back.hMF, static_cast<UINT>(bits.size()), bits.data());
  }
  CloseClipboard();
  EXPECT_EQ(back.mm, MM_ANISOTROPIC);
  EXPECT_EQ(back.xExt, 1234);
  EXPECT_EQ(back.yExt, 567);
  EXPECT_EQ(bits, original);
}

TEST_F(Clipboard, APaletteAndAPrivateFormatComeBackBesideText) {
  user_copies([] {
    SetClipboardData(CF_UNICODETEXT, global_text(L"横のテキスト"));
    SetClipboardData(private_format(), global_bytes(PRIVATE_BYTES.data(), PRIVATE_BYTES.size()));
    SetClipboardData(CF_PALETTE, made_palette());
  });
  send_round();
  EXPECT_EQ(unicode_text(), L"横のテキスト");
  const auto data = memory_of(private_format());
  ASSERT_TRUE(data);
  EXPECT_EQ(Bytes(data->begin(), data->begin() + PRIVATE_BYTES.size()), PRIVATE_BYTES);
  ASSERT_TRUE(OpenClipboard(nullptr));
  const auto palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
  PALETTEENTRY back[3] = {};
  const UINT count = palette ? GetPaletteEntries(palette, 0, 3, back) : 0;
  CloseClipboard();
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(std::memcmp(back, PALETTE_COLOURS, sizeof back), 0);
}

TEST_F(Clipboard, AnEmptyClipboardIsEmptyAgainAfterwards) {
  user_copies([] {});
  send_round();
  EXPECT_EQ(formats(), std::vector<UINT>{});
}

TEST_F(Clipboard, WhatTheUserCopiedMeanwhileStays) {
  user_copies([] { SetClipboardData(CF_UNICODETEXT, global_text(L"前の内容")); });
  auto saved = clipboard::snapshot(owner_);
  ASSERT_TRUE(saved);
  const auto sequence = clipboard::set_text(owner_, "送信中");
  ASSERT_TRUE(sequence);
  user_copies([] { SetClipboardData(CF_UNICODETEXT, global_text(L"新しくコピーした")); });
  EXPECT_TRUE(clipboard::restore(owner_, std::move(*saved), *sequence));
  EXPECT_EQ(unicode_text(), L"新しくコピーした");
}

// Another program keeps the clipboard open for as long as both calls try.
TEST_F(Clipboard, ABusyClipboardIsReportedAndLeftAsItWas) {
  user_copies([] { SetClipboardData(CF_UNICODETEXT, global_text(L"使用中の内容")); });
  const HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([opened, done] {
    const HWND other = message_window();
    while (!OpenClipboard(other)) Sleep(10);
    SetEvent(opened);
    WaitForSingleObject(done, INFINITE);
    CloseClipboard();
    DestroyWindow(other);
  });
  const bool held = wait_answering(opened);
  const auto saved = clipboard::snapshot(owner_);
  const auto put = clipboard::set_text(owner_, "届かない");
  SetEvent(done);
  holder.join();
  CloseHandle(opened);
  CloseHandle(done);
  ASSERT_TRUE(held);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), clipboard::BUSY_TEXT);
  ASSERT_FALSE(put);
  EXPECT_EQ(put.error().text, clipboard::BUSY_TEXT);
  EXPECT_EQ(put.error().sequence, std::nullopt);  // nothing was emptied
  EXPECT_EQ(unicode_text(), L"使用中の内容");
}

// Handles of the private and GDI-object ranges mean something only inside
// the program that put them; reading one as memory of this process would
// copy whatever happens to live at that value.
TEST_F(Clipboard, ForeignHandlesAreLeftOutAndTheRestComesBack) {
  user_copies([] {
    SetClipboardData(CF_UNICODETEXT, global_text(L"残る"));
    SetClipboardData(CF_PRIVATEFIRST, reinterpret_cast<HANDLE>(0x4321));
    SetClipboardData(CF_GDIOBJFIRST, CreateBitmap(1, 1, 1, 32, PIXELS));
  });
  send_round();
  EXPECT_EQ(unicode_text(), L"残る");
  EXPECT_FALSE(has_format(CF_PRIVATEFIRST));
  EXPECT_FALSE(has_format(CF_GDIOBJFIRST));
}

}  // namespace
