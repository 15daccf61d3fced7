/*
 * Drives the launcher from outside: starts and ends processes, finds and reads their windows,
 * sends input, and reads back the screen and the data folder. Waiting for a condition goes through
 * wait_until, which pumps the calling thread's messages between polls, so a window the test itself
 * owns keeps answering meanwhile. Pointer moves and screenshots are Linux commands run by
 * run_unix, and click_at relies on move_cursor having placed the pointer first. A process that
 * does not start or a window that is not found comes back as nullopt or null, for the caller to
 * check.
 */
#include "tests/e2e/harness.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr wchar_t OWN_WINDOW_CLASS[] = L"VorlapanE2E_OtherProgram";

void pump_messages() {
  MSG msg;
  // PeekMessageW does not block, so the loop ends when the queue is empty. The call also lets
  // messages sent by other threads reach this thread's windows.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Sleeps up to the time, waking early for a message of the calling thread.
void idle(Millis at_most) {
  // With no handles to wait for, only new input or the timeout ends the wait. It does not wake for
  // messages an earlier peek left in the queue, which is why pump_messages empties the queue each
  // time.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(at_most.count()), QS_ALLINPUT);
  pump_messages();
}

// A job whose processes the system ends when its last handle closes, which
// is at the latest when the test process ends, however it ends.
HANDLE kill_on_close_job() {
  // Made once, on the first call, and the handle is kept for the life of the test process: closing
  // it earlier would end the processes in the job at once. It is null when the job could not be
  // created.
  static const HANDLE job = [] {
    const HANDLE created = CreateJobObjectW(nullptr, nullptr);
    if (!created) return created;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return created;
  }();
  return job;
}

// While many Wine processes start at once (ctest -j), a start now and then
// fails with ERROR_INTERNAL_ERROR and works when tried again.
bool create_process(const std::filesystem::path& exe, std::wstring command_line, DWORD flags,
                    PROCESS_INFORMATION& info) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) Sleep(100);
    // CreateProcessW may write into the command line buffer, so the string is taken by value and
    // passed as writable memory. Five attempts with 100 ms between them add at most 400 ms of
    // pauses, and an error other than ERROR_INTERNAL_ERROR ends the loop at once.
    if (CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                       nullptr, &startup, &info))
      return true;
    if (GetLastError() != ERROR_INTERNAL_ERROR) return false;
  }
  return false;
}

std::wstring quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::wstring class_name_of(HWND window) {
  // When the window is already gone the buffer stays zeroed and the name comes back empty, so a
  // window that vanishes during a search matches no class.
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

DWORD process_of(HWND window) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  return process_id;
}

// Every top-level window of the class that belongs to the process.
std::vector<HWND> top_level_windows(std::wstring_view cls, DWORD process_id) {
  struct Search {
    std::wstring_view cls;
    DWORD process_id;
    std::vector<HWND> found;
  } search{cls, process_id, {}};
  // EnumWindows returns only after the last callback, so the callback may use the search on this
  // stack frame through lparam. Hidden windows are found too; a caller that wants only visible
  // ones checks that itself, as message_boxes does.
  EnumWindows(
      [](HWND window, LPARAM lparam) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(lparam);
        if (process_of(window) == s.process_id && class_name_of(window) == s.cls)
          s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> child_windows(HWND parent) {
  std::vector<HWND> children;
  // The enumeration also goes down into children of children, so controls nested in a panel are
  // listed as well.
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM lparam) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(lparam)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

// Another process's window text, asked for with WM_GETTEXT as a screen
// reader would; empty when the window does not answer.
std::wstring window_text(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length))
    return {};
  // WM_GETTEXT counts the terminating zero in the buffer size, hence the extra character: a length
  // of 5 asks for 6. The text can change between the two messages, so the result is cut to the
  // smaller of the two lengths.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, 1000, &copied))
    return {};
  text.resize(std::min<std::size_t>(copied, length));
  return text;
}

