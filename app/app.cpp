/*
 * Brings the process up in a fixed order: DPI awareness, the single-instance check, OLE and the
 * common controls, then the configuration, which goes to the window together with the data folder.
 * A second instance signals the first and leaves before it touches OLE or the configuration. Of
 * the ways a load can end, only a failed one stops the program.
 */
#include "app/app.h"

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include "app/store.h"
#include "app/win/util.h"
#include "app/window/window.h"

namespace app {

void main() {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  // Held for the whole life of the process; the system releases it at exit.
  CreateMutexW(nullptr, TRUE, L"Vorlapan_SingleInstance");
  // CreateMutexW succeeds on an existing name too; only the last error tells the cases apart, so
  // it is read before another call can change it.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    window::signal_running_instance();
    return;
  }
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_LINK_CLASS};
  InitCommonControlsEx(&controls);
  const std::filesystem::path data_dir = store::config_dir();
  auto config = load_config_at_startup(data_dir);
  if (!config) return;
  window::run(std::move(*config), data_dir);
}

std::optional<model::Config> load_config_at_startup(const std::filesystem::path& data_dir) {
  store::LoadOutcome outcome = store::load(data_dir);
  if (auto* loaded = std::get_if<store::Loaded>(&outcome)) return std::move(loaded->config);
  if (auto* restored = std::get_if<store::Restored>(&outcome)) {
    util::message_box(nullptr, "config.json が読めないため .bak から復元しました。",
                      MB_ICONWARNING);
    return std::move(restored->config);
  }
  if (auto* failed = std::get_if<store::Failed>(&outcome)) {
    util::message_box(nullptr, failed->message, MB_ICONERROR);
    return std::nullopt;
  }
  // A first configuration that cannot be saved is still returned, and the program runs with it.
  model::Config first = model::first_run_config();
  if (const auto saved = store::save(data_dir, first); !saved)
    util::message_box(nullptr, "保存できません: " + saved.error(), MB_ICONERROR);
  return first;
}

}  // namespace app
