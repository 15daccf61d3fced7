/*
 * Carries out clicked tiles away from the main window's thread. start sets up two queues, each
 * with its own detached thread: one for starting things, opening locations and sending keys, the
 * other for text tiles. launcher_thread hands a request to launch_item, open_location or send_keys
 * and gets back a Result whose error is the bare reason; it then adds the tile's name and target,
 * or the path, and posts the message to the main window. Destroying the LauncherHandle closes the
 * sending end of both queues, which lets the launcher thread end once its queue is empty.
 */
#include "app/launch/launch.h"

#include <objbase.h>
#include <powrprof.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>

#include <array>
#include <filesystem>

#include "app/win/util.h"
#include "app/win/error.h"
#include "app/win/handle.h"
#include "app/win/text.h"
#include "core/edit_names.h"
#include "core/shell.h"

namespace launch {
namespace {

std::unexpected<std::string> failure(std::string text) { return std::unexpected(std::move(text)); }

// Must come straight after the failed call, since another Windows call may replace the code.
std::unexpected<std::string> last_error() { return failure(win::system_message(GetLastError())); }

int show_command(model::Show show) {
  switch (show) {
    case model::Show::maximized:
      return SW_SHOWMAXIMIZED;
    // Minimized without taking the focus from the program in front.
    case model::Show::minimized:
      return SW_SHOWMINNOACTIVE;
    default:
      return SW_SHOWNORMAL;
  }
}

// The folder that holds a program's file; empty for a bare file name.
std::wstring parent_folder(const std::wstring& target) {
  const std::filesystem::path path(target);
  if (!path.has_parent_path()) return {};
  return path.parent_path().wstring();
}

// Must outlive the ShellExecuteExW call, which reads both strings through bare pointers.
struct ShellTarget {
  std::wstring file;
  std::wstring directory;
};

// Paths keep their %VAR% references until they are used, and are expanded
// then as the shell's SEE_MASK_DOENVSUBST would; the same rule as the icons'.
std::wstring path_at_use(std::string_view path) { return win::to_utf16(util::expand_env(path)); }

// Only an unknown special folder fails here. For a shell_item the file is filled in but not used,
// as shell_execute takes an item list from the target instead.
std::expected<ShellTarget, std::string> shell_target(const model::Item& tile) {
  const std::wstring dir = path_at_use(tile.dir);
  switch (tile.kind) {
    case model::ItemKind::special_folder: {
      const shell::SpecialFolder folder = shell::special_folder_from_key(tile.target);
      if (folder == shell::NO_SPECIAL_FOLDER) return failure("知らない特殊フォルダです");
      return ShellTarget{win::to_utf16(shell::special_folder_path(folder)), dir};
    }
    case model::ItemKind::control_panel:
      return ShellTarget{win::to_utf16(shell::CONTROL_PANEL_PATH), dir};
    case model::ItemKind::app: {
      const std::wstring file = path_at_use(tile.target);
      // The test looks at the folder as stored. With none, C:\Tools\a.exe starts in C:\Tools,
      // while a bare taskmgr.exe gets an empty folder.
      return ShellTarget{file, tile.dir.empty() ? parent_folder(file) : dir};
    }
    // Percent signs in a URL are its escapes, not variables.
    case model::ItemKind::url:
      return ShellTarget{win::to_utf16(tile.target), dir};
    default:
      return ShellTarget{path_at_use(tile.target), dir};
  }
}

Result run_system_action(const model::Item& tile, HWND main_window, const SystemCalls& calls) {
  // The case numbers are those system_action_index gives for a target, so a change of its order
  // must be made here too.
  switch (shell::system_action_index(tile.target)) {
    case 0:
      return shutdown_with_privilege(false, calls);
    case 1:
      return shutdown_with_privilege(true, calls);
    case 2:
      if (!calls.exit_windows(EWX_LOGOFF, SHTDN_REASON_FLAG_PLANNED)) return last_error();
      return {};
    case 3:
      if (!calls.set_suspend_state(FALSE, FALSE, FALSE)) return last_error();
      return {};
    case 4:
      if (!calls.set_suspend_state(TRUE, FALSE, FALSE))
        return failure(
            "休止状態にできませんでした(Windows の設定で休止状態が無効かもしれません)\n" +
            win::system_message(GetLastError()));
      return {};
    case 5:
      if (!calls.lock_workstation()) return last_error();
      return {};
    case 6:
      if (!calls.post_message(main_window, WM_SYSCOMMAND, SC_SCREENSAVE, 0)) return last_error();
      return {};
    case 7:
      // Holds up the calling thread, so requests queued behind this one wait half a second longer
      // too.
      calls.sleep(500);
      if (!calls.post_message(main_window, WM_SYSCOMMAND, SC_MONITORPOWER, 2)) return last_error();
      return {};
    case 8:
      if (const HRESULT hr = calls.shutdown_dialog(); FAILED(hr)) return failure(check_hresult(hr));
      return {};
    case 9:
      return run_tool("taskmgr.exe", calls);
    case 10:
      return run_tool("devmgmt.msc", calls);
    case 11:
      return run_tool("diskmgmt.msc", calls);
    default:
      return failure("知らない機能です");
  }
}

HRESULT show_shutdown_dialog() {
  win::ComPtr<IShellDispatch> shell;
  const HRESULT hr = CoCreateInstance(CLSID_Shell, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(shell.GetAddressOf()));
  if (FAILED(hr)) return hr;
  if (!shell) return E_NOINTERFACE;
  return shell->ShutdownWindows();
}

std::string name_of(const model::Item& tile) { return edit::join_lines(tile.name); }

// The launcher thread: one request at a time, until the main window's end of
// the channel is gone.
void launcher_thread(std::shared_ptr<Channel> channel, HWND main_window, InputCalls calls) {
  // The shell calls made from this thread, the shut-down dialog among them, rely on COM, so this
  // comes before the first request.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  while (auto request = channel->receive()) {
    std::optional<std::string> message;
    if (auto* launch = std::get_if<Launch>(&*request)) {
      if (auto done = launch_item(launch->item, main_window); !done)
        message = launch_error_text(launch->item, done.error());
    } else if (auto* open = std::get_if<OpenLocation>(&*request)) {
      if (auto done = open_location(open->path); !done)
        message = open_location_error_text(open->path, done.error());
    } else if (auto* keys = std::get_if<SendKeys>(&*request)) {
      if (auto sent = send_keys(keys->item, calls); !sent)
        message = send_keys_error_text(keys->item, sent.error());
    }
    if (message) post_error(main_window, std::move(*message));
  }
  // From now on send() hands requests back, and queue() drops them.
  channel->close_receiving();
}

}  // namespace

