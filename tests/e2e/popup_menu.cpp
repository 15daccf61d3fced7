/*
 * Fetches the program's open menus by a round trip between two processes and turns the reply into
 * structs the tests can search, click and compare. open_menus sends the program the handle of a
 * temporary window, answer_proc stores the WM_COPYDATA reply in that window's string, and
 * parse_menus splits it. wait_menu and wait_no_menu repeat this round trip until the state fits or
 * time runs out. menu_windows takes another path and looks at the desktop's own windows.
 */
#include "tests/e2e/popup_menu.h"

#include <sstream>

#include "app/window/menu_probe.h"

namespace e2e {
namespace {

constexpr wchar_t ANSWER_CLASS[] = L"VorlapanE2E_MenuAnswer";

LRESULT CALLBACK answer_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    // Null for messages that arrive while CreateWindowExW still runs, since the constructor stores
    // the pointer only afterwards. The bytes are copied because lpData is valid only during this
    // message.
    auto* answer = reinterpret_cast<std::string*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (answer && data && data->dwData == menu::PROBE_ANSWER)
      answer->assign(static_cast<const char*>(data->lpData), data->cbData);
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A message-only window that keeps what is sent to it.
class AnswerWindow {
 public:
  AnswerWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = answer_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = ANSWER_CLASS;
    RegisterClassExW(&wc);  // a second registration fails harmlessly
    hwnd_ = CreateWindowExW(0, ANSWER_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            wc.hInstance, nullptr);
    if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&answer_));
  }
  // The window holds the address of answer_, so a copy would share the handle, destroy it twice
  // and leave the reply in the first object.
  AnswerWindow(const AnswerWindow&) = delete;
  AnswerWindow& operator=(const AnswerWindow&) = delete;
  ~AnswerWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  HWND hwnd() const { return hwnd_; }
  const std::string& answer() const { return answer_; }

 private:
  HWND hwnd_ = nullptr;
  std::string answer_;
};

// Fields 12, g, 10 20 110 40 and Open, parted by tabs, give a greyed item 12 with that rectangle.
// The text comes last and runs to the line's end, so it may hold tabs itself.
MenuItem parse_item(const std::string& line) {
  MenuItem item;
  std::istringstream fields(line);
  std::string id, flags, rect;
  std::getline(fields, id, '\t');
  std::getline(fields, flags, '\t');
  std::getline(fields, rect, '\t');
  std::getline(fields, item.text);
  item.id = static_cast<unsigned>(std::stoul(id));
  item.greyed = flags.find('g') != std::string::npos;
  item.separator = flags.find('s') != std::string::npos;
  item.submenu = flags.find('p') != std::string::npos;
  std::istringstream(rect) >> item.rect.left >> item.rect.top >> item.rect.right >>
      item.rect.bottom;
  return item;
}

// A line "menu" starts a new menu and the lines after it are its items; items before the first
// such line are dropped.
std::vector<OpenMenu> parse_menus(const std::string& text) {
  std::vector<OpenMenu> menus;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line == "menu")
      menus.emplace_back();
    else if (!menus.empty() && !line.empty())
      menus.back().push_back(parse_item(line));
  }
  return menus;
}

bool complete(const OpenMenu& menu) {
  if (menu.empty()) return false;
  for (const MenuItem& item : menu)
    if (!item.separator && (item.text.empty() || item.rect.right <= item.rect.left)) return false;
  return true;
}

}  // namespace

void enable_menu_probe() { SetEnvironmentVariableW(menu::PROBE_VARIABLE, L"1"); }

std::vector<OpenMenu> open_menus(HWND main_window) {
  // The same string yields the same message number in both processes.
  const UINT message = RegisterWindowMessageW(menu::PROBE_MESSAGE);
  AnswerWindow answer;
  if (!answer.hwnd()) return {};
  DWORD_PTR ignored = 0;
  // The program answers inside this call; the answer is sent to this thread,
  // which takes sent messages while it waits.
  if (!SendMessageTimeoutW(main_window, message, reinterpret_cast<WPARAM>(answer.hwnd()), 0,
                           SMTO_ABORTIFHUNG, 2000, &ignored))
    return {};
  return parse_menus(answer.answer());
}

std::optional<OpenMenu> wait_menu(HWND main_window, Millis timeout) {
  std::optional<OpenMenu> found;
  wait_until(
      [&] {
        std::vector<OpenMenu> menus = open_menus(main_window);
        // found is set only on success, so a timeout returns nullopt.
        if (menus.size() != 1 || !complete(menus.front())) return false;
        found = std::move(menus.front());
        return true;
      },
      timeout);
  return found;
}

bool wait_no_menu(HWND main_window, Millis timeout) {
  return wait_until([&] { return open_menus(main_window).empty(); }, timeout);
}

// The pointer leads into the given menu and lasts no longer than it; of equal texts the first
// wins.
const MenuItem* find_item(const OpenMenu& menu, std::string_view text) {
  for (const MenuItem& item : menu)
    if (item.text == text) return &item;
  return nullptr;
}

std::vector<RECT> menu_windows() {
  std::vector<RECT> found;
  EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        // Longer class names are cut to 15 characters, which still cannot equal the six of the
        // system's menu class.
        wchar_t name[16] = {};
        RECT rect{};
        if (IsWindowVisible(window) && GetClassNameW(window, name, 16) &&
            std::wstring_view(name) == L"#32768" && GetWindowRect(window, &rect))
          reinterpret_cast<std::vector<RECT>*>(list)->push_back(rect);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// For the rectangle 10 20 110 40 the pointer goes to 59,30 and then 60,30, so it moves even if it
// already rested on the centre.
bool choose(const MenuItem& item) {
  const int x = (item.rect.left + item.rect.right) / 2;
  const int y = (item.rect.top + item.rect.bottom) / 2;
  // Over the item first, so that the menu has it highlighted when the button
  // comes up.
  return xdotool("mousemove " + std::to_string(x - 1) + " " + std::to_string(y) + " sleep 0.1" +
                 " mousemove " + std::to_string(x) + " " + std::to_string(y) +
                 " sleep 0.1 click 1");
}

// Rectangles and submenu flags are left out, so a comparison does not depend on where the menu
// opened.
std::string describe(const OpenMenu& menu) {
  std::string out;
  for (const MenuItem& item : menu) {
    if (item.separator) {
      out += "-\n";
      continue;
    }
    out += item.text + "|" + std::to_string(item.id) + (item.greyed ? "|greyed" : "") + "\n";
  }
  return out;
}

}  // namespace e2e
