// The target field of the properties dialog: leaving it cleans the text and
// lets the kind follow what was typed, a path is probed on a worker, the
// name follows the target for as long as the user gives none, and OK
// checks the tile, waiting a moment for the probe when it has to.
#include <windows.h>

#include <algorithm>
#include <variant>
#include <vector>

#include "app/dialogs/dialog.h"
#include "app/props/props_ids.h"
#include "app/props/props_state.h"
#include "app/win/util.h"
#include "app/win/text.h"
#include "core/edit_names.h"
#include "core/props_rules.h"
#include "core/text.h"

namespace props {
namespace {

using model::ItemKind;

std::string cleaned_target(HWND dialog) {
  return edit::clean_target_text(dialog::get_text(dialog, IDC_TARGET));
}

// Selecting by the dialog raises no CBN_SELCHANGE: the kind was not chosen.
void select_kind(HWND dialog, PropsState& state, std::size_t index) {
  // The list moves first, since the rows and the suggested name are then worked out from what the
  // dialog shows.
  dialog::select(dialog, IDC_KIND, index);
  update_rows(dialog, state);
  apply_auto_name(dialog, state);
}

// Bounded, so that a gate never opened cannot keep a worker for good.
void wait_for_test_gate() {
  constexpr DWORD GATE_UNITS = 32768;
  constexpr ULONGLONG LONGEST_WAIT_MS = 60000;
  std::vector<wchar_t> gate(GATE_UNITS, L'\0');
  const DWORD length = GetEnvironmentVariableW(PROBE_GATE_VARIABLE, gate.data(), GATE_UNITS);
  // Zero means the variable is unset or empty, so there is no gate. A length of GATE_UNITS or more
  // means the value did not fit and the buffer cannot be used.
  if (length == 0 || length >= GATE_UNITS) return;
  // The gate is a file, and deleting it is what opens the gate: the loop tries about every 20 ms,
  // so a file that does not exist yet keeps the worker waiting, for 60 seconds at the longest.
  const ULONGLONG until = GetTickCount64() + LONGEST_WAIT_MS;
  while (!DeleteFileW(gate.data()) && GetTickCount64() < until) Sleep(20);
}

// Runs on the worker and touches no controls; the path is its own copy, and the answer goes back
// as a message carrying the generation it was started with.
void path_probe_thread(std::string path, dialog::SharedLink link, std::uint32_t generation) {
  wait_for_test_gate();
  const Probe result = probe_path(path);
  link->post(WM_APP_PROPS_PATH_PROBED, PathProbed{std::move(path), generation, result});
}

void start_path_probe(HWND dialog, PropsState& state, const std::string& path) {
  (void)dialog;
  // The same path is not probed twice, whether its answer is still pending or already known.
  // Clearing probe_path is how other methods force a new probe.
  if (path == state.probe_path) return;
  state.probe_path = path;
  state.probe_result = Probe::pending;
  // Each probe gets a new number, so only the latest answer counts: if path A started as 1 and
  // path B as 2, the answer for A is dropped in on_path_probed.
  ++state.probe_gen;
  // Without a worker the answer never comes; OK then asks after its wait.
  util::start_detached(path_probe_thread, path, state.link, state.probe_gen);
}

// All ways to OK end here: at once from on_ok, or later from the probe's answer or the timer. With
// found false the user must first agree to a target that was not found.
void finish_ok(HWND dialog, PropsState& state, bool found) {
  // The wait is ended before any message box opens, because a box runs its own message loop and
  // the timer or a probe's answer could otherwise come in and finish a second time.
  if (state.ok_pending) {
    state.ok_pending = false;
    KillTimer(dialog, TIMER_PROPS_OK_WAIT);
    dialog::enable(dialog, IDOK, true);
  }
  if (!found) {
    // Forgetting the path makes the next OK probe it again, so a file created in the meantime is
    // noticed.
    state.probe_path.clear();
    const int answer = util::message_box(dialog, not_found_question(cleaned_target(dialog)),
                                         MB_YESNO | MB_ICONWARNING);
    if (answer != IDYES) {
      dialog::focus(dialog, IDC_TARGET);
      return;
    }
  }
  // The kind is read only now, as the commit or the probe's answer may have moved the list since
  // OK was pressed.
  const ItemKind kind = effective_kind(dialog, state);
  auto made = collect_tile(state.item, kind, read_fields(dialog), state.icon, state.style);
  if (!made) {
    util::message_box(dialog, made.error().message, MB_ICONWARNING);
    if (made.error().focus == Focus::key_text) dialog::focus(dialog, IDC_KEY_TEXT);
    if (made.error().focus == Focus::text) dialog::focus(dialog, IDC_TEXT);
    return;
  }
  // The item is replaced only once the whole tile has passed; a refused one leaves state.item
  // unchanged and the dialog open.
  state.item = std::move(*made);
  dialog::end(dialog, true);
}

}  // namespace

Fields read_fields(HWND dialog) {
  Fields fields;
  fields.name = dialog::get_text(dialog, IDC_NAME);
  fields.target = dialog::get_text(dialog, IDC_TARGET);
  fields.params = dialog::get_text(dialog, IDC_PARAMS);
  fields.dir = dialog::get_text(dialog, IDC_DIR);
  fields.tip = dialog::get_text(dialog, IDC_TIP);
  fields.text = dialog::get_text(dialog, IDC_TEXT);
  fields.modifiers = modifier_codes(dialog);
  fields.key_text = dialog::get_text(dialog, IDC_KEY_TEXT);
  fields.enter_at_end = dialog::checked(dialog, IDC_ENTER_AT_END);
  fields.run_as_admin = dialog::checked(dialog, IDC_RUN_AS_ADMIN);
  fields.keep_open = dialog::checked(dialog, IDC_KEEP_OPEN);
  fields.show = dialog::selection(dialog, IDC_SHOW);
  fields.folder_view = dialog::selection(dialog, IDC_FOLDER_VIEW);
  fields.function = dialog::selection(dialog, IDC_FUNCTION);
  fields.folder = dialog::selection(dialog, IDC_FOLDER);
  return fields;
}

void on_target_commit(HWND dialog, PropsState& state) {
  const std::string typed = dialog::get_text(dialog, IDC_TARGET);
  const auto commit = commit_target(state.item, dialog::selection(dialog, IDC_KIND),
                                    state.kind_chosen, typed);
  if (!commit) return;
  // The field is rewritten only when cleaning changed something, so unchanged text is left alone.
  if (commit->cleaned != typed) dialog::set_text(dialog, IDC_TARGET, commit->cleaned);
  if (std::holds_alternative<CommitSelectUrl>(commit->action)) {
    // The result of kind_index is used without a test, so url, and special_folder below, must stay
    // in the kind list.
    select_kind(dialog, state, *kind_index(ItemKind::url));
  } else if (const auto* folder = std::get_if<CommitSelectFolder>(&commit->action)) {
    // The folder is selected before the kind, because select_kind suggests a name from fields that
    // include this list.
    dialog::select(dialog, IDC_FOLDER, folder->folder);
    select_kind(dialog, state, *kind_index(ItemKind::special_folder));
  } else if (const auto* probe = std::get_if<CommitProbe>(&commit->action)) {
    // The kind does not change here; that waits for the answer in on_path_probed.
    start_path_probe(dialog, state, probe->path);
  }
  request_preview_icon(dialog, state);
}

Probe probe_path(std::string_view path) {
  const std::wstring name = win::to_utf16(util::expand_env(path));
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? Probe::folder : Probe::file;
  // A name with a separator says where the file should be, so only a bare name goes on to the
  // search.
  if (name.find_first_of(L"\\/") != std::wstring::npos) return Probe::missing;
  std::vector<wchar_t> found(32768, L'\0');
  // The extension is added only to a name without one: "notepad" is looked up as notepad.exe.
  const DWORD length = SearchPathW(nullptr, name.c_str(), L".exe",
                                   static_cast<DWORD>(found.size()), found.data(), nullptr);
  // SearchPathW returns 0 when it finds nothing and the length it needs when the buffer is too
  // small, so both ends are tested.
  return length > 0 && length < found.size() ? Probe::file : Probe::missing;
}

void on_path_probed(HWND dialog, PropsState& state, LPARAM lparam) {
  const auto answer = util::take_boxed<PathProbed>(WM_APP_PROPS_PATH_PROBED, lparam);
  if (!answer || answer->generation != state.probe_gen) return;
  const std::string c = cleaned_target(dialog);
  if (c != answer->path) {
    // The text changed while the probe ran, so its answer says nothing about the field as it is
    // now.
    state.probe_path.clear();
    if (state.ok_pending) finish_ok(dialog, state, false);
    return;
  }
  // The kind is settled before a waiting OK goes on, so that finish_ok collects the tile under the
  // new kind.
  if (const auto index = kind_after_probe(state.item, dialog::selection(dialog, IDC_KIND),
                                          state.kind_chosen, c, answer->result)) {
    select_kind(dialog, state, *index);
    request_preview_icon(dialog, state);
  }
  // Stored before finish_ok, which clears probe_path for a missing target; storing afterwards
  // would undo that.
  state.probe_path = answer->path;
  state.probe_result = answer->result;
  if (state.ok_pending) finish_ok(dialog, state, answer->result != Probe::missing);
}

void apply_auto_name(HWND dialog, PropsState& state) {
  const std::string suggested = suggest_name(effective_kind(dialog, state), read_fields(dialog));
  const auto name =
      edit::suggest_name(dialog::get_text(dialog, IDC_NAME), state.last_auto_name, suggested);
  if (!name) return;
  // Remembered so that the next call can tell a name set here from one the user typed.
  state.last_auto_name = *name;
  put_name(dialog, *name);
}

void init_auto_name(HWND dialog, PropsState& state) {
  const std::string suggested = suggest_name(effective_kind(dialog, state), read_fields(dialog));
  // A name equal to the suggestion counts as automatic and goes on following the target; any other
  // name leaves the record empty.
  const bool follows = text::trim(dialog::get_text(dialog, IDC_NAME)) == suggested;
  state.last_auto_name = follows ? suggested : std::string();
}

void on_ok(HWND dialog, PropsState& state) {
  if (state.ok_pending) return;
  // Enter can press OK while the target field still has the focus, so the text is committed here
  // first. If that starts a probe of the same path, start_path_probe below adds no second one.
  on_target_commit(dialog, state);
  const std::string c = cleaned_target(dialog);
  if (ok_needs_probe(state.item, dialog::selection(dialog, IDC_KIND), c)) {
    start_path_probe(dialog, state, c);
    if (state.probe_result != Probe::pending)
      return finish_ok(dialog, state, state.probe_result != Probe::missing);
    // From here either the probe's answer or the timer calls finish_ok, whichever comes first.
    state.ok_pending = true;
    dialog::enable(dialog, IDOK, false);
    SetTimer(dialog, TIMER_PROPS_OK_WAIT, PROPS_OK_WAIT_MS, nullptr);
    return;
  }
  finish_ok(dialog, state, true);
}

void on_ok_timer(HWND dialog, PropsState& state) {
  // The probe still running answers too late to count.
  ++state.probe_gen;
  // A probe that ran out of time counts as not found, so the user is asked. finish_ok also stops
  // the timer, which would otherwise fire again.
  finish_ok(dialog, state, false);
}

}  // namespace props
