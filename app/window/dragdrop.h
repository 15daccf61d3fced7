// Files and folders dragged from another program onto the launcher window:
// the OLE drop target, the highlight of where they would go, and the worker
// that turns the dropped paths into tiles, which the window then places.
#pragma once

#include <windows.h>

#include <oleidl.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/drag.h"
#include "core/edit.h"
#include "core/model.h"
#include "core/workers.h"

namespace window {
struct WindowState;
// WM_APP_TILES_ADDED: places the tiles the drop worker made, and warns of
// those no free cell was left for.
void on_tiles_added(WindowState& state, LPARAM lparam);
}  // namespace window

namespace dragdrop {

inline constexpr UINT WM_APP_TILES_ADDED = WM_APP + 7;

// Reading dropped shortcuts can wait on a host that does not answer; so few
// drops are read at once, a few more wait, and the rest are refused.
inline constexpr std::size_t DROPS_RUNNING = 2;
inline constexpr std::size_t DROPS_WAITING = 4;

// The payload of WM_APP_TILES_ADDED.
struct AddedTiles {
  std::uint64_t drop = 0;   // the pending drop it answers
  drag::DragTarget target;  // never None; its tab as it was at the drop
  std::vector<model::Item> items;
  std::size_t unread = 0;  // dropped paths no worker would take
};

// What the drop worker is given.
struct DropJob {
  std::uint64_t drop = 0;
  std::vector<std::string> paths;  // in the order of the drop
  std::filesystem::path files_folder;
  drag::DragTarget target;
  HWND window = nullptr;
};

// A drop whose tiles are still being made, with the tab they go to as it is
// now: the tabs may be moved, added or deleted meanwhile. None once that tab
// is gone.
struct PendingDrop {
  std::uint64_t id = 0;
  std::optional<std::size_t> tab;
};

// The window's drops from the drop to the arrival of their tiles.
struct Drops {
  std::vector<PendingDrop> pending;
  std::uint64_t last_id = 0;
  std::shared_ptr<workers::BoundedPool> workers;  // made at the first drop
};

// Makes the window a drop target; false when the system refuses (drops are
// then refused by the system).
bool register_target(HWND window);
void revoke_target(HWND window);

// The IDropTarget calls, on the window's state. Points are on the screen.
void drag_enter(window::WindowState& state, IDataObject* data, POINTL point, DWORD* effect);
void drag_over(window::WindowState& state, POINTL point, DWORD* effect);
void drag_leave(window::WindowState& state);
void drop(window::WindowState& state, IDataObject* data, POINTL point, DWORD* effect);

// Where files dropped at the screen point would go: a cell of the current
// tab, or the first free cells of a tab (its header, or the page of a tab
// shown as a list, wherever on the page); none when that tab is full.
drag::DragTarget target_at(const window::WindowState& state, POINT screen);

void items_thread(const DropJob& job);

// After an edit of the tab list, every pending drop follows its tab.
void follow_tabs(window::WindowState& state, const edit::TabChange& change);
// After the library was replaced as a whole, no pending drop's tab is there.
void forget_tabs(window::WindowState& state);

// The press as painting marks its target: a tile drag's own, else the file
// drag's.
drag::PressState highlighted(const window::WindowState& state);

}  // namespace dragdrop
