// Files and folders dragged from another program onto the launcher window:
// the OLE drop target, the highlight of where they would go, and the worker
// that turns the dropped paths into tiles, which the window then places.
#pragma once

#include <windows.h>

#include <oleidl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/drag.h"
#include "core/model.h"

namespace window {
struct WindowState;
// WM_APP_TILES_ADDED: places the tiles the drop worker made, and warns of
// those no free cell was left for.
void on_tiles_added(WindowState& state, LPARAM lparam);
}  // namespace window

namespace dragdrop {

inline constexpr UINT WM_APP_TILES_ADDED = WM_APP + 7;

// The payload of WM_APP_TILES_ADDED.
struct AddedTiles {
  drag::DragTarget target;  // never None
  std::vector<model::Item> items;
};

// What the drop worker is given.
struct DropJob {
  std::vector<std::string> paths;  // in the order of the drop
  std::filesystem::path files_folder;
  drag::DragTarget target;
  HWND window = nullptr;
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

void items_thread(DropJob job);

// The press as painting marks its target: a tile drag's own, else the file
// drag's.
drag::PressState highlighted(const window::WindowState& state);

}  // namespace dragdrop
