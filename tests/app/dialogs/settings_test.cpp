// The settings dialog run in the test's own process, its file dialog and
// boxes answered from a timer of the thread, as the user would.
#include "app/dialogs/settings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/backup/backup.h"
#include "app/dialogs/settings_ids.h"
#include "app/store.h"
#include "app/win/util.h"
#include "app/win/text.h"
#include "core/backup.h"
#include "tests/app/support.h"
#include "tests/core/zip_craft.h"

namespace {

namespace fs = std::filesystem;

// What the timer does at each tick while a dialog runs; a tick that
// returns true is done with its step.
struct Script {
  std::vector<std::function<bool()>> steps;
  std::size_t next = 0;
  std::vector<std::string> boxes;  // the texts of the boxes answered
  // Past it the dialog is cancelled, so that a step never met fails the
  // test instead of leaving the dialog open for good.
  ULONGLONG give_up = GetTickCount64() + 120'000;
};
Script* running_script = nullptr;

struct Found {
  std::wstring caption;
  int child_id = 0;
  HWND hwnd = nullptr;
};

BOOL CALLBACK find_own(HWND window, LPARAM lparam) {
  auto& found = *reinterpret_cast<Found*>(lparam);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t text[128] = {};
  GetWindowTextW(window, text, 128);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  if (!found.caption.empty() && found.caption != text) return TRUE;
  if (found.child_id && !GetDlgItem(window, found.child_id)) return TRUE;
  found.hwnd = window;
  return FALSE;
}

HWND own_window(std::wstring caption, int child_id = 0) {
  Found found{std::move(caption), child_id, nullptr};
  EnumWindows(find_own, reinterpret_cast<LPARAM>(&found));
  return found.hwnd;
}

// Static texts of a message box, the message first.
std::string box_text(HWND box) {
  HWND child = nullptr;
  while ((child = FindWindowExW(box, child, L"Static", nullptr))) {
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    if (text[0]) return win::to_utf8(text);
  }
  return {};
}

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  Script& script = *running_script;
  // Any box of the program is read and closed first; a question is
  // answered Yes.
  if (const HWND box = own_window(L"Vorlapan")) {
    script.boxes.push_back(box_text(box));
    const int answer = GetDlgItem(box, IDYES) ? IDYES : IDOK;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
    return;
  }
  if (GetTickCount64() > script.give_up) {
    if (const HWND dialog = own_window(L"設定"))
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return;
  }
  if (script.next < script.steps.size() && script.steps[script.next]()) ++script.next;
}

