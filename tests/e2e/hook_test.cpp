// Summoning the launcher from anywhere on the desktop through the X server,
// as a user does: a middle click at a point, over a program on the
// pass-through list and over one that is not, double Ctrl and the hot-key;
// and the hooks coming back by themselves after they stopped seeing input.
#include <windows.h>
// Declares nothing of its own without windows.h first.
#include <tlhelp32.h>

#include <string>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

// Thread messages of the hook thread (their numbers are its protocol).
constexpr UINT WM_APP_HOOK_REINSTALL = WM_APP + 2;
constexpr UINT WM_APP_HOOK_EXCLUSIONS = WM_APP + 3;
// Removes the hooks as Windows does with hooks that time out.
constexpr UINT WM_APP_HOOK_DROP = WM_APP + 11;

constexpr wchar_t PROBE_CLASS[] = L"VorlapanPassThroughProbe";

std::string at(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
POINT centre_of(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

bool overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Posts a thread message to every thread of the process, as a foreign
// program that does not know which thread is the hook thread would; threads
// without a queue refuse it. How many took it.
int post_to_every_thread(DWORD process_id, UINT message, WPARAM wparam, LPARAM lparam) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  int taken = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == process_id &&
        PostThreadMessageW(entry.th32ThreadID, message, wparam, lparam))
      ++taken;
  CloseHandle(snapshot);
  return taken;
}

// The probe's window title: how many middle presses and releases reached it.
std::string probe_counts(HWND probe) {
  wchar_t title[64] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(probe, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(title), SMTO_ABORTIFHUNG,
                      1000, &copied);
  return to_utf8(title);
}

model::Config small_config() {
  model::Config config = model::first_run_config();
  config.library.cols = 2;
  config.library.rows = 2;
  return config;
}

class E2eHook : public E2eTest {
 protected:
  void TearDown() override {
    SetEnvironmentVariableW(L"VORLAPAN_TEST_HOOK_DROP", nullptr);
    xdotool("keyup ctrl keyup alt mouseup 2");
    E2eTest::TearDown();
  }

  // Starts the program on the configuration, with the hook-drop message
  // honoured; no box may come up.
  void start_with(const model::Config& config) {
    SetEnvironmentVariableW(L"VORLAPAN_TEST_HOOK_DROP", L"1");
    config_ = config;
    write_config(L"config.json", config);
    Process* started = nullptr;
    window_ = start_to_window(started);
    ASSERT_TRUE(window_);
    program_ = started;
    // Once the window answers, start-up (with the hook thread) is done.
    ASSERT_TRUE(sync_with(window_));
  }

  // The probe's window at the rectangle.
  HWND start_probe(const RECT& r) {
    std::optional<Process> probe =
        Process::start(dos_path(VORLAPAN_E2E_PROBE), placement_arguments(r));
    if (!probe) return nullptr;
    processes_.push_back(std::move(*probe));
    const DWORD id = processes_.back().id();
    HWND window = nullptr;
    wait_until([&] {
      window = FindWindowW(PROBE_CLASS, nullptr);
      DWORD owner = 0;
      if (window) GetWindowThreadProcessId(window, &owner);
      return window && owner == id && is_visible(window);
    });
    return window;
  }

  static bool middle_click(POINT p) { return xdotool("mousemove " + at(p) + " click 2"); }

  // The window is hidden and stays so once the program has handled what is
  // queued (a toggle posted by the hooks is queued before the click ends).
  bool stays_hidden() const {
    if (!sync_with(window_)) return false;
    pump_for(300ms);
    return sync_with(window_) && !is_visible(window_);
  }

  RECT rect() const {
    const auto info = window_info(window_);
    return info ? info->rect : RECT{};
  }

  // Where the window appears when summoned at the point: centred on it and
  // pushed inside the work area.
  RECT expected_rect(POINT p) const {
    const layout::Size size = window_size(config_);
    const RECT area = work_area();
    const layout::Point place = layout::place_box(
        layout::Point{p.x, p.y}, size, layout::Rect{area.left, area.top, area.right, area.bottom});
    return RECT{place.x, place.y, place.x + size.width, place.y + size.height};
  }

