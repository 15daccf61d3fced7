#include "app/window/foldermenu.h"

#include <objbase.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "app/window/shell_link.h"
#include "app/win/util.h"
#include "app/win/error.h"
#include "app/win/menu.h"
#include "app/win/text.h"
#include "app/window/window.h"
#include "core/edit_names.h"

namespace foldermenu {
namespace {

using window::WindowState;

static_assert(WM_APP_FOLDER_LISTED == window::WM_APP_FOLDER_LISTED);

constexpr UINT POLL_MS = 250;
constexpr UINT HOLD_MS = 400;

// The hook procedure gets no user data; the one menu being tracked on the
// UI thread keeps its hook and the submenu a double click chose here.
struct FolderMenuHook {
  HHOOK hook = nullptr;
  std::optional<HMENU> chosen;
};
thread_local FolderMenuHook menu_hook;

// The hook for the time a menu is tracked; a failed install leaves double
// clicks without their meaning.
class DoubleClickHook {
 public:
  DoubleClickHook() {
    menu_hook = FolderMenuHook{};
    menu_hook.hook =
        SetWindowsHookExW(WH_MSGFILTER, msg_filter_hook, nullptr, GetCurrentThreadId());
  }
  ~DoubleClickHook() {
    if (menu_hook.hook) UnhookWindowsHookEx(menu_hook.hook);
    menu_hook = FolderMenuHook{};
  }
  DoubleClickHook(const DoubleClickHook&) = delete;
  DoubleClickHook& operator=(const DoubleClickHook&) = delete;
  // The submenu a double click chose; afterwards there is none.
  std::optional<HMENU> take_chosen() { return std::exchange(menu_hook.chosen, std::nullopt); }
};

bool start_listing_thread(std::function<void()> body) {
  return util::start_detached([body = std::move(body)] {
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    body();
  });
}

std::optional<folder::RawFolderEntry> raw_entry(const std::string& folder,
                                                const WIN32_FIND_DATAW& found) {
  const std::wstring_view name(found.cFileName);
  if (name == L"." || name == L"..") return std::nullopt;
  folder::RawFolderEntry entry{win::to_utf8(name), found.dwFileAttributes, std::nullopt};
  if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && edit::is_lnk_path(entry.name))
    entry.folder_target = util::resolve_link_folder(join_path(folder, entry.name));
  return entry;
}

void show_grey(HMENU menu, Shows shows) { append_item(menu, MF_GRAYED, 0, grey_text(shows)); }

void add_command(FolderMenuState& menu_state, HMENU menu, std::string path, bool is_folder,
                 const std::string& text) {
  menu_state.commands.push_back(FolderCommand{std::move(path), is_folder});
  append_item(menu, MF_STRING, menu_state.commands.size(), text);
}

void add_submenu(FolderMenuState& menu_state, HMENU menu, std::string path,
                 const std::vector<std::string>& chain, const std::string& text) {
  const HMENU submenu = CreatePopupMenu();
  if (!submenu) return;
  show_grey(submenu, Shows::loading);
  std::vector<std::string> below = chain;
  below.push_back(path);
  if (!AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                   win::to_utf16(text).c_str())) {
    DestroyMenu(submenu);
    return;
  }
  menu_state.menus.insert_or_assign(submenu, MenuInfo{std::move(path), std::move(below), false});
}

void add_entries(FolderMenuState& menu_state, HMENU menu, const std::string& folder,
                 const std::vector<std::string>& chain, const folder::FolderListing& listing) {
  for (const folder::FolderEntry& entry : listing.entries) {
    const std::string text = folder::escape_ampersands(folder::strip_lnk(entry.name));
    if (!entry.is_folder) {
      add_command(menu_state, menu, join_path(folder, entry.name), false, text);
    } else if (!entry.folder_target) {
      add_submenu(menu_state, menu, join_path(folder, entry.name), chain, text);
    } else if (folder::is_same_or_ancestor(*entry.folder_target, chain)) {
      // A shortcut back up the chain would open the same menus without end.
      add_command(menu_state, menu, *entry.folder_target, true, text);
    } else {
      add_submenu(menu_state, menu, *entry.folder_target, chain, text);
    }
  }
  if (listing.dropped != 0) append_item(menu, MF_GRAYED, 0, folder::more_line(listing.dropped));
}

