// A folder tile held down pops up a menu of the folder's contents: folders
// as submenus filled when they open, files as commands. Folders are read on
// a few worker threads whose listings come back as WM_APP_FOLDER_LISTED and
// are kept for as long as the menu.
#pragma once

#include <windows.h>

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/folder.h"
#include "core/foldermenu.h"
#include "core/workers.h"

namespace window {
struct WindowState;
}

namespace foldermenu {

inline constexpr UINT WM_APP_FOLDER_LISTED = WM_APP + 8;

// A dead path can block its reader for as long as the system pleases; so
// few are read at once, a few more wait, and the rest count as unreadable.
inline constexpr std::size_t LISTINGS_RUNNING = 4;
inline constexpr std::size_t LISTINGS_WAITING = 16;

struct FolderCommand {
  std::string path;
  bool is_folder = false;  // opened as a folder when chosen
};

struct MenuInfo {
  std::string folder;              // what the menu shows
  std::vector<std::string> chain;  // from the tile's folder down to this one
  bool done = false;               // final content, never filled again
};

// A listing, or the system's text of why the folder could not be read.
using ListingResult = std::expected<folder::FolderListing, std::string>;

// The payload of WM_APP_FOLDER_LISTED.
struct FolderListed {
  std::string folder;  // as it was asked for
  ListingResult result;
};

struct FolderListRequest {
  std::string folder;
  HWND window = nullptr;
  bool folders_only = false;
  bool prefetch = false;  // then also the first child folders, one after another
};

// From a press on a folder tile until its menu closes.
struct FolderMenuState {
  // Every command of the menu and its submenus; an id is its position + 1.
  std::vector<FolderCommand> commands;
  std::unordered_map<std::string, CachedListing> cache;
  std::unordered_map<HMENU, MenuInfo> menus;
  std::unordered_set<HMENU> filled;
  bool folders_only = false;
  std::shared_ptr<workers::BoundedPool> workers;  // where its folders are read
  // The root menu while it is on the screen.
  HMENU tracked = nullptr;
  // Set when a menu on the screen was filled anew: the positions of the
  // items whose submenus lead from the root to it. The system draws what a
  // shown menu held when it opened, so the menu is closed and opened again
  // along that path.
  std::optional<std::vector<int>> reopen;
};

std::shared_ptr<workers::BoundedPool> make_listing_workers();

// The window's handlers.
void on_press(window::WindowState& state, int x, int y);
void open(window::WindowState& state);
void on_init_popup(window::WindowState& state, HMENU menu);
void on_poll_timer(window::WindowState& state);
void on_listing(window::WindowState& state, LPARAM lparam);

// Fills the menu with what is known of the folder, asking for its listing
// when nothing is.
void fill(FolderMenuState& menu_state, HWND window, HMENU menu, const std::string& folder);
// Reads the folder on a worker; false when no worker takes it.
bool spawn_listing(workers::BoundedPool& workers, HWND window, std::string folder,
                   bool folders_only, bool prefetch);
void listing_thread(const FolderListRequest& request);
ListingResult list_folder(const std::string& folder, bool folders_only);
bool post_listing(HWND window, std::string folder, ListingResult result);
void append_item(HMENU menu, UINT flags, UINT_PTR id, std::string_view text);
// A double click on a submenu's item chooses that folder.
LRESULT CALLBACK msg_filter_hook(int code, WPARAM wparam, LPARAM lparam);

}  // namespace foldermenu
