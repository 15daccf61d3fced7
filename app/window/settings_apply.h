// Settings applied to the running window: the settings dialog's outcome
// (edited settings or a configuration restored from a backup), and the
// small appliers that other commands share.
#pragma once

#include <cstddef>

#include "app/dialogs/custom_colors.h"
#include "app/dialogs/settings.h"
#include "app/window/window.h"

namespace window {

// Opens the settings dialog on a page (0 全般 to 3 詳細) over a snapshot of
// the configuration and applies what it gives back.
void run_settings(WindowState& state, std::size_t page);
void apply_settings_edit(WindowState& state, settings::SettingsEdit edit);
// Saved first: when that fails, the error is told and the configuration
// running now stays.
void apply_restored_config(WindowState& state, model::Config restored);
// A backup or restore whose settings dialog closed before it ended reports
// here; a restore waits until no dialog or box is up.
void on_backup_done(WindowState& state, LPARAM lparam);
void on_pending_restore_timer(WindowState& state);

// The window, and the tooltip window when there is one, kept out of screen
// captures while the setting asks for it.
void apply_capture_exclusion(WindowState& state);
// Start with Windows as the setting says; a failure is told as a warning.
void apply_autostart(WindowState& state, bool on);

// True when the colours differ from the settings' and have replaced them.
// Saving is the caller's.
bool set_custom_colors(WindowState& state, const dialog::CustomColors& colors);
// The settings' first 16 custom colours, white for those it lacks.
dialog::CustomColors custom_colors_of(const model::Settings& settings);

}  // namespace window
