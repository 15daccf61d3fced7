// The launcher window: its one state record, its creation and message loop,
// showing and hiding at the pointer, and the helpers its handlers share.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/launch/launch.h"
#include "app/render/icons.h"
#include "app/render/render.h"
#include "app/window/dragdrop.h"
#include "app/window/foldermenu.h"
#include "app/window/modals.h"
#include "core/drag.h"
#include "core/edit.h"
#include "core/hook_rules.h"
#include "core/icons.h"
#include "core/layout.h"
#include "core/model.h"
#include "core/workers.h"

namespace window {

inline constexpr wchar_t CLASS_NAME[] = L"Vorlapan_Main";
inline constexpr wchar_t TITLE[] = L"Vorlapan";

// Messages of the main window.
inline constexpr UINT WM_APP_TOGGLE = WM_APP + 1;
inline constexpr UINT WM_APP_ICON_LOADED = WM_APP + 4;
inline constexpr UINT WM_APP_LAUNCH_ERROR = launch::WM_APP_LAUNCH_ERROR;
inline constexpr UINT WM_APP_TRAY = WM_APP + 6;
inline constexpr UINT WM_APP_TILES_ADDED = WM_APP + 7;
inline constexpr UINT WM_APP_FOLDER_LISTED = WM_APP + 8;
inline constexpr UINT WM_APP_PICTURE_LOADED = WM_APP + 9;
// A picture on a path that does not answer holds its loader as long as the
// system pleases; so few pictures are loaded at once and a few more wait.
// One asked for beyond them is asked for again by a later paint.
inline constexpr std::size_t PICTURES_RUNNING = 2;
inline constexpr std::size_t PICTURES_WAITING = 16;
// Posted to itself while icons of a large library are still to be asked for.
inline constexpr UINT WM_APP_ASK_ICONS = WM_APP + 12;
// Posted to itself from the start on while the window, hidden, draws its
// page ahead of the first show.
inline constexpr UINT WM_APP_PREPARE = WM_APP + 13;

// Timers and the hot-key of the main window.
inline constexpr UINT_PTR TIMER_HOOK_WATCHDOG = 1;
inline constexpr UINT_PTR TIMER_FOLDER_HOLD = 2;
inline constexpr UINT_PTR TIMER_FOLDER_POLL = 3;
inline constexpr UINT_PTR TIMER_AUTO_HIDE = 4;
inline constexpr UINT_PTR TIMER_TAB_HOVER = 5;
// Retries a restore that came back while a dialog or box was up.
inline constexpr UINT_PTR TIMER_PENDING_RESTORE = 6;
inline constexpr int HOTKEY_OPEN = 1;

// What a picture loader posts back (WM_APP_PICTURE_LOADED): the path it was
// asked for, the path of its copy in the picture folder when one was made
// there, and the decoded picture.
struct PictureLoaded {
  std::string path;
  std::optional<std::string> imported;
  icons::Picture image;  // null: the file could not be decoded
};

// A tool of the tooltip control: a cell's id and where the cell lies.
struct TooltipTool {
  UINT_PTR id = 0;
  layout::Rect rect;
  bool operator==(const TooltipTool&) const = default;
};

// The state of the main window; exactly one per process, touched only on the
// user-interface thread.
struct WindowState {
  WindowState() = default;
  // `config` refers into the record itself.
  WindowState(const WindowState&) = delete;
  WindowState& operator=(const WindowState&) = delete;