  void drop_hooks() {
    ASSERT_GT(post_to_every_thread(program_->id(), WM_APP_HOOK_DROP, 0, 0), 0);
    // The hook thread runs at the highest priority; this is ample for it.
    pump_for(300ms);
  }

  model::Config config_;
  HWND window_ = nullptr;
  Process* program_ = nullptr;
};

TEST_F(E2eHook, AMiddleClickOpensTheWindowAtThePointAndAnotherOnItHidesIt) {
  start_with(small_config());
  const RECT area = work_area();
  const POINT p{area.left + (area.right - area.left) / 3, area.top + (area.bottom - area.top) / 3};
  ASSERT_TRUE(middle_click(p));
  ASSERT_TRUE(wait_visible(window_, true));
  EXPECT_EQ(describe(rect()), describe(expected_rect(p)));
  screenshot(test_name() + ".shown");
  // A middle click on the launcher itself summons like anywhere else: the
  // shown window hides.
  ASSERT_TRUE(middle_click(centre_of(rect())));
  EXPECT_TRUE(wait_visible(window_, false));
}

TEST_F(E2eHook, AMiddleClickOverAProgramNotListedNeverReachesIt) {
  model::Config config = small_config();
  config.settings.excluded = {"someone_else.exe"};
  start_with(config);
  const RECT probe_rect{650, 400, 850, 550};
  const HWND probe = start_probe(probe_rect);
  ASSERT_TRUE(probe);
  ASSERT_TRUE(middle_click(centre_of(probe_rect)));
  ASSERT_TRUE(wait_visible(window_, true));
  ASSERT_TRUE(sync_with(probe));
  pump_for(200ms);
  EXPECT_EQ(probe_counts(probe), "probe down=0 up=0");
}

TEST_F(E2eHook, AMiddleClickOverAListedProgramReachesItWholeAndSummonsNothing) {
  model::Config config = small_config();
  config.settings.excluded = {"someone_else.exe", "PassThrough_Probe.EXE"};
  start_with(config);
  const RECT probe_rect{650, 400, 850, 550};
  const HWND probe = start_probe(probe_rect);
  ASSERT_TRUE(probe);
  ASSERT_TRUE(middle_click(centre_of(probe_rect)));
  EXPECT_TRUE(wait_until([&] { return probe_counts(probe) == "probe down=1 up=1"; }))
      << probe_counts(probe);
  EXPECT_TRUE(stays_hidden());

  // Pressed over a program not on the list, released over the listed one:
  // the release belongs to the swallowed press and is kept from the probe.
  OwnWindow other;
  RECT other_rect{};
  GetWindowRect(other.hwnd(), &other_rect);
  const POINT press = centre_of(other_rect);
  ASSERT_FALSE(overlap(expected_rect(press), probe_rect)) << "the launcher would cover the probe";
  ASSERT_TRUE(xdotool("mousemove " + at(press) + " mousedown 2 mousemove " +
                      at(centre_of(probe_rect)) + " mouseup 2"));
  ASSERT_TRUE(wait_visible(window_, true));
  ASSERT_TRUE(sync_with(probe));
  pump_for(200ms);
  EXPECT_EQ(probe_counts(probe), "probe down=1 up=1");
}

TEST_F(E2eHook, ForeignThreadPostsChangeNeitherTheListNorTheHooks) {
  model::Config config = small_config();
  config.settings.excluded = {"passthrough_probe.exe"};
  start_with(config);
  const RECT probe_rect{650, 400, 850, 550};
  const HWND probe = start_probe(probe_rect);
  ASSERT_TRUE(probe);
  std::vector<std::string> list_of_our_own = {"nothing.exe"};
  const LPARAM made_up[] = {0, 1, -1, static_cast<LPARAM>(0xDEADBEEF),
                            reinterpret_cast<LPARAM>(&list_of_our_own)};
  for (const LPARAM lparam : made_up)
    ASSERT_GT(post_to_every_thread(program_->id(), WM_APP_HOOK_EXCLUSIONS, 0, lparam), 0);
  post_to_every_thread(program_->id(), WM_APP_HOOK_REINSTALL, 0, 0);
  ASSERT_TRUE(sync_with(window_));
  pump_for(200ms);
  ASSERT_TRUE(program_->running()) << "the program ended";

  // The list is the configured one: the probe gets its click.
  ASSERT_TRUE(middle_click(centre_of(probe_rect)));
  EXPECT_TRUE(wait_until([&] { return probe_counts(probe) == "probe down=1 up=1"; }))
      << probe_counts(probe);
  EXPECT_TRUE(stays_hidden());
  // And the hooks still summon elsewhere.
  ASSERT_TRUE(middle_click(POINT{200, 200}));
  EXPECT_TRUE(wait_visible(window_, true));
  EXPECT_TRUE(message_boxes(program_->id()).empty()) << describe(message_boxes(program_->id()));
}

