// Another program that files are dragged out of, as from Explorer: one
// window at the place given on its command line (left top width height),
// followed by the paths it drags. A press in the window starts the drag of
// those paths (CF_HDROP); its title then tells how the drag ended,
// "drop source: effect=N" with the effect the target chose.
#include <windows.h>

#include <ole2.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/hdrop_data.h"

namespace {

constexpr wchar_t CLASS_NAME[] = L"VorlapanDropSource";

std::vector<std::wstring> dragged;

class DropSource final : public win::ComObject<IDropSource> {
 public:
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

void drag_files(HWND window) {
  SetWindowTextW(window, L"drop source: dragging");
  const auto data = test::DragData::make(dragged);
  win::ComPtr<IDropSource> source;
  source.Attach(new DropSource);
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result =
      DoDragDrop(data.Get(), source.Get(), DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
  const std::wstring title = L"drop source: effect=" +
                             std::to_wstring(result == DRAGDROP_S_DROP ? effect : 0);
  SetWindowTextW(window, title.c_str());
}

LRESULT CALLBACK source_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      drag_files(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 5) return 2;
  const int left = _wtoi(argv[1]), top = _wtoi(argv[2]);
  const int width = _wtoi(argv[3]), height = _wtoi(argv[4]);
  for (int i = 5; i < argc; ++i) dragged.push_back(argv[i]);
  LocalFree(argv);
  if (FAILED(OleInitialize(nullptr))) return 1;

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = source_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = CLASS_NAME;
  RegisterClassExW(&wc);
  const HWND window = CreateWindowExW(WS_EX_TOPMOST, CLASS_NAME, L"drop source: ready",
                                      WS_POPUP | WS_BORDER | WS_VISIBLE, left, top, width, height,
                                      nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  OleUninitialize();
  return 0;
}