  std::filesystem::path data_dir;
  HWND hwnd = nullptr;
  // The configuration of the run, for reading. Changing it takes
  // change_config(), which counts every change, so that no path that edits or
  // replaces the library can leave the paint with stale icons.
  const model::Config& config = config_;
  model::Config& change_config() {
    ++config_revision_;
    return config_;
  }
  std::uint64_t config_revision() const { return config_revision_; }
  // A box telling of a failed save is open.
  bool save_error_shown = false;
  HWND foreign_hwnd = nullptr;      // where key and text tiles go
  HWND hook_target_hwnd = nullptr;  // the window a middle click opened over
  std::optional<layout::Hit> last_down_hit;
  int modal_depth = 0;     // nested message boxes, menus, dialogs
  Modals modals;           // how each of them is opened
  std::uint32_t dpi = 96;  // the primary monitor's, taken at every show
  UINT taskbar_created_msg = 0;
  std::uint32_t hook_thread_id = 0;
  hook::CursorWatch cursor_watch;  // the watchdog's last samples
  hook::HookWatch hook_watch;
  std::optional<launch::LauncherHandle> launcher;  // made once the window exists
  HWND tooltip_hwnd = nullptr;
  std::vector<TooltipTool> tooltip_tools;  // registered with it
  std::wstring tooltip_text;               // read by the control after the request
  drag::PressState press = drag::Idle{};
  drag::DragTarget drop_target = drag::TargetNone{};  // of files dragged from another program
  dragdrop::Drops drops;  // dropped files whose tiles are still being made
  std::optional<layout::Cell> key_focus;    // also the highlighted cell
  std::optional<layout::Cell> mouse_focus;  // the cell the pointer last entered
  std::optional<layout::Cell> folder_hold;  // a press waiting to open a folder menu
  std::optional<foldermenu::FolderMenuState> folder_menu;
  std::shared_ptr<workers::BoundedPool> listing_workers;  // made at the first folder press
  std::optional<std::size_t> hover_tab;     // the tab header drawn highlighted
  std::optional<std::size_t> tab_hover;     // the header TIMER_TAB_HOVER waits on
  std::vector<edit::CellRef> selection;     // Ctrl+clicked tiles, in click order
  std::int32_t wheel_remainder = 0;
  std::optional<model::TileStyle> copied_style;  // kept for the whole run, never saved
  bool shown = false;
  bool pinned = false;
  bool keep_open_once = false;  // a launch keeps the window through one deactivation
  bool no_activate = false;     // shown over a full-screen program without the foreground
  bool in_size_move = false;
  bool auto_hide_armed = false;
  bool tracking_mouse = false;
  bool tracking_nonclient = false;
  bool ole_drag_active = false;  // files from another program are over the window
  // The screen-capture exclusion last applied.
  bool capture_excluded = false;
  // A restore that finished after its dialog closed, waiting for the
  // window's dialogs and boxes to close before it replaces the configuration.
  std::optional<model::Config> pending_restore;
  // The tests' question for the open menus; 0: not asked.
  UINT menu_probe_msg = 0;

  // Painting. The caches start empty and only grow while the program runs:
  // an icon or picture is asked for once, and one that cannot be made stays
  // known as such.
  render::RendererPtr renderer;                  // none: nothing is painted
  std::shared_ptr<icons::IconQueue> icon_queue;  // none: no icon is asked for
  icons::IconPixelCache icon_pixels;
  // The paint goes through every tile for its icon only when the
  // configuration, the layout or the view changed since.
  struct IconBasis {
    std::uint64_t config_revision = 0;
    layout::Layout layout;
    bool list_view = false;
    bool operator==(const IconBasis&) const = default;
  };
  std::optional<IconBasis> icons_asked_for;
  // Where asking for the icons of a basis stopped, for the next turn: a
  // large library is asked for a slice at a time, so that the window keeps
  // answering meanwhile.
  struct IconAsking {
    IconBasis basis;
    std::size_t tab = 0;
    std::size_t item = 0;
    bool turn_posted = false;  // one WM_APP_ASK_ICONS at a time
  };
  std::optional<IconAsking> icons_asking;
  // Where the tab shown draws each icon key, so that an arriving icon
  // repaints only the cells or list lines that show it; made again when the
  // basis or the tab shown changed.
  struct IconPlaces {
    IconBasis basis;
    std::size_t tab = 0;
    std::unordered_map<icons::IconKey, std::vector<layout::Rect>, icons::IconKeyHash> rects;
  };
  std::optional<IconPlaces> icon_places;
  icons::StockPixelCache stock_pixels;
  std::unordered_map<std::string, icons::Picture> picture_images;  // null: undecodable
  std::unordered_set<std::string> pictures_loading;  // loader started, or picture known
  std::shared_ptr<workers::BoundedPool> picture_workers;  // made at the first picture asked for
  std::unordered_map<std::string, std::string> picture_redirects;  // path -> its copy
  // The pages of the tabs next to the current one, drawn ahead while the
  // window idles: what they were drawn for, whether some may be out of date
  // (a paint, an icon or a picture came since), and where the turn stopped.
  struct AheadBasis {
    std::uint64_t config_revision = 0;
    layout::Layout layout;
    std::vector<edit::CellRef> selection;
    bool pinned = false;
    bool operator==(const AheadBasis&) const = default;
  };
  struct Ahead {
    std::optional<AheadBasis> basis;
    bool due = true;
    std::size_t next = 0;  // into the tabs ahead
  };
  Ahead ahead;