MessageBoxInfo box_info(HWND box) {
  MessageBoxInfo info{box, to_utf8(window_text(box)), {}};
  for (HWND child : child_windows(box)) {
    // The message of a box is in its static controls. One without text, such as an icon, is
    // skipped, and several texts are joined by line breaks, "A" and "B" giving "A\nB".
    if (class_name_of(child) != L"Static") continue;
    const std::wstring text = window_text(child);
    if (text.empty()) continue;
    if (!info.text.empty()) info.text += "\n";
    info.text += to_utf8(text);
  }
  return info;
}

std::string safe_file_name(std::string_view name) {
  std::string safe;
  for (char c : name) {
    // Works byte by byte, so "a/b" becomes "a_b" and a character of three UTF-8 bytes becomes
    // three underscores. The result goes into a shell command in screenshot, so no blank, quote or
    // slash may pass.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    safe += plain ? c : '_';
  }
  return safe;
}

INPUT key_input(WORD virtual_key, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtual_key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = flags;
  return input;
}

INPUT mouse_input(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  return input;
}

LRESULT CALLBACK own_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void register_own_window_class() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = own_window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour stands in for a brush as its index plus one, which keeps index 0 distinct from
  // a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = OWN_WINDOW_CLASS;
  RegisterClassExW(&wc);  // a second registration fails harmlessly
}

}  // namespace

// --- Waiting -----------------------------------------------------------------

bool wait_until(const std::function<bool()>& condition, Millis timeout) {
  // The condition runs at least once, even with a zero timeout, and once more after the deadline,
  // so that something that came true during the last pause still counts. It is called many times
  // and must bear repetition.
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return condition();
    idle(5ms);
  }
}

void pump_for(Millis duration) {
  const auto deadline = Clock::now() + duration;
  // A message can end idle early, so the remaining time is worked out anew each round. The cast
  // drops fractions: with 0.4 ms left it gives 0, and without the added millisecond the loop would
  // spin until the deadline.
  for (auto now = Clock::now(); now < deadline; now = Clock::now())
    idle(std::chrono::duration_cast<Millis>(deadline - now) + 1ms);
}

// --- Paths -------------------------------------------------------------------

std::filesystem::path dos_path(std::string_view unix_path) {
  using DosName = WCHAR*(CDECL*)(const char*);
  const std::string text(unix_path);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // Only Wine's kernel32 exports this function; elsewhere the lookup gives null and the plain
  // mapping below is used.
  const FARPROC found = kernel ? GetProcAddress(kernel, "wine_get_dos_file_name") : nullptr;
  const auto convert = reinterpret_cast<DosName>(reinterpret_cast<void*>(found));
  if (convert) {
    if (WCHAR* name = convert(text.c_str())) {
      std::filesystem::path path(name);
      // The name was allocated on the process heap and belongs to the caller; the path has its own
      // copy by now.
      HeapFree(GetProcessHeap(), 0, name);
      return path;
    }
  }
  // Takes drive Z: as the root of the Linux file system, so "/tmp/a" becomes "Z:\tmp\a".
  std::wstring name = L"Z:" + to_utf16(text);
  std::replace(name.begin(), name.end(), L'/', L'\\');
  return name;
}

std::filesystem::path program_path() { return dos_path(VORLAPAN_E2E_PROGRAM); }
std::filesystem::path save_killer_path() { return dos_path(VORLAPAN_E2E_SAVE_KILLER); }
std::filesystem::path artifacts_dir() { return dos_path(VORLAPAN_E2E_ARTIFACTS); }

// --- Processes ---------------------------------------------------------------

std::optional<Process> Process::start(const std::filesystem::path& exe,
                                      std::wstring_view arguments) {
  std::wstring command_line = quoted(exe.wstring());
  if (!arguments.empty()) command_line += L" " + std::wstring(arguments);
  PROCESS_INFORMATION info{};
  // Started suspended so that it is in the job before it runs any code. Processes it starts later
  // then join the job too, and end with the test. Without a job the process still runs, and the
  // Process object alone ends it.
  if (!create_process(exe, command_line, CREATE_SUSPENDED, info)) return std::nullopt;
  if (const HANDLE job = kill_on_close_job()) AssignProcessToJobObject(job, info.hProcess);
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);
  return Process(info.hProcess, info.dwProcessId);
}

