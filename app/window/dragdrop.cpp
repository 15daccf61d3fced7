#include "app/window/dragdrop.h"

#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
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

bool start_drop_thread(std::function<void()> body) {
  return util::start_detached([body = std::move(body)] {
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    body();
  });
}

// The icon files the worker saved for these tiles; it saves them into the
// files folder only, under names nothing else has.
std::vector<std::filesystem::path> saved_icons(std::span<const model::Item> items,
                                               const std::filesystem::path& files_folder) {
  std::vector<std::filesystem::path> icons;
  for (const model::Item& item : items) {
    if (!item.icon) continue;
    std::filesystem::path icon = win::to_utf16(item.icon->file);
    if (icon.parent_path() == files_folder) icons.push_back(std::move(icon));
  }
  return icons;
}

// Icons of tiles that got no place: nothing names them any more.
void delete_files(const std::vector<std::filesystem::path>& files) {
  for (const std::filesystem::path& file : files) DeleteFileW(file.c_str());
}

// Hands the paths to a drop worker. A refusal is told once the drag is
// over: the program the files came from waits for the drop meanwhile.
void start_reading(WindowState& state, std::vector<std::string> paths,
                   const drag::DragTarget& target) {
  Drops& drops = state.drops;
  const std::uint64_t id = ++drops.last_id;
  drops.pending.push_back(PendingDrop{id, tab_of(target)});
  if (!drops.workers)
    drops.workers = workers::BoundedPool::make(DROPS_RUNNING, DROPS_WAITING, start_drop_thread);
  const std::size_t count = paths.size();
  DropJob job{id, std::move(paths), state.data_dir / L"files", target, state.hwnd};
  if (drops.workers->submit([job = std::move(job)] { items_thread(job); })) return;
  if (!util::post_boxed(state.hwnd, WM_APP_TILES_ADDED, AddedTiles{id, target, {}, count}))
    std::erase_if(drops.pending, [id](const PendingDrop& drop) { return drop.id == id; });
}

// The tab the drop's tiles go to now, and the drop no longer pending.
std::optional<std::size_t> take_pending(WindowState& state, std::uint64_t id) {
  std::vector<PendingDrop>& pending = state.drops.pending;
  const auto found = std::find_if(pending.begin(), pending.end(),
                                  [id](const PendingDrop& drop) { return drop.id == id; });
  if (found == pending.end()) return std::nullopt;
  const std::optional<std::size_t> tab = found->tab;
  pending.erase(found);
  if (!tab || *tab >= state.config.library.tabs.size()) return std::nullopt;
  return tab;
}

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
    start_reading(state, std::move(paths), target);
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

void items_thread(const DropJob& job) {
  AddedTiles added{job.drop, job.target, {}, 0};
  added.items.reserve(job.paths.size());
  for (const std::string& path : job.paths)
    added.items.push_back(util::item_from_dropped_path(path, job.files_folder));
  const std::vector<std::filesystem::path> icons = saved_icons(added.items, job.files_folder);
  if (!util::post_boxed(job.window, WM_APP_TILES_ADDED, std::move(added))) delete_files(icons);
}

void follow_tabs(WindowState& state, const edit::TabChange& change) {
  for (PendingDrop& drop : state.drops.pending)
    if (drop.tab) drop.tab = edit::follow_tab(*drop.tab, change);
}

void forget_tabs(WindowState& state) {
  for (PendingDrop& drop : state.drops.pending) drop.tab.reset();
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
  const std::optional<std::size_t> tab = dragdrop::take_pending(state, added->drop);
  if (added->unread > 0) {
    message_box(state,
                "読み込み中のドロップが多いため " + std::to_string(added->unread) +
                    " 件を登録できませんでした",
                MB_ICONWARNING);
    return;
  }
  const std::vector<model::Item>& items = added->items;
  auto target = drag::cell_target(added->target);
  if (target && tab) target->tab = *tab;
  const std::size_t placed =
      target && tab ? edit::paste_items(state.change_config().library, *target, items) : 0;
  dragdrop::delete_files(dragdrop::saved_icons(std::span(items).subspan(placed),
                                               state.data_dir / L"files"));
  if (placed > 0) clear_selection(state);
  if (placed == items.size()) return;
  const std::string left = std::to_string(items.size() - placed);
  message_box(state,
              tab ? "空きがないため " + left + " 件を登録できませんでした"
                  : "ドロップ先のタブがなくなったため " + left + " 件を登録できませんでした",
              MB_ICONWARNING);
}

}  // namespace window
