#include "app/window/settings_apply.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "app/backup/backup.h"
#include "app/dialogs/autostart.h"
#include "app/store.h"
#include "app/win/util.h"
#include "core/edit.h"

namespace window {
namespace {

void copy_edit_into(model::Settings& settings, settings::SettingsEdit edit) {
  settings.excluded = std::move(edit.excluded);
  settings.fonts = std::move(edit.fonts);
  settings.custom_colors.assign(edit.custom_colors.begin(), edit.custom_colors.end());
  settings.background = std::move(edit.background);
  settings.name_outline = edit.name_outline;
  settings.open_key = edit.open_key;
  settings.name_line = edit.name_line;
  settings.tile_border = edit.tile_border;
  settings.hover_border = edit.hover_border;
  settings.tile_look = edit.tile_look;
  settings.tile_dip = edit.tile_dip;
  settings.close_delay_ms = edit.close_delay_ms;
  settings.theme = edit.theme;
  settings.autostart = edit.autostart;
  settings.hide_from_capture = edit.hide_from_capture;
  settings.hover_light = edit.hover_light;
  settings.border_px = edit.border_px;
  settings.hover_border_px = edit.hover_border_px;
  settings.tile_gap = edit.tile_gap;
  settings.outer_margin = edit.outer_margin;
}

void clamp_last_tab(model::Library& library) { library.last_tab = edit::current_tab(library); }

// What every outcome but Cancelled goes through once the configuration holds
// the new values: the hook thread, the hot-key, the capture exclusion, the
// window's size, and the save. The open key is taken as a copy: a warning box
// about it runs a message loop in which the configuration may change.
void apply_to_window(WindowState& state, const model::OpenKey& old_key) {
  send_hook_exclusions(state, state.config.settings.excluded);
  const model::OpenKey new_key = state.config.settings.open_key;
  apply_open_key(state, old_key, new_key);
  apply_capture_exclusion(state);
  state.key_focus.reset();
  resize_to_layout(state);
}

}  // namespace

void run_settings(WindowState& state, std::size_t page) {
  if (!state.modals.settings || !may_open_dialog(state)) return;
  // The dialog's backup page reads the library while the window keeps
  // working on its own.
  model::Config snapshot = state.config;
  settings::SettingsOutcome outcome;
  {
    const ModalScope modal(state);
    outcome = state.modals.settings(state.hwnd, std::move(snapshot), page);
  }
  if (auto* changed = std::get_if<settings::Changed>(&outcome))
    apply_settings_edit(state, std::move(changed->edit));
  else if (auto* restored = std::get_if<settings::Restored>(&outcome))
    apply_restored_config(state, std::move(restored->config));
}

void apply_settings_edit(WindowState& state, settings::SettingsEdit edit) {
  const model::OpenKey old_key = state.config.settings.open_key;
  const bool autostart = edit.autostart;
  model::Config& config = state.change_config();
  copy_edit_into(config.settings, std::move(edit));
  clamp_last_tab(config.library);
  apply_to_window(state, old_key);
  save_config(state);
  apply_autostart(state, autostart);
}

void apply_restored_config(WindowState& state, model::Config restored) {
  clamp_last_tab(restored.library);
  // A restore that did not reach config.json would be gone at the next
  // start while the window showed it; the running configuration stays.
  if (const auto saved = store::save(state.data_dir, restored); !saved) {
    message_box(state, "設定を保存できません: " + saved.error(), MB_ICONERROR);
    return;
  }
  const model::OpenKey old_key = state.config.settings.open_key;
  const bool autostart = restored.settings.autostart;
  state.change_config() = std::move(restored);
  // Selected cells named tiles of the library that is gone, and drops
  // still being read its tabs.
  state.selection.clear();
  dragdrop::forget_tabs(state);
  apply_to_window(state, old_key);
  // The restored file says whether the program starts with Windows; the Run
  // value follows it as it follows the settings dialog.
  apply_autostart(state, autostart);
  message_box(state, "リストアしました", MB_ICONINFORMATION);
}

void on_backup_done(WindowState& state, LPARAM lparam) {
  const auto done = util::take_boxed<backup::BackupDone>(backup::WM_APP_BACKUP_DONE, lparam);
  if (!done) return;
  if (const auto* ok = std::get_if<backup::BackupOk>(done.get())) {
    std::string text = "バックアップしました";
    if (!ok->skipped.empty()) {
      text += "。\n入れられなかったファイル:";
      for (const std::string& path : ok->skipped) text += "\n" + path;
    }
    message_box(state, text, ok->skipped.empty() ? MB_ICONINFORMATION : MB_ICONWARNING);
  } else if (const auto* failed = std::get_if<backup::BackupFailed>(done.get())) {
    message_box(state, failed->error, MB_ICONERROR);
  } else if (auto* restored = std::get_if<backup::RestoreResult>(done.get())) {
    if (!restored->outcome) {
      message_box(state, restored->outcome.error(), MB_ICONERROR);
      return;
    }
    state.pending_restore = std::move(*restored->outcome);
    on_pending_restore_timer(state);
  }
}

void on_pending_restore_timer(WindowState& state) {
  if (!state.pending_restore) {
    KillTimer(state.hwnd, TIMER_PENDING_RESTORE);
    return;
  }
  // A dialog open now works on the configuration that the restore replaces.
  if (!may_open_dialog(state)) {
    SetTimer(state.hwnd, TIMER_PENDING_RESTORE, 250, nullptr);
    return;
  }
  KillTimer(state.hwnd, TIMER_PENDING_RESTORE);
  model::Config restored = std::move(*state.pending_restore);
  state.pending_restore.reset();
  apply_restored_config(state, std::move(restored));
}

void apply_capture_exclusion(WindowState& state) {
  const bool want = state.config.settings.hide_from_capture;
  if (want == state.capture_excluded) return;
  state.capture_excluded = want;
  const DWORD affinity = want ? WDA_EXCLUDEFROMCAPTURE : WDA_NONE;
  SetWindowDisplayAffinity(state.hwnd, affinity);
  if (state.tooltip_hwnd) SetWindowDisplayAffinity(state.tooltip_hwnd, affinity);
}

void apply_autostart(WindowState& state, bool on) {
  if (const auto set = autostart::set(on); !set)
    message_box(state, "自動起動を設定できません: " + set.error(), MB_ICONWARNING);
}

bool set_custom_colors(WindowState& state, const dialog::CustomColors& colors) {
  const std::vector<model::Color>& now = state.config.settings.custom_colors;
  if (std::equal(now.begin(), now.end(), colors.begin(), colors.end())) return false;
  state.change_config().settings.custom_colors.assign(colors.begin(), colors.end());
  return true;
}

dialog::CustomColors custom_colors_of(const model::Settings& settings) {
  dialog::CustomColors colors;
  colors.fill(0xFFFFFF);
  const std::size_t n = std::min(colors.size(), settings.custom_colors.size());
  std::copy_n(settings.custom_colors.begin(), n, colors.begin());
  return colors;
}

}  // namespace window