// The handle has exactly one owner. The object moved from is left with a null handle, so its
// destructor does not end the process that was handed over.
Process::Process(Process&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), id_(std::exchange(other.id_, 0)) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    // The process held until now is ended before the new one is taken over. The check against
    // self-assignment keeps an object from ending its own process here.
    kill();
    handle_ = std::exchange(other.handle_, nullptr);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

Process::~Process() { kill(); }

// A process handle becomes signalled when the process ends, so a wait of zero time that runs out
// means it is still running.
bool Process::running() const { return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; }

// Gives nullopt when there is no process or it has not ended in time, and does not end it itself.
// The exit code can be read after the end because the handle is still open.
std::optional<DWORD> Process::wait_exit(Millis timeout) const {
  if (!handle_) return std::nullopt;
  if (!wait_until([&] { return !running(); }, timeout)) return std::nullopt;
  DWORD code = 0;
  if (!GetExitCodeProcess(handle_, &code)) return std::nullopt;
  return code;
}

void Process::kill() {
  if (!handle_) return;
  if (running()) {
    TerminateProcess(handle_, 1);
    // TerminateProcess only begins the ending. Waiting here means that files and windows of the
    // process are normally gone when the caller goes on, for example to delete the data folder.
    WaitForSingleObject(handle_, 10000);
  }
  CloseHandle(handle_);
  handle_ = nullptr;
  id_ = 0;
}

// Turns corners into position and size: left 10, top 20, right 110, bottom 70 gives "10 20 100
// 50".
std::wstring placement_arguments(const RECT& r) {
  return std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " +
         std::to_wstring(r.right - r.left) + L" " + std::to_wstring(r.bottom - r.top);
}

std::optional<DWORD> run_unix(std::string_view command_line, Millis timeout) {
  // The handle Wine gives for a Linux process is never signalled, so the
  // command runs in a shell that leaves its exit status in a file.
  static unsigned serial = 0;
  // The process id keeps test processes running side by side apart, and the serial number keeps
  // apart the calls within one process.
  const std::string status_file = "/tmp/vorlapan-e2e-" + std::to_string(GetCurrentProcessId()) +
                                  "-" + std::to_string(++serial) + ".status";
  const std::filesystem::path status_path = dos_path(status_file);
  std::error_code ignored;
  // Process ids are used again, so a file left by an earlier run could otherwise be read as this
  // command's status.
  std::filesystem::remove(status_path, ignored);
  // The status is written to a .part file and then renamed, so the polling below does not see the
  // file half written. The command stands between double quotes and must contain none itself.
  const std::wstring line = L"/bin/sh -c \"" + to_utf16(command_line) + L"; echo $? >" +
                            to_utf16(status_file) + L".part; mv " + to_utf16(status_file) +
                            L".part " + to_utf16(status_file) + L"\"";
  PROCESS_INFORMATION info{};
  if (!create_process(dos_path("/bin/sh"), line, 0, info)) return std::nullopt;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // Stays empty when the time runs out; the command is then left running, since its handles are
  // already closed.
  std::optional<DWORD> code;
  wait_until(
      [&] {
        const auto status = read_file(status_path);
        if (!status || status->empty()) return false;
        code = static_cast<DWORD>(std::stoul(*status));
        return true;
      },
      timeout);
  std::filesystem::remove(status_path, ignored);
  return code;
}

// --- Windows -----------------------------------------------------------------

HWND find_main_window(DWORD process_id) {
  const std::vector<HWND> found = top_level_windows(MAIN_CLASS, process_id);
  return found.empty() ? nullptr : found.front();
}

HWND find_window(DWORD process_id, std::wstring_view cls) {
  const std::vector<HWND> found = top_level_windows(cls, process_id);
  return found.empty() ? nullptr : found.front();
}

HWND wait_main_window(DWORD process_id, Millis timeout) {
  HWND window = nullptr;
  wait_until([&] { return (window = find_main_window(process_id)) != nullptr; }, timeout);
  return window;
}