// The menus that show a folder, are up and still wait for their content.
std::vector<std::pair<HMENU, std::string>> waiting_menus(
    const FolderMenuState& menu_state, const std::function<bool(const std::string&)>& of_folder) {
  std::vector<std::pair<HMENU, std::string>> found;
  for (const auto& [menu, info] : menu_state.menus)
    if (!info.done && menu_state.filled.contains(menu) && of_folder(info.folder))
      found.emplace_back(menu, info.folder);
  return found;
}

// The position of the item whose submenu is on the screen.
std::optional<int> shown_submenu_position(HMENU menu, const std::function<bool(HMENU)>& is_shown) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i)
    if (const HMENU submenu = GetSubMenu(menu, i); submenu && is_shown(submenu)) return i;
  return std::nullopt;
}

// The positions of the items whose submenus lead from the root to the menu,
// when the menu is on the screen below that root.
std::optional<std::vector<int>> shown_path(HMENU root, HMENU menu) {
  const std::vector<win::ShownMenu> shown = win::shown_menus();
  const auto is_shown = [&](HMENU candidate) {
    return std::any_of(shown.begin(), shown.end(),
                       [&](const win::ShownMenu& s) { return s.menu == candidate; });
  };
  if (!root || !is_shown(root) || !is_shown(menu)) return std::nullopt;
  std::vector<int> path;
  for (HMENU at = root; at != menu; at = GetSubMenu(at, path.back())) {
    if (path.size() == shown.size()) return std::nullopt;
    const std::optional<int> position = shown_submenu_position(at, is_shown);
    if (!position) return std::nullopt;
    path.push_back(*position);
  }
  return path;
}

// Closes the menus when the one filled is on the screen; the tracking loop
// opens them again. Of two such menus the upper one counts: what lay below
// it is gone.
void reopen_if_shown(FolderMenuState& menu_state, HMENU menu) {
  std::optional<std::vector<int>> path = shown_path(menu_state.tracked, menu);
  if (!path) return;
  if (!menu_state.reopen || path->size() < menu_state.reopen->size())
    menu_state.reopen = std::move(path);
  EndMenu();
}

void refill(FolderMenuState& menu_state, HWND window,
            const std::function<bool(const std::string&)>& of_folder) {
  // Filling adds submenus to `menus`: the ones to fill are picked first.
  for (const auto& [menu, folder] : waiting_menus(menu_state, of_folder)) {
    fill(menu_state, window, menu, folder);
    reopen_if_shown(menu_state, menu);
  }
}

// The submenu's folder when a double click chose one, else the command.
std::optional<FolderCommand> choice(const FolderMenuState& menu_state,
                                    std::optional<HMENU> chosen_submenu, int id) {
  if (chosen_submenu) {
    const auto found = menu_state.menus.find(*chosen_submenu);
    if (found == menu_state.menus.end()) return std::nullopt;
    return FolderCommand{found->second.folder, true};
  }
  if (id <= 0 || static_cast<std::size_t>(id) > menu_state.commands.size()) return std::nullopt;
  return menu_state.commands[static_cast<std::size_t>(id) - 1];
}

void post_key(HWND window, WPARAM key) { PostMessageW(window, WM_KEYDOWN, key, 1); }

// The keys that open the submenus along the path, for the menu's loop to
// take as soon as it runs: a menu can be opened by the keyboard alone.
void post_path_keys(HWND window, const std::vector<int>& path) {
  for (const int position : path) {
    post_key(window, VK_HOME);
    for (int i = 0; i < position; ++i) post_key(window, VK_DOWN);
    post_key(window, VK_RIGHT);
  }
}

// Keys of an earlier path that no menu took.
void drop_path_keys(HWND window) {
  MSG msg;
  while (PeekMessageW(&msg, window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE | PM_QS_POSTMESSAGE)) {
  }
}

// Shows the menu at the pointer until the user chooses or leaves it.
int track(WindowState& state, HMENU root, POINT at) {
  SetForegroundWindow(state.hwnd);
  const int id = static_cast<int>(TrackPopupMenu(root, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x,
                                                 at.y, 0, state.hwnd, nullptr));
  // The menu's loop ends only once the window has a message to look at.
  PostMessageW(state.hwnd, WM_NULL, 0, 0);
  return id;
}

// Tracks the menu until a choice or a plain close; a menu closed because
// what it holds changed opens again at the same point, along the same
// submenus.
int track_until_closed(WindowState& state, HMENU root, POINT at) {
  std::vector<int> path;
  for (;;) {
    post_path_keys(state.hwnd, path);
    if (state.folder_menu) state.folder_menu->tracked = root;
    const int id = track(state, root, at);
    if (!state.folder_menu) return id;
    state.folder_menu->tracked = nullptr;
    std::optional<std::vector<int>> reopen = std::exchange(state.folder_menu->reopen, std::nullopt);
    if (id != 0 || menu_hook.chosen || !reopen) return id;
    drop_path_keys(state.hwnd);
    path = std::move(*reopen);
  }
}