// The owner the dialog hands its worker to; it keeps what reaches it.
LRESULT CALLBACK owner_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == backup::WM_APP_BACKUP_DONE) {
    auto* kept = reinterpret_cast<std::vector<backup::BackupDone>*>(
        GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (auto done = util::take_boxed<backup::BackupDone>(message, lparam); done && kept)
      kept->push_back(std::move(*done));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class SettingsDialog : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = owner_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VorlapanSettingsOwner";
    RegisterClassW(&wc);
    owner_ = CreateWindowExW(0, wc.lpszClassName, L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                             nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(owner_);
    SetWindowLongPtrW(owner_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&reached_owner_));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (owner_) DestroyWindow(owner_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    running_script = nullptr;
  }

  settings::SettingsOutcome run(const model::Config& config, std::size_t page) {
    running_script = &script_;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, tick);
    settings::SettingsOutcome outcome = settings::open(owner_, config, page);
    KillTimer(nullptr, timer);
    return outcome;
  }

  // Serves the thread's messages until the condition holds.
  static bool pump_until(const std::function<bool()>& done) {
    const ULONGLONG give_up = GetTickCount64() + 20000;
    while (!done()) {
      if (GetTickCount64() > give_up) return false;
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
  }

  const fs::path dir_ = test::fresh_temp_path(L"settings-dialog");
  HWND owner_ = nullptr;
  Script script_;
  std::vector<backup::BackupDone> reached_owner_;
};

// A config whose backup takes a while: many program icons to draw.
model::Config slow_config() {
  model::Config config = model::first_run_config();
  config.library.cols = 20;
  config.library.rows = 10;
  for (std::uint16_t i = 0; i < 200; ++i) {
    model::Item item;
    item.name = "i";
    item.target = "C:\\windows\\notepad.exe";
    item.icon = model::IconRef{"C:\\windows\\system32\\shell32.dll", i};
    item.row = static_cast<std::uint16_t>(i / 20);
    item.col = static_cast<std::uint16_t>(i % 20);
    config.library.tabs[0].items.push_back(std::move(item));
  }
  return config;
}

// Types the path into the file dialog over the settings dialog and confirms
// it; false while there is no such dialog yet.
bool choose_file(HWND dialog, const fs::path& path) {
  const HWND files = own_window(L"", 1148);
  if (!files || files == dialog) return false;
  HWND field = FindWindowExW(GetDlgItem(files, 1148), nullptr, L"ComboBox", nullptr);
  field = FindWindowExW(field ? field : GetDlgItem(files, 1148), nullptr, L"Edit", nullptr);
  if (!field) return false;
  SetWindowTextW(field, path.wstring().c_str());
  PostMessageW(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return true;
}

// A backup whose restore takes a while: icons that inflate to 64 MiB each
// and are none, until the restore's total is spent and the archive refused.
void write_slow_restore(const fs::path& path, const model::Config& config) {
  const std::vector<std::uint8_t> zeros(64u << 20, 0);
  const std::vector<std::uint8_t> deflated = test::raw_deflate(zeros, 9);
  const std::uint32_t crc = test::crc_of(zeros);
  backup::Manifest manifest{1, "Vorlapan", "1.3.0", "t", {}, {}};
  std::vector<test::CraftedEntry> entries;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "files/" + std::to_string(i) + "_i.ico";
    manifest.icons.push_back({"C:\\i.ico", 0, name, true});
    entries.push_back({name, deflated, crc, static_cast<std::uint32_t>(zeros.size()), 8, 0});
  }
  entries.push_back(test::CraftedEntry::deflated("config.json",
                                                 test::bytes_of(model::config_to_json(config))));
  entries.push_back(test::CraftedEntry::deflated(
      "manifest.json", test::bytes_of(backup::manifest_to_json(manifest))));
  const std::vector<std::uint8_t> bytes = test::craft_zip(entries);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

// While a backup or a restore runs, OK, バックアップ and リストア are greyed,
// so that no second one starts; once it is done all three are usable again.
TEST_F(SettingsDialog, WhileABackupOrARestoreRunsOkAndBothButtonsAreGreyed) {
  const model::Config config = slow_config();
  const fs::path restore_from = dir_ / L"slow.zip";
  write_slow_restore(restore_from, model::first_run_config());
  struct Case {
    const char* what;
    int button;
    fs::path file;
    std::vector<std::string> boxes;  // how the boxes' texts begin
  };
  const Case cases[] = {
      {"backup", IDC_SET_BACKUP, dir_ / L"b.zip", {"バックアップしました"}},
      {"restore", IDC_SET_RESTORE, restore_from,
       {"今の設定を、選んだバックアップの内容で置き換えます。よろしいですか?",
        std::string(backup::NOT_A_BACKUP)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script_ = Script{};
    HWND dialog = nullptr;
    std::vector<bool> while_busy, after;
    const auto enabled = [&] {
      std::vector<bool> states;
      for (int id : {IDOK, IDC_SET_BACKUP, IDC_SET_RESTORE})
        states.push_back(IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE);
      return states;
    };
    script_.steps = {
        [&] {
          dialog = own_window(L"設定");
          if (dialog) PostMessageW(GetDlgItem(dialog, c.button), BM_CLICK, 0, 0);
          return dialog != nullptr;
        },
        [&] { return choose_file(dialog, c.file); },
        [&] {
          if (IsWindowEnabled(GetDlgItem(dialog, IDOK))) return false;
          while_busy = enabled();
          return true;
        },
        [&] {
          // Done once its outcome has been told.
          if (script_.boxes.size() < c.boxes.size()) return false;
          after = enabled();
          PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
          return true;
        },
    };
    const settings::SettingsOutcome outcome = run(config, 3);
    EXPECT_TRUE(std::holds_alternative<settings::Cancelled>(outcome));
    ASSERT_EQ(script_.next, script_.steps.size()) << "the dialog never got busy and done";
    EXPECT_EQ(while_busy, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(after, (std::vector<bool>{true, true, true}));
    ASSERT_EQ(script_.boxes.size(), c.boxes.size());
    for (std::size_t i = 0; i < c.boxes.size(); ++i)
      EXPECT_TRUE(script_.boxes[i].starts_with(c.boxes[i])) << script_.boxes[i];
  }
  // The refused restore made the data folder's (empty) icon folder.
  std::error_code ignored;
  fs::remove(store::config_dir() / L"files", ignored);
}

// キャンセル while a backup runs closes the dialog at once, and the backup's
// outcome is told all the same: by the dialog when it came first, otherwise
// it reaches the owner. It is never lost, nor told twice.
TEST_F(SettingsDialog, ClosingWhileABackupRunsHandsItsOutcomeToTheOwner) {
  const fs::path archive = dir_ / L"b.zip";
  HWND dialog = nullptr;
  bool cancelled_busy = false;
  script_.steps = {
      [&] {
        dialog = own_window(L"設定");
        if (dialog) PostMessageW(GetDlgItem(dialog, IDC_SET_BACKUP), BM_CLICK, 0, 0);
        return dialog != nullptr;
      },
      [&] { return choose_file(dialog, archive); },
      [&] {
        if (IsWindowEnabled(GetDlgItem(dialog, IDOK))) return false;
        cancelled_busy = IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)) != FALSE;
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
      },
  };
  const settings::SettingsOutcome outcome = run(slow_config(), 3);
  EXPECT_TRUE(std::holds_alternative<settings::Cancelled>(outcome));
  ASSERT_EQ(script_.next, script_.steps.size()) << "the dialog never got busy";
  EXPECT_TRUE(cancelled_busy) << "キャンセル stays usable while the backup runs";
  ASSERT_TRUE(pump_until([&] { return !reached_owner_.empty() || !script_.boxes.empty(); }));
  // Whatever else was on its way has arrived by then.
  const ULONGLONG settle = GetTickCount64() + 500;
  pump_until([&] { return GetTickCount64() > settle; });
  const std::size_t told = reached_owner_.size() + script_.boxes.size();
  EXPECT_EQ(told, 1u);
  if (!reached_owner_.empty()) {
    EXPECT_TRUE(std::holds_alternative<backup::BackupOk>(reached_owner_[0]));
  } else {
    EXPECT_EQ(script_.boxes, std::vector<std::string>{"バックアップしました"});
  }
  EXPECT_TRUE(fs::exists(archive));
}

}  // namespace