std::optional<WindowInfo> window_info(HWND window) {
  WindowInfo info;
  info.hwnd = window;
  if (!IsWindow(window) || !GetWindowRect(window, &info.rect)) return std::nullopt;
  info.visible = IsWindowVisible(window) != FALSE;
  info.style = GetWindowLongW(window, GWL_STYLE);
  info.ex_style = GetWindowLongW(window, GWL_EXSTYLE);
  return info;
}

bool is_visible(HWND window) { return IsWindowVisible(window) != FALSE; }

bool wait_visible(HWND window, bool visible, Millis timeout) {
  return wait_until([&] { return is_visible(window) == visible; }, timeout);
}

bool sync_with(HWND window, Millis timeout) {
  DWORD_PTR ignored = 0;
  // WM_NULL does nothing, but the reply comes only when the window's thread takes messages.
  // Messages posted earlier may still be waiting after it, because sent messages are handled
  // before posted ones.
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                             static_cast<UINT>(timeout.count()), &ignored) != 0;
}

std::vector<MessageBoxInfo> message_boxes(DWORD process_id) {
  std::vector<MessageBoxInfo> boxes;
  for (HWND box : top_level_windows(BOX_CLASS, process_id))
    if (IsWindowVisible(box)) boxes.push_back(box_info(box));
  return boxes;
}

std::optional<MessageBoxInfo> wait_message_box(DWORD process_id, Millis timeout) {
  std::optional<MessageBoxInfo> found;
  wait_until(
      [&] {
        for (MessageBoxInfo& box : message_boxes(process_id)) {
          // A box being built has no text yet.
          if (box.text.empty()) continue;
          found = std::move(box);
          return true;
        }
        return false;
      },
      timeout);
  return found;
}

void close_message_box(HWND box) {
  // Acts as a click on the first button found, whatever its label. The command is posted, not
  // sent, so the test does not block while the box closes.
  for (HWND child : child_windows(box)) {
    if (class_name_of(child) != L"Button") continue;
    const int id = GetDlgCtrlID(child);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(child));
    return;
  }
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void close_message_boxes(DWORD process_id) {
  // Closing one box may bring up the next, so the search is repeated until none is left. With 20
  // rounds of up to 500 ms the waiting ends after about ten seconds.
  for (int round = 0; round < 20; ++round) {
    const std::vector<HWND> boxes = top_level_windows(BOX_CLASS, process_id);
    if (boxes.empty()) return;
    for (HWND box : boxes) close_message_box(box);
    wait_until([&] { return top_level_windows(BOX_CLASS, process_id).empty(); }, 500ms);
  }
}

HWND foreground_window() { return GetForegroundWindow(); }

HWND wait_edit_probe_in_front(DWORD process_id, Millis timeout) {
  HWND probe = nullptr;
  const bool in_front = wait_until(
      [&] {
        const std::vector<HWND> found = top_level_windows(EDIT_PROBE_CLASS, process_id);
        probe = found.empty() ? nullptr : found.front();
        return probe && GetForegroundWindow() == probe;
      },
      timeout);
  // It answers once it is in its message loop, past its own SetForegroundWindow.
  return in_front && sync_with(probe, timeout) ? probe : nullptr;
}

OwnWindow::OwnWindow() {
  register_own_window_class();
  hwnd_ = CreateWindowExW(0, OWN_WINDOW_CLASS, L"e2e: another program", WS_OVERLAPPEDWINDOW, 10, 10,
                          240, 120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Shown without taking the foreground, so the test chooses the moment with activate(). The
  // window belongs to the thread that made it, and that thread must also destroy it.
  if (hwnd_) ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  pump_messages();
}

OwnWindow::~OwnWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
  pump_messages();
}

bool OwnWindow::activate() {
  if (!hwnd_) return false;
  SetForegroundWindow(hwnd_);
  return wait_until([&] { return GetForegroundWindow() == hwnd_; }, 2s);
}