// The folder a folder tile shows; its target may name it through
// environment variables, as the launcher reads it.
std::string folder_of(const model::Item& tile) { return util::expand_env(tile.target); }

}  // namespace

std::shared_ptr<workers::BoundedPool> make_listing_workers() {
  return workers::BoundedPool::make(LISTINGS_RUNNING, LISTINGS_WAITING, start_listing_thread);
}

void on_press(WindowState& state, int x, int y) {
  const layout::Hit hit = window::hit_at(state, x, y);
  const auto* cell = std::get_if<layout::HitCell>(&hit);
  if (!cell) return;
  const auto tile = window::clone_tile_at(state, cell->row, cell->col);
  if (!tile || tile->kind != model::ItemKind::folder) return;
  state.folder_hold = layout::Cell{cell->row, cell->col};
  if (!state.listing_workers) state.listing_workers = make_listing_workers();
  FolderMenuState& menu_state = state.folder_menu.emplace();
  menu_state.folders_only = tile->folder_view == model::FolderView::folders_only;
  menu_state.workers = state.listing_workers;
  // The hold reads the folder before the menu is up, so that it opens full;
  // a folder on the network is read only once the user opens the menu.
  const std::string folder = folder_of(*tile);
  if (!util::is_on_network(folder)) {
    const bool started =
        spawn_listing(*menu_state.workers, state.hwnd, folder, menu_state.folders_only, true);
    menu_state.cache.insert_or_assign(
        folder, started ? CachedListing{Pending{Clock::now()}} : CachedListing{Failed{}});
  }
  SetTimer(state.hwnd, window::TIMER_FOLDER_HOLD, HOLD_MS, nullptr);
}

void open(WindowState& state) {
  if (!state.folder_hold) return;
  const layout::Cell cell = *std::exchange(state.folder_hold, std::nullopt);
  KillTimer(state.hwnd, window::TIMER_FOLDER_HOLD);
  state.last_down_hit.reset();
  if (std::holds_alternative<drag::PressedTile>(state.press)) {
    // So the coming release neither clicks nor drags.
    state.press = drag::Idle{};
    ReleaseCapture();
  }
  const auto tile = window::clone_tile_at(state, cell.row, cell.col);
  if (!tile) return;
  if (state.no_activate) window::bring_to_front(state);
  const POINT at = window::cursor_pos();
  if (!state.folder_menu) return;
  const win::UniqueMenu root(CreatePopupMenu());
  if (!root) return;
  fill(*state.folder_menu, state.hwnd, root.get(), folder_of(*tile));
  SetTimer(state.hwnd, window::TIMER_FOLDER_POLL, POLL_MS, nullptr);
  std::optional<HMENU> chosen_submenu;
  int id = 0;
  {
    DoubleClickHook hook;
    const window::ModalScope modal(state);
    // The state is looked at again afterwards: the menu's loop runs the
    // handlers that change it.
    id = track_until_closed(state, root.get(), at);
    chosen_submenu = hook.take_chosen();
  }
  KillTimer(state.hwnd, window::TIMER_FOLDER_POLL);
  const std::optional<FolderMenuState> menu_state = std::exchange(state.folder_menu, std::nullopt);
  if (!menu_state) return;
  const auto chosen = choice(*menu_state, chosen_submenu, id);
  if (!chosen) return;
  window::launch_tile(state, edit::item_from_path(chosen->path, chosen->is_folder));
}

void on_init_popup(WindowState& state, HMENU menu) {
  if (!state.folder_menu) return;
  const auto found = state.folder_menu->menus.find(menu);
  if (found == state.folder_menu->menus.end() || found->second.done) return;
  const std::string folder = found->second.folder;
  fill(*state.folder_menu, state.hwnd, menu, folder);
}

void on_poll_timer(WindowState& state) {
  if (!state.folder_menu) return;
  FolderMenuState& menu_state = *state.folder_menu;
  const Clock::time_point now = Clock::now();
  refill(menu_state, state.hwnd, [&](const std::string& folder) {
    const auto found = menu_state.cache.find(folder);
    return found != menu_state.cache.end() && timed_out(found->second, now);
  });
}

