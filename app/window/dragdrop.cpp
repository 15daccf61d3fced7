#include "app/window/dragdrop.h"

#include <objbase.h>
#include <shellapi.h>

#include <optional>
#include <utility>

#include "app/window/shell_link.h"
#include "app/win/util.h"
#include "app/win/com_object.h"
#include "app/win/text.h"
#include "app/window/drag.h"
#include "app/window/window.h"
#include "core/edit.h"

namespace dragdrop {
namespace {

using window::WindowState;

static_assert(WM_APP_TILES_ADDED == window::WM_APP_TILES_ADDED);

FORMATETC hdrop_format() {
  return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

bool offers_files(IDataObject* data) {
  FORMATETC format = hdrop_format();
  return data && data->QueryGetData(&format) == S_OK;
}

std::vector<std::string> dropped_paths(IDataObject* data) {
  FORMATETC format = hdrop_format();
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return {};
  std::vector<std::string> paths;
  if (medium.tymed != TYMED_HGLOBAL) {
    ReleaseStgMedium(&medium);
    return paths;
  }
  const auto drop = static_cast<HDROP>(medium.hGlobal);
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(copied);
    paths.push_back(win::to_utf8(path));
  }
  ReleaseStgMedium(&medium);
  return paths;
}

std::optional<std::size_t> tab_of(const drag::DragTarget& target) {
  if (const auto* cell = std::get_if<drag::TargetCell>(&target)) return cell->tab;
  if (const auto* tab = std::get_if<drag::TargetTab>(&target)) return tab->tab;
  return std::nullopt;
}

bool has_free_cell(const model::Library& library, std::size_t tab) {
  return tab < library.tabs.size() &&
         edit::first_free_cell(library.tabs[tab], library.cols, library.rows).has_value();
}

// The list's page takes a drop anywhere: its lines are not cells, and the
// tiles go to the tab's first free cells whichever line is under the point.
bool on_list_page(const WindowState& state, POINT client) {
  if (!window::shown_as_list(state)) return false;
  const layout::Rect page = layout::grid_area_rect(window::layout_metrics(state));
  const layout::Size size = window::client_size(state);
  return client.x >= page.left && client.x < std::min(page.right, size.width) &&
         client.y >= page.top && client.y < std::min(page.bottom, size.height);
}

void follow_tab_under(WindowState& state, POINT screen) {
  POINT client = screen;
  ScreenToClient(state.hwnd, &client);
  const layout::Hit hit = layout::hit_test(window::layout_metrics(state), client.x, client.y,
                                           state.config.library.tabs.size());
  const auto* tab = std::get_if<layout::HitTab>(&hit);
  window::on_tab_hover(state, tab != nullptr, tab ? static_cast<std::size_t>(tab->index) : 0);
}

DWORD effect_for(bool accepted) { return accepted ? DROPEFFECT_COPY : DROPEFFECT_NONE; }

void end_drag(WindowState& state) {
  state.ole_drag_active = false;
  state.drop_target = drag::TargetNone{};
  window::repaint(state);
  if (state.tab_hover) {
    state.tab_hover.reset();
    KillTimer(state.hwnd, window::TIMER_TAB_HOVER);
  }
  state.tracking_mouse = false;
  window::arm_auto_hide(state);
}

// Every call reaches the window's state on the UI thread, where OLE calls a
// drop target registered there; the object keeps nothing of its own.
class WindowDropTarget final : public win::ComObject<IDropTarget> {
 public:
  explicit WindowDropTarget(HWND window) : window_(window) {}

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL point,
                                      DWORD* effect) override {
    if (WindowState* state = state_or_refuse(effect)) drag_enter(*state, data, point, effect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL point, DWORD* effect) override {
    if (WindowState* state = state_or_refuse(effect)) drag_over(*state, point, effect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    if (WindowState* state = state_or_refuse(nullptr)) drag_leave(*state);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    if (WindowState* state = state_or_refuse(effect)) drop(*state, data, point, effect);
    return S_OK;
  }

 private:
  WindowState* state_or_refuse(DWORD* effect) const {
    auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrW(window_, GWLP_USERDATA));
    if (!state && effect) *effect = DROPEFFECT_NONE;
    return state;
  }

  HWND window_;
};

}  // namespace

bool register_target(HWND window) {
  // The registration holds the object until it is revoked.
  win::ComPtr<IDropTarget> target;
  target.Attach(new WindowDropTarget(window));
  return SUCCEEDED(RegisterDragDrop(window, target.Get()));
}

void revoke_target(HWND window) { RevokeDragDrop(window); }

void drag_enter(WindowState& state, IDataObject* data, POINTL point, DWORD* effect) {
  state.ole_drag_active = offers_files(data);
  drag_over(state, point, effect);
}

void drag_over(WindowState& state, POINTL point, DWORD* effect) {
  const POINT screen{point.x, point.y};
  drag::DragTarget target = drag::TargetNone{};
  if (state.ole_drag_active) {
    target = target_at(state, screen);
    follow_tab_under(state, screen);
  } else {
    window::on_tab_hover(state, false, 0);
  }
  if (target != state.drop_target) {
    state.drop_target = target;
    window::repaint(state);
  }
  if (effect) *effect = effect_for(!std::holds_alternative<drag::TargetNone>(target));
}

void drag_leave(WindowState& state) { end_drag(state); }

void drop(WindowState& state, IDataObject* data, POINTL point, DWORD* effect) {
  drag::DragTarget target = drag::TargetNone{};
  std::vector<std::string> paths;
  if (state.ole_drag_active && data) {
    target = target_at(state, POINT{point.x, point.y});
    if (!std::holds_alternative<drag::TargetNone>(target)) paths = dropped_paths(data);
  }
  if (effect) *effect = effect_for(!paths.empty());
  if (!std::holds_alternative<drag::TargetNone>(target) && !paths.empty())
    util::start_detached_or_exit(
        items_thread, DropJob{std::move(paths), state.data_dir / L"files", target, state.hwnd});
  end_drag(state);
}

drag::DragTarget target_at(const WindowState& state, POINT screen) {
  POINT client = screen;
  ScreenToClient(state.hwnd, &client);
  const drag::DragTarget target = on_list_page(state, client)
                                      ? drag::DragTarget{drag::TargetTab{window::current_tab(state)}}
                                      : drag::drop_target_at(state, client.x, client.y);
  const auto tab = tab_of(target);
  if (!tab || !has_free_cell(state.config.library, *tab)) return drag::TargetNone{};
  return target;
}

void items_thread(DropJob job) {
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  AddedTiles added{job.target, {}};
  added.items.reserve(job.paths.size());
  for (const std::string& path : job.paths)
    added.items.push_back(util::item_from_dropped_path(path, job.files_folder));
  util::post_boxed(job.window, WM_APP_TILES_ADDED, std::move(added));
}

drag::PressState highlighted(const WindowState& state) {
  if (std::holds_alternative<drag::DraggingTile>(state.press)) return state.press;
  drag::DraggingTile files;
  files.target = state.drop_target;
  return files;
}

}  // namespace dragdrop

namespace window {

void on_tiles_added(WindowState& state, LPARAM lparam) {
  const auto added = util::take_boxed<dragdrop::AddedTiles>(dragdrop::WM_APP_TILES_ADDED, lparam);
  if (!added) return;
  const std::size_t count = added->items.size();
  const auto target = drag::cell_target(added->target);
  const std::size_t placed =
      target ? edit::paste_items(state.change_config().library, *target, std::move(added->items))
             : 0;
  if (placed > 0) clear_selection(state);
  if (placed < count)
    message_box(state,
                "空きがないため " + std::to_string(count - placed) + " 件を登録できませんでした",
                MB_ICONWARNING);
}

}  // namespace window