 private:
  model::Config config_;
  std::uint64_t config_revision_ = 0;
};

// Creates the window and its services and runs the message loop until WM_QUIT.
void run(model::Config config, std::filesystem::path data_dir);
LRESULT CALLBACK wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The second start's whole work: ask the running instance to toggle.
void signal_running_instance();
bool is_own_process_window(HWND window);

layout::Layout layout_metrics(const WindowState& state);
std::size_t current_tab(const WindowState& state);
// The current tab; none when there are no tabs.
const model::Tab* shown_tab(const WindowState& state);
bool shown_as_list(const WindowState& state);
layout::Hit hit_at(const WindowState& state, int x, int y);
void save_config(WindowState& state);
// Held for as long as a message box, menu or dialog owned by the window is up:
// while any is, the window neither hides on deactivation nor by itself. A
// scope rather than paired calls, so that no early return leaves it raised.
class ModalScope {
 public:
  explicit ModalScope(WindowState& state) : state_(state) { ++state_.modal_depth; }
  ~ModalScope() { --state_.modal_depth; }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  WindowState& state_;
};
// A dialog opens only while no menu, box or other dialog is up: the tray
// still takes commands while one is, and a second dialog over the first
// would be counted once and closed out of order.
inline bool may_open_dialog(const WindowState& state) { return state.modal_depth == 0; }
int message_box(WindowState& state, std::string_view text, UINT flags);
bool ask_yes_no(WindowState& state, std::string_view text);
std::optional<model::Item> clone_tile_at(const WindowState& state, std::uint16_t row,
                                         std::uint16_t col);
void quit(WindowState& state);
void on_launch_error(WindowState& state, LPARAM lparam);
void reinstall_hooks(std::uint32_t hook_thread_id);
// The hook thread's side of the settings and the watchdog.
void on_hook_watchdog(WindowState& state);
void send_hook_exclusions(WindowState& state, std::vector<std::string> exclusions);
// Moves the open key from one kind to another: the hot-key registration and
// the hook thread's double-Ctrl detector follow.
void apply_open_key(WindowState& state, const model::OpenKey& old_key,
                    const model::OpenKey& new_key);
bool set_window_pos_dpi(HWND window, int x, int y, int width, int height);
bool unregister_open_hotkey(HWND window);

// Mouse input besides the press state machine, and launching.
void repaint(WindowState& state);
void pop_tooltip(WindowState& state);
// Shows another tab (an index beyond the tabs or the current one does
// nothing) and saves, since the current tab is part of the configuration.
void switch_tab(WindowState& state, std::size_t index);
void clear_selection(WindowState& state);
bool tile_at(const model::Tab& tab, std::uint16_t row, std::uint16_t col);
void on_click(WindowState& state, const layout::Hit& hit);
void on_wheel(WindowState& state, std::int32_t delta);
void on_mouse_hover(WindowState& state, int x, int y);
void on_tab_hover(WindowState& state, bool over_tab, std::size_t tab);
void on_tab_hover_timer(WindowState& state);
void resize_to_layout(WindowState& state);
void launch_tile(WindowState& state, model::Item item);

// The keys of the window; each gives true when it consumed the key.
bool on_key_down(WindowState& state, WPARAM vk);
bool on_key_nav(WindowState& state, WPARAM vk);
void on_tab_key(WindowState& state);
bool on_style_keys(WindowState& state, WPARAM vk);
void paste_style(WindowState& state, std::vector<edit::CellRef> cells);

// Painting and the image caches behind it (window_paint.cpp).
// How long one WM_PAINT may draw cells; what is left is drawn by the next,
// after the messages that came meanwhile.
inline constexpr std::chrono::milliseconds PAINT_TIME_BUDGET{30};
// How long one turn may spend asking for icons.
inline constexpr std::chrono::milliseconds ICON_ASKING_BUDGET{20};
// Asks for the icons still to be asked for (WM_APP_ASK_ICONS).
void on_ask_icons(WindowState& state);
// While the window is hidden: gives it the size it would show at on the
// primary monitor and draws its page there, a slice per turn, so that the
// first show finds the device, the fonts and the page made (WM_APP_PREPARE).
void on_prepare(WindowState& state);
void on_paint(WindowState& state);
// How long one turn of drawing ahead may draw cells: what comes meanwhile
// waits no longer (beyond the one cell a turn draws at least).
inline constexpr std::chrono::milliseconds AHEAD_TIME_BUDGET{5};
// While nothing waits in the queue, hidden or shown: draws the pages of the
// tabs next to the current one into the frames kept for them, a slice per
// call, so that turning to one shows it as fast as one seen before; true
// while some of them is left to draw.
bool draw_ahead(WindowState& state);
// Whether some page ahead is left to draw (what draw_ahead would do next).
bool ahead_due(WindowState& state);
// How long the window's input must have rested before drawing ahead goes on:
// while the user turns the wheel, types or moves the pointer over the
// window, the next turn must not wait behind a cell being drawn ahead.
inline constexpr std::chrono::milliseconds AHEAD_INPUT_REST{500};
// The pages drawn ahead are brought up to date at the next idle turns.
void wake_drawing_ahead(WindowState& state);
// Draws the page (only the parts meeting `changed`, when given) within the
// paint's time budget; true when cells are left for another turn.
bool paint_page(WindowState& state, std::span<const layout::Rect> changed);
// What to draw anew when the keyboard focus moved from `from` to where it is
// now, or the pointer entered or left a tab header; any other change repaints
// all.
void repaint_focus_move(WindowState& state, std::optional<layout::Cell> from);
void repaint_tab_strip(WindowState& state);
// Everything one paint reads, borrowing the state's tabs and caches.
render::PaintInput paint_input(const WindowState& state);
// What the page of a tab shows when it is turned to, with nothing under the
// pointer or dragged: a page drawn ahead.
render::PaintInput resting_input(const WindowState& state, std::size_t tab);
void on_icon_loaded(WindowState& state, LPARAM lparam);
void on_picture_loaded(WindowState& state, LPARAM lparam);
// One job of the picture workers: decodes the picture, copies it into the
// folder and posts the outcome to the window.
void picture_loader_thread(std::string path, std::filesystem::path folder, HWND window);
std::filesystem::path pictures_folder(const WindowState& state);

// Showing, hiding, pinning and auto-hide.

// The work area of a monitor; empty when the monitor cannot be asked.
layout::Rect work_area_of(HMONITOR monitor);
// The one size rule of the window, for showing, a DPI change and a new grid
// or new settings alike: the size of its layout, kept inside the work area
// (an empty area limits nothing).
layout::Size window_size_in(const WindowState& state, const layout::Rect& work_area);
// The client size the window really has; its grips and outer band are there.
layout::Size client_size(const WindowState& state);

void toggle_at(WindowState& state, int x, int y);
void show_at(WindowState& state, int x, int y);
void hide(WindowState& state);
void arm_auto_hide(WindowState& state);
void on_auto_hide_timer(WindowState& state);
bool auto_hide_applies(const WindowState& state);
bool cursor_in_outer_band(const WindowState& state);
void track_mouse_leave(WindowState& state, bool nonclient);
POINT cursor_pos();
void remember_foreign_window(WindowState& state, HWND other);
HWND window_under_point(int x, int y);
void bring_to_front(WindowState& state);

}  // namespace window