LauncherHandle::~LauncherHandle() {
  // A moved-from handle has null pointers and must close nothing; the handle that took them over
  // does.
  if (channel_) channel_->close_sending();
  if (texts_) texts_->close_sending();
}

LauncherHandle start(HWND main_window) { return start(main_window, real_input_calls()); }

// The argument replaces the input calls alone: launcher_thread runs launch_item with its default,
// the real system calls. Thread and handle share each queue, so it lives until the last of them
// lets go.
LauncherHandle start(HWND main_window, const InputCalls& calls) {
  auto channel = std::make_shared<Channel>();
  auto texts = std::make_shared<TextQueue>();
  util::start_detached_or_exit(launcher_thread, channel, main_window, calls);
  util::start_detached_or_exit(send_text_thread, texts, calls);
  return LauncherHandle(std::move(channel), std::move(texts), main_window);
}

void queue(const LauncherHandle& launcher, LaunchRequest request) {
  launcher.channel().send(std::move(request));
}

void queue_open_location(const LauncherHandle& launcher, std::string path) {
  queue(launcher, OpenLocation{std::move(path)});
}

void send_keys_or_text(const LauncherHandle& launcher, const model::Item& tile) {
  // Text goes to its own thread, so a slow paste does not hold up the launcher. In return, a text
  // tile and a key tile clicked one after the other may finish in either order.
  if (tile.kind == model::ItemKind::text) {
    launcher.texts().send(SendTextJob{model::clone_item(tile), launcher.hwnd()});
    return;
  }
  queue(launcher, SendKeys{model::clone_item(tile)});
}

void post_error(HWND window, std::string text) {
  util::post_boxed(window, WM_APP_LAUNCH_ERROR, std::move(text));
}

SystemCalls real_system_calls() {
  SystemCalls calls;
  // These three are null by default in SystemCalls, so a set built by hand has to fill in those it
  // will use.
  calls.shell_execute_ex = ShellExecuteExW;
  calls.set_suspend_state = SetSuspendState;
  calls.shutdown_dialog = show_shutdown_dialog;
  return calls;
}

Result launch_item(const model::Item& tile, HWND main_window, const SystemCalls& calls) {
  if (tile.kind == model::ItemKind::system) return run_system_action(tile, main_window, calls);
  return shell_execute(tile, calls);
}

