// The floor the paint figures are read against: a window of the benchmark's
// own that draws one rounded rectangle and one line of text with the calls
// the renderer uses (a window target, a solid brush, a DirectWrite format).
// Whatever the launcher adds to that is its own cost; the same run measures
// both, so that the ratio holds on a machine of any speed.
#pragma once

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>

#include <atomic>
#include <iterator>
#include <thread>

#include "app/win/handle.h"

namespace figures {

// Paints the window's client area: the rectangle in `colour` on white, and
// a line of text over it.
class FloorPainter {
 public:
  explicit FloorPainter(HWND hwnd) : hwnd_(hwnd) {
    D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                      reinterpret_cast<void**>(d2d_.GetAddressOf()));
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                        reinterpret_cast<IUnknown**>(dwrite_.GetAddressOf()));
    if (dwrite_)
      dwrite_->CreateTextFormat(L"Meiryo", nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 12.0f,
                                L"ja-jp", &format_);
  }

  // S_OK when drawn; the target is made at the first paint, as the
  // renderer's is.
  HRESULT paint(UINT32 colour) {
    if (!d2d_ || !format_) return E_FAIL;
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (!target_) {
      const D2D1_RENDER_TARGET_PROPERTIES props{D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                                {DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_UNKNOWN},
                                                96.0f,
                                                96.0f,
                                                D2D1_RENDER_TARGET_USAGE_NONE,
                                                D2D1_FEATURE_LEVEL_DEFAULT};
      const D2D1_HWND_RENDER_TARGET_PROPERTIES hwnd_props{
          hwnd_,
          {static_cast<UINT32>(client.right), static_cast<UINT32>(client.bottom)},
          D2D1_PRESENT_OPTIONS_NONE};
      if (FAILED(d2d_->CreateHwndRenderTarget(&props, &hwnd_props, &target_))) return E_FAIL;
    }
    win::ComPtr<ID2D1SolidColorBrush> brush;
    win::ComPtr<ID2D1SolidColorBrush> ink;
    const auto colour_f = [](UINT32 c) {
      return D2D1_COLOR_F{static_cast<float>(c >> 16 & 0xFF) / 255.0f,
                          static_cast<float>(c >> 8 & 0xFF) / 255.0f,
                          static_cast<float>(c & 0xFF) / 255.0f, 1.0f};
    };
    const D2D1_COLOR_F fill = colour_f(colour);
    const D2D1_COLOR_F text = colour_f(0x000000);
    if (FAILED(target_->CreateSolidColorBrush(&fill, nullptr, &brush)) ||
        FAILED(target_->CreateSolidColorBrush(&text, nullptr, &ink)))
      return E_FAIL;
    const auto w = static_cast<float>(client.right);
    const auto h = static_cast<float>(client.bottom);
    const D2D1_ROUNDED_RECT shape{{4, 4, w - 4, h - 4}, 6, 6};
    const D2D1_RECT_F line{8, 8, w - 8, 28};
    static constexpr wchar_t TEXT[] = L"Vorlapan ランチャー";
    target_->BeginDraw();
    target_->Clear(colour_f(0xFFFFFF));
    target_->FillRoundedRectangle(&shape, brush.Get());
    target_->DrawText(TEXT, static_cast<UINT32>(std::size(TEXT) - 1), format_.Get(), &line,
                      ink.Get(), D2D1_DRAW_TEXT_OPTIONS_CLIP, DWRITE_MEASURING_MODE_NATURAL);
    const HRESULT hr = target_->EndDraw(nullptr, nullptr);
    if (FAILED(hr)) target_.Reset();
    return hr;
  }

 private:
  HWND hwnd_;
  win::ComPtr<ID2D1Factory> d2d_;
  win::ComPtr<IDWriteFactory> dwrite_;
  win::ComPtr<IDWriteTextFormat> format_;
  win::ComPtr<ID2D1HwndRenderTarget> target_;
};

// A hidden top-level window on a thread of its own, shown and hidden by a
// posted toggle as the launcher's is, and painted with FloorPainter in
// FLOOR_COLOUR.
class FloorWindow {
 public:
  static constexpr UINT WM_TOGGLE = WM_APP + 1;
  static constexpr UINT32 FLOOR_COLOUR = 0x2A6FD0;

  FloorWindow(int x, int y, int width, int height) {
    thread_ = std::thread([=, this] { run(x, y, width, height); });
    while (!ready_.load()) SwitchToThread();
  }
  FloorWindow(const FloorWindow&) = delete;
  FloorWindow& operator=(const FloorWindow&) = delete;
  ~FloorWindow() {
    if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }

  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<FloorWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
      case WM_TOGGLE:
        ShowWindow(hwnd, IsWindowVisible(hwnd) ? SW_HIDE : SW_SHOWNOACTIVATE);
        return 0;
      case WM_PAINT: {
        ValidateRect(hwnd, nullptr);
        if (self && self->painter_) self->painter_->paint(FLOOR_COLOUR);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
  }

  void run(int x, int y, int width, int height) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Vorlapan_BenchFloor";
    RegisterClassExW(&wc);
    const HWND hwnd =
        CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, wc.lpszClassName, L"floor", WS_POPUP, x,
                        y, width, height, nullptr, nullptr, wc.hInstance, nullptr);
    FloorPainter painter(hwnd);
    if (hwnd) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      painter_ = &painter;
    }
    hwnd_ = hwnd;
    ready_ = true;
    MSG msg;
    while (hwnd && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    painter_ = nullptr;
  }

  std::thread thread_;
  std::atomic<bool> ready_{false};
  HWND hwnd_ = nullptr;
  FloorPainter* painter_ = nullptr;
};

}  // namespace figures