// --- The launcher window -----------------------------------------------------

bool post_toggle(HWND window) { return PostMessageW(window, WM_APP_TOGGLE, 0, 0) != FALSE; }

bool post_toggle_at(HWND window, int x, int y) {
  // Each coordinate travels as a signed 16-bit half: -5 becomes 0xFFFB and reads back as -5 when
  // the half is taken as signed. Values must lie within -32768 to 32767.
  const LPARAM point = MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)),
                                  static_cast<WORD>(static_cast<SHORT>(y)));
  return PostMessageW(window, WM_APP_TOGGLE, 1, point) != FALSE;
}

bool toggle_to(HWND window, bool visible) {
  // The message does not carry the wanted state. Call this with the window in the opposite state,
  // because wait_visible returns at once when the state already matches, perhaps before the
  // message is handled.
  return post_toggle(window) && wait_visible(window, visible);
}

bool toggle_at_to(HWND window, int x, int y, bool visible) {
  return post_toggle_at(window, x, y) && wait_visible(window, visible);
}

std::optional<std::uint32_t> screen_pixel(int x, int y) {
  const HDC screen = GetDC(nullptr);
  if (!screen) return std::nullopt;
  const COLORREF pixel = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  if (pixel == CLR_INVALID) return std::nullopt;
  // A COLORREF has red in its lowest byte, while the result has it in the highest: 0xCC6633
  // becomes 0x3366CC.
  return (std::uint32_t{GetRValue(pixel)} << 16) | (std::uint32_t{GetGValue(pixel)} << 8) |
         GetBValue(pixel);
}

// Rows come top to bottom without gaps, right and bottom excluded. The rectangle 10, 10, 13, 12
// gives 3 x 2 = 6 pixels, with screen point (11, 11) at index 1 * 3 + 1 = 4. An empty rectangle or
// a failed copy gives an empty list.
std::vector<std::uint32_t> screen_pixels(const RECT& r) {
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return {};
  const HDC screen = GetDC(nullptr);
  if (!screen) return {};
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // The negative height asks for the top row first; a positive one would store the picture bottom
  // up.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<std::uint32_t> pixels;
  if (memory && bitmap && bits) {
    const HGDIOBJ old = SelectObject(memory, bitmap);
    if (BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY)) {
      // GDI may still hold the copy in its batch; it must be carried out before the bits are read
      // directly.
      GdiFlush();
      const auto* first = static_cast<const std::uint32_t*>(bits);
      pixels.assign(first, first + static_cast<std::size_t>(width) * height);
      // The top byte carries no colour and can hold anything. Cleared, the values compare directly
      // with those of screen_pixel.
      for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// --- Input -------------------------------------------------------------------

bool move_cursor(int x, int y) {
  // A move to where the X pointer already is makes no event, and Wine's
  // cursor may be elsewhere after a SendInput move: step off and back.
  const int step = x > 0 ? x - 1 : x + 1;
  // For x = 5 the pointer goes to 4 and then to 5; for x = 0 it goes to 1 and back, so it does not
  // leave the screen on the left.
  const std::string moves = "mousemove " + std::to_string(step) + " " + std::to_string(y) +
                            " mousemove " + std::to_string(x) + " " + std::to_string(y);
  // Right after many programs were started and killed, Wine's desktop has
  // been seen to miss such moves for a while: they are made again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!xdotool(moves)) return false;
    if (wait_until(
            [&] {
              const POINT p = cursor_pos();
              return p.x == x && p.y == y;
            },
            2s))
      return true;
  }
  const POINT p = cursor_pos();
  std::fprintf(stderr, "the cursor stayed at %ld, %ld instead of %d, %d\n", p.x, p.y, x, y);
  return false;
}

POINT cursor_pos() {
  POINT p{};
  GetCursorPos(&p);
  return p;
}

bool press_key(WORD virtual_key) {
  INPUT inputs[] = {key_input(virtual_key, 0), key_input(virtual_key, KEYEVENTF_KEYUP)};
  // Press and release go in one call, so no other input comes between them. Success means both
  // were queued, not that a window has handled them.
  return SendInput(2, inputs, sizeof(INPUT)) == 2;
}

bool click_at(int x, int y) {
  if (!move_cursor(x, y)) return false;
  // The press goes where the system last saw the pointer; the move of the X
  // pointer reaches it only when the window under it reads its X events, so
  // the click carries its own position.
  INPUT inputs[] = {mouse_input(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK),
                    mouse_input(MOUSEEVENTF_LEFTDOWN), mouse_input(MOUSEEVENTF_LEFTUP)};
  // Here right and bottom hold the width and height of the virtual screen, not its far corner.
  const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                    GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  // Absolute moves count from 0 to 65535 across the virtual screen. With a width of 1024 starting
  // at 0, x = 1023 gives 65535 and x = 512 gives 32800. The lower bound of 1 avoids a division by
  // zero.
  inputs[0].mi.dx = MulDiv(x - screen.left, 65535, std::max<LONG>(1, screen.right - 1));
  inputs[0].mi.dy = MulDiv(y - screen.top, 65535, std::max<LONG>(1, screen.bottom - 1));
  return SendInput(3, inputs, sizeof(INPUT)) == 3;
}

// --- Screen ------------------------------------------------------------------

RECT work_area() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

RECT screen_rect() {
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void screenshot(std::string_view name) {
  std::error_code ignored;
  std::filesystem::create_directories(artifacts_dir(), ignored);
  // The X screen is larger than Wine's desktop; only the desktop is kept.
  const RECT screen = screen_rect();
  const std::string crop =
      std::to_string(screen.right) + "x" + std::to_string(screen.bottom) + "+0+0";
  run_unix("/usr/bin/import -window root -crop " + crop + " +repage " + VORLAPAN_E2E_ARTIFACTS +
           "/" + safe_file_name(name) + ".png");
}

bool xdotool(std::string_view arguments) {
  // Only exit status 0 is success; a command that did not start or finish in time gives nullopt,
  // which is not equal to 0.
  return run_unix("/usr/bin/xdotool " + std::string(arguments)) == 0u;
}

// --- The data folder ---------------------------------------------------------

std::filesystem::path data_dir() {
  PWSTR roaming = nullptr;
  std::filesystem::path path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming)))
    path = roaming;
  CoTaskMemFree(roaming);
  return path / L"Vorlapan";
}

