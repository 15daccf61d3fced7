#include "app/window/hook.h"

#include "app/win/util.h"
#include "app/win/text.h"

namespace hook {
namespace {

// Hook procedures get no context of their own; they run on the thread that
// installed them, whose state this points to. A plain pointer, because
// thread-local objects with destructors are torn down out of order at
// thread exit by this toolchain's emulated TLS.
thread_local HookState* bound_state = nullptr;

// Binds a state to the calling thread for the scope.
class BoundState {
 public:
  explicit BoundState(HookState& state) { bound_state = &state; }
  ~BoundState() { bound_state = nullptr; }
  BoundState(const BoundState&) = delete;
  BoundState& operator=(const BoundState&) = delete;
};

LRESULT pass_on(int code, WPARAM wparam, LPARAM lparam) {
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

void post_toggle_at(POINT point) {
  // MAKELPARAM's 32 bits, sign-extended as a window message's lParam is.
  const auto packed = static_cast<std::int32_t>(MAKELONG(point.x, point.y));
  PostMessageW(MAIN_WINDOW.load(std::memory_order_relaxed), WM_APP_TOGGLE, 1,
               static_cast<LPARAM>(packed));
}

bool is_key_message(WPARAM message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

// A process that cannot be opened or named is not on the list.
Verdict verdict_of_process(DWORD process_id, const Exclusions& exclusions) {
  win::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (!process) return Verdict::summon;
  wchar_t image[1024];
  DWORD length = 1024;
  const bool named = QueryFullProcessImageNameW(process.get(), 0, image, &length);
  process.reset();
  if (!named) return Verdict::summon;
  const std::string path = win::to_utf8(std::wstring_view(image, length));
  return is_excluded_exe(path, exclusions) ? Verdict::pass_through : Verdict::summon;
}

}  // namespace

std::uint32_t start(HWND main_window, HookConfig config) {
  MAIN_WINDOW.store(main_window);
  std::promise<std::uint32_t> promise;
  std::future<std::uint32_t> thread_id = promise.get_future();
  // Without the hooks the launcher could only be summoned from the tray.
  util::start_detached_or_exit(thread_main, std::move(promise), std::move(config));
  try {
    return thread_id.get();
  } catch (const std::future_error&) {
    return 0;  // the thread ended before it could tell its id
  }
}

void thread_main(std::promise<std::uint32_t> thread_id, HookConfig config) {
  // Low-level hooks hold up every input event of the desktop until they
  // return, so this thread must never wait behind others.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  MSG msg;
  // The queue must exist before the id is out, or the first posts would fail.
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  HookState state;
  const BoundState bound(state);
  init_state(std::move(config));
  install();
  thread_id.set_value(GetCurrentThreadId());
  // The hook procedures run from inside GetMessageW.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) on_thread_message(msg);
}

HookState& this_thread_state() {
  // Only threads other than the hook thread (the tests') get here without a
  // state; theirs lasts until the process ends.
  if (!bound_state) bound_state = new HookState;
  return *bound_state;
}

void init_state(HookConfig config) {
  HookState& state = this_thread_state();
  state.exclusions = std::move(config.exclusions);
  state.double_ctrl = config.double_ctrl;
  // Any process may post to the hook thread; only a program started for the
  // tests, with this variable set, lets a post take its hooks away.
  state.drop_allowed = GetEnvironmentVariableW(DROP_SEAM_VARIABLE, nullptr, 0) > 0;
}

void set_exclusions(Exclusions exclusions) {
  HookState& state = this_thread_state();
  state.exclusions = std::move(exclusions);
  state.verdicts.clear();
}

void install() {
  HookState& state = this_thread_state();
  const HINSTANCE module = GetModuleHandleW(nullptr);
  state.mouse_hook.reset(SetWindowsHookExW(WH_MOUSE_LL, mouse_proc, module, 0));
  if (state.double_ctrl)
    state.kbd_hook.reset(SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_proc, module, 0));
}

void uninstall() {
  HookState& state = this_thread_state();
  state.mouse_hook.reset();
  state.kbd_hook.reset();
}

void on_thread_message(const MSG& msg) {
  HookState& state = this_thread_state();
  switch (msg.message) {
    case WM_APP_HOOK_REINSTALL:
      uninstall();
      install();
      break;
    case WM_APP_HOOK_EXCLUSIONS:
      // Any process can post this number with any lParam; only a list this
      // process boxed for it is taken.
      if (auto list = util::take_boxed<Exclusions>(WM_APP_HOOK_EXCLUSIONS, msg.lParam))
        set_exclusions(std::move(*list));
      break;
    case WM_APP_HOOK_OPEN_KEY:
      state.double_ctrl = msg.wParam == 1;
      state.input.detector.state = 0;
      uninstall();
      install();
      break;
    case WM_APP_HOOK_DROP:
      if (state.drop_allowed) uninstall();
      break;
    default:
      break;
  }
}

LRESULT CALLBACK mouse_proc(int code, WPARAM wparam, LPARAM lparam) {
  MOUSE_EVENTS.fetch_add(1, std::memory_order_relaxed);
  if (code != HC_ACTION) return pass_on(code, wparam, lparam);
  const auto& info = *reinterpret_cast<const MSLLHOOKSTRUCT*>(lparam);
  HookState& state = this_thread_state();
  const bool injected = (info.flags & LLMHF_INJECTED) != 0;
  MouseAction action = mouse_step(state.input, static_cast<std::uint32_t>(wparam), injected);
  if (action == MouseAction::middle_press) {
    action = finish_middle_press(state.input, is_excluded_at(info.pt.x, info.pt.y, state));
    // The press is swallowed even when the post fails: that summons is lost.
    if (action == MouseAction::swallow) post_toggle_at(info.pt);
  }
  return action == MouseAction::swallow ? 1 : pass_on(code, wparam, lparam);
}

LRESULT CALLBACK keyboard_proc(int code, WPARAM wparam, LPARAM lparam) {
  KBD_EVENTS.fetch_add(1, std::memory_order_relaxed);
  if (code == HC_ACTION && is_key_message(wparam)) {
    const auto& info = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
    const KeyEvent event{
        .is_release = wparam == WM_KEYUP || wparam == WM_SYSKEYUP,
        .is_other_key = !is_ctrl_key(info.vkCode & 0xFFFF),
        .injected = (info.flags & LLKHF_INJECTED) != 0,
        .time = info.time,
    };
    if (double_ctrl_step(this_thread_state().input.detector, event))
      PostMessageW(MAIN_WINDOW.load(std::memory_order_relaxed), WM_APP_TOGGLE, 0, 0);
  }
  // Never swallowed: Ctrl belongs to whatever program has the focus.
  return pass_on(code, wparam, lparam);
}

Verdict is_excluded_at(std::int32_t x, std::int32_t y, HookState& state) {
  const HWND root = GetAncestor(WindowFromPoint(POINT{x, y}), GA_ROOT);
  DWORD process_id = 0;
  if (root) GetWindowThreadProcessId(root, &process_id);
  if (process_id == GetCurrentProcessId()) return Verdict::own_process;
  const auto now = VerdictCache::Clock::now();
  if (const auto cached = state.verdicts.lookup(process_id, now)) return *cached;
  const Verdict verdict = verdict_of_process(process_id, state.exclusions);
  state.verdicts.store(process_id, verdict, now);
  return verdict;
}

}  // namespace hook