TEST_F(E2eHook, DoubleCtrlOpensAndHidesTheWindow) {
  model::Config config = small_config();
  config.settings.open_key = model::OpenKeyDoubleCtrl{};
  start_with(config);
  // Keys reach Wine through the window with the X focus.
  OwnWindow other;
  ASSERT_TRUE(other.activate());
  ASSERT_TRUE(xdotool("key ctrl sleep 0.1 key ctrl"));
  ASSERT_TRUE(wait_visible(window_, true));
  ASSERT_TRUE(wait_painted_in_front(window_, config.settings.theme));
  // While the window takes the focus Wine may hand the last Ctrl release to
  // the hooks as injected (or not at all), so the detector still sees Ctrl
  // held; any other key, as a user types between two summons, ends that.
  ASSERT_TRUE(xdotool("key shift sleep 0.1 key ctrl sleep 0.1 key ctrl"));
  EXPECT_TRUE(wait_visible(window_, false));
  // Ctrl pressed once, and Ctrl+C, open nothing.
  ASSERT_TRUE(xdotool("key ctrl sleep 0.6 key ctrl+c"));
  EXPECT_TRUE(stays_hidden());
}

TEST_F(E2eHook, TheHotKeyOpensTheWindowAndDoubleCtrlThenDoesNot) {
  model::Config config = small_config();
  config.settings.open_key = model::OpenKeyCombo{MOD_CONTROL | MOD_ALT, 'V'};
  start_with(config);
  OwnWindow other;
  ASSERT_TRUE(other.activate());
  // Without double Ctrl there is no keyboard hook: the pair goes unseen.
  ASSERT_TRUE(xdotool("key ctrl sleep 0.1 key ctrl"));
  EXPECT_TRUE(stays_hidden());
  ASSERT_TRUE(xdotool("key ctrl+alt+v"));
  ASSERT_TRUE(wait_visible(window_, true));
  ASSERT_TRUE(xdotool("key ctrl+alt+v"));
  EXPECT_TRUE(wait_visible(window_, false));
}

TEST_F(E2eHook, AMouseHookThatStoppedSeeingInputIsBroughtBack) {
  start_with(small_config());
  const POINT p{300, 250};
  ASSERT_TRUE(move_cursor(p.x, p.y));
  drop_hooks();
  // Dead: the click reaches the desktop. The cursor has not moved, so the
  // watchdog has seen nothing wrong yet.
  ASSERT_TRUE(xdotool("click 2"));
  ASSERT_TRUE(stays_hidden());
  // Moving without the hook seeing it is what the watchdog looks for; within
  // a tick or two a middle click summons again.
  int round = 0;
  EXPECT_TRUE(wait_until(
      [&] {
        const POINT q{p.x + 5 * (++round % 2), p.y};
        xdotool("mousemove " + at(q) + " sleep 0.3 click 2");
        return wait_visible(window_, true, 1s);
      },
      15s))
      << "the hooks did not come back";
}

TEST_F(E2eHook, WithDoubleCtrlKeysThatNoHookSawBringTheHooksBack) {
  model::Config config = small_config();
  config.settings.open_key = model::OpenKeyDoubleCtrl{};
  start_with(config);
  OwnWindow other;
  ASSERT_TRUE(other.activate());
  drop_hooks();
  ASSERT_TRUE(xdotool("key ctrl sleep 0.1 key ctrl"));
  ASSERT_TRUE(stays_hidden());
  // Keys alone, the pointer still: the system saw input the hooks did not.
  EXPECT_TRUE(wait_until(
      [&] {
        xdotool("key ctrl sleep 0.1 key ctrl");
        return wait_visible(window_, true, 1s);
      },
      15s))
      << "the hooks did not come back";
}

}  // namespace
}  // namespace e2e