void on_listing(WindowState& state, LPARAM lparam) {
  const auto listed = util::take_boxed<FolderListed>(WM_APP_FOLDER_LISTED, lparam);
  if (!listed || !state.folder_menu) return;
  FolderMenuState& menu_state = *state.folder_menu;
  if (listed->result)
    menu_state.cache.insert_or_assign(listed->folder, Loaded{std::move(*listed->result)});
  else
    menu_state.cache.insert_or_assign(listed->folder, Failed{});
  refill(menu_state, state.hwnd,
         [&](const std::string& folder) { return folder == listed->folder; });
}

void fill(FolderMenuState& menu_state, HWND window, HMENU menu, const std::string& folder) {
  while (GetMenuItemCount(menu) > 0)
    if (!DeleteMenu(menu, 0, MF_BYPOSITION)) break;
  menu_state.filled.insert(menu);
  const auto known = menu_state.menus.find(menu);
  const std::vector<std::string> chain =
      known != menu_state.menus.end() ? known->second.chain : std::vector<std::string>{folder};
  auto cached = menu_state.cache.find(folder);
  if (cached == menu_state.cache.end()) {
    const bool started = menu_state.workers &&
                         spawn_listing(*menu_state.workers, window, folder,
                                       menu_state.folders_only, false);
    cached = menu_state.cache
                 .insert_or_assign(folder, started ? CachedListing{Pending{Clock::now()}}
                                                   : CachedListing{Failed{}})
                 .first;
  }
  const MenuContent content = content_for(&cached->second, Clock::now());
  menu_state.menus.insert_or_assign(menu, MenuInfo{folder, chain, content.done});
  if (content.shows != Shows::entries) return show_grey(menu, content.shows);
  add_entries(menu_state, menu, folder, chain, std::get<Loaded>(cached->second).listing);
}

bool spawn_listing(workers::BoundedPool& workers, HWND window, std::string folder,
                   bool folders_only, bool prefetch) {
  FolderListRequest request{std::move(folder), window, folders_only, prefetch};
  return workers.submit([request = std::move(request)] { listing_thread(request); });
}

void listing_thread(const FolderListRequest& request) {
  ListingResult result = list_folder(request.folder, request.folders_only);
  std::vector<std::string> children;
  if (request.prefetch && result) children = prefetch_children(request.folder, *result);
  post_listing(request.window, request.folder, std::move(result));
  for (std::string& child : children) {
    ListingResult listed = list_folder(child, request.folders_only);
    post_listing(request.window, std::move(child), std::move(listed));
  }
}

ListingResult list_folder(const std::string& folder, bool folders_only) {
  WIN32_FIND_DATAW found{};
  const HANDLE find =
      FindFirstFileExW(win::to_utf16(join_path(folder, "*")).c_str(), FindExInfoBasic, &found,
                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return std::unexpected(win::system_message(GetLastError()));
  std::vector<folder::RawFolderEntry> raw;
  do {
    if (auto entry = raw_entry(folder, found)) raw.push_back(std::move(*entry));
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return folder::sort_listing(std::move(raw), folders_only);
}

bool post_listing(HWND window, std::string folder, ListingResult result) {
  return util::post_boxed(window, WM_APP_FOLDER_LISTED,
                          FolderListed{std::move(folder), std::move(result)});
}

void append_item(HMENU menu, UINT flags, UINT_PTR id, std::string_view text) {
  AppendMenuW(menu, flags, id, win::to_utf16(text).c_str());
}

LRESULT CALLBACK msg_filter_hook(int code, WPARAM wparam, LPARAM lparam) {
  const auto* msg = reinterpret_cast<const MSG*>(lparam);
  if (menu_hook.hook && code == MSGF_MENU && msg && msg->message == WM_LBUTTONDBLCLK) {
    const HWND under = WindowFromPoint(msg->pt);
    wchar_t cls[16] = {};
    if (under && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId() &&
        GetClassNameW(under, cls, 16) && std::wstring_view(cls) == L"#32768") {
      const auto menu = reinterpret_cast<HMENU>(SendMessageW(under, MN_GETHMENU, 0, 0));
      const int item = menu ? MenuItemFromPoint(nullptr, menu, msg->pt) : -1;
      const HMENU submenu = item >= 0 ? GetSubMenu(menu, item) : nullptr;
      if (submenu) {
        menu_hook.chosen = submenu;
        EndMenu();
        return 1;
      }
    }
  }
  return CallNextHookEx(menu_hook.hook, code, wparam, lparam);
}

}  // namespace foldermenu