void remove_data_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(data_dir(), ignored);
}

void fresh_data_dir() {
  remove_data_dir();
  std::error_code ignored;
  std::filesystem::create_directories(data_dir(), ignored);
}

// Shared for deleting too: a test that polls a file the program saves must
// not make the program's replace of it fail.
std::optional<std::string> read_file(const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  bool ok = true;
  // A successful read of zero bytes is the end of the file. A failed read is remembered in ok, so
  // a partly read file gives nullopt, while an empty file gives an empty string.
  while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0)
    bytes.append(buffer, got);
  CloseHandle(file);
  if (!ok) return std::nullopt;
  return bytes;
}

bool write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool path_exists(const std::filesystem::path& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The write time counts too, so a file saved again with the same bytes is seen as changed.
bool FolderEntry::operator==(const FolderEntry& other) const {
  return name == other.name && is_folder == other.is_folder && bytes == other.bytes &&
         CompareFileTime(&written, &other.written) == 0;
}

std::vector<FolderEntry> snapshot(const std::filesystem::path& folder) {
  std::vector<FolderEntry> entries;
  std::error_code error;
  // Looks at the folder itself, not into its subfolders, and gives an empty list when the folder
  // cannot be opened.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    FolderEntry e;
    e.name = entry.path().filename().wstring();
    e.is_folder = entry.is_directory(error);
    if (!e.is_folder) e.bytes = read_file(entry.path()).value_or("");
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(entry.path().c_str(), GetFileExInfoStandard, &data))
      e.written = data.ftLastWriteTime;
    entries.push_back(std::move(e));
  }
  // The iterator promises no order; sorting by name lets two snapshots be compared entry by entry.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace e2e