Result shell_execute(const model::Item& tile, const SystemCalls& calls) {
  const auto target = shell_target(tile);
  if (!target) return failure(target.error());
  std::optional<std::vector<std::uint8_t>> id_list;
  // Such a tile keeps its item list as hex in target. The decoded bytes must stay alive through
  // the call, which gets only a pointer to them.
  if (tile.kind == model::ItemKind::shell_item) {
    id_list = model::pidl_from_hex(tile.target);
    if (!id_list) return failure("PIDL が不正です");
  }
  // The shell would open its current folder for an empty file name.
  if (!id_list && target->file.empty()) return failure(win::system_message(ERROR_FILE_NOT_FOUND));
  // The administrator flag counts for programs only; a URL tile that carries it is opened
  // normally.
  const bool elevated = tile.kind == model::ItemKind::app && tile.run_as_admin;
  const std::wstring params = win::to_utf16(tile.params);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // NOASYNC makes the call finish its work before returning, as this thread runs no message loop.
  // NO_UI keeps the shell from showing its own error box, since the failure is posted to the main
  // window. With IDLIST the shell reads lpIDList and ignores lpFile.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | (id_list ? SEE_MASK_IDLIST : 0);
  info.lpVerb = elevated ? L"runas" : nullptr;
  info.lpFile = id_list ? nullptr : target->file.c_str();
  info.lpIDList = id_list ? id_list->data() : nullptr;
  info.lpParameters = params.c_str();
  info.lpDirectory = target->directory.c_str();
  info.nShow = show_command(tile.show);
  if (calls.shell_execute_ex(&info)) return {};
  const DWORD error = GetLastError();
  // A refused elevation prompt is the user's answer, not a failure.
  if (elevated && error == ERROR_CANCELLED) return {};
  return failure(win::system_message(error));
}

// Wraps the tool in an app tile with a bare file name, so the shell searches for it and failures
// come back as for a user's tile.
Result run_tool(std::string_view file_name, const SystemCalls& calls) {
  model::Item tool;
  tool.kind = model::ItemKind::app;
  tool.target = std::string(file_name);
  return shell_execute(tool, calls);
}

// Windows refuses a shutdown unless the privilege is enabled in the process token; holding it is
// not enough, as it normally starts out disabled.
Result shutdown_with_privilege(bool restart, const SystemCalls& calls) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw))
    return last_error();
  win::UniqueHandle token(raw);
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  const bool enabled =
      LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid) &&
      AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
  // Read before the token is closed, as closing it could overwrite the code.
  const DWORD error = GetLastError();
  token.reset();
  if (!enabled) return failure(win::system_message(error));
  // This call returns its error code itself, so GetLastError plays no part.
  const DWORD result =
      calls.initiate_shutdown(nullptr, nullptr, 0, restart ? SHUTDOWN_RESTART : SHUTDOWN_POWEROFF,
                              SHTDN_REASON_FLAG_PLANNED);
  if (result != ERROR_SUCCESS) return failure(win::system_message(result));
  return {};
}

std::string check_hresult(HRESULT hr) { return win::system_message(static_cast<DWORD>(hr)); }

Result open_location(const std::string& path) {
  PIDLIST_ABSOLUTE list = nullptr;
  const std::wstring wide = path_at_use(path);
  if (const HRESULT hr = SHParseDisplayName(wide.c_str(), nullptr, &list, 0, nullptr); FAILED(hr))
    return failure(check_hresult(hr));
  // With a count of 0 the list names the item itself: its parent folder opens with the item
  // selected. The list is freed before the result is looked at, so both outcomes release it.
  const HRESULT opened = SHOpenFolderAndSelectItems(list, 0, nullptr, 0);
  ILFree(list);
  if (FAILED(opened)) return failure(check_hresult(opened));
  return {};
}

// The target appears as stored, with its %VAR% references not expanded.
std::string launch_error_text(const model::Item& tile, std::string_view error) {
  return "起動できませんでした: " + name_of(tile) + "\n" + tile.target + "\n" + std::string(error);
}

std::string open_location_error_text(std::string_view path, std::string_view error) {
  return "親フォルダを開けませんでした: " + std::string(path) + "\n" + std::string(error);
}

std::string send_keys_error_text(const model::Item& tile, std::string_view error) {
  return "キーを送れませんでした: " + name_of(tile) + "\n" + tile.target + "\n" +
         std::string(error);
}

std::string send_text_error_text(const model::Item& tile, std::string_view error) {
  return "テキストを送れませんでした: " + name_of(tile) + "\n" + std::string(error);
}

}  // namespace launch
