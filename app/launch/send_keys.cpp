// Typing for key and text tiles: key combinations injected with SendInput
// once another program is in front, and texts pasted through the clipboard.
#include "app/launch/launch.h"

#include <chrono>

#include "app/launch/clipboard.h"
#include "app/win/error.h"
#include "core/keys.h"

namespace launch {
namespace {

using namespace std::chrono_literals;

constexpr auto FOREGROUND_TIME_LIMIT = 500ms;
constexpr DWORD FOREGROUND_POLL_MS = 10;
constexpr DWORD PAUSE_BETWEEN_CHORDS_MS = 100;
// Long enough for the program in front to have begun reading the clipboard.
constexpr DWORD PAUSE_BEFORE_RESTORE_MS = 500;
// A program reading a large paste keeps the clipboard open meanwhile (an edit
// control takes seconds over a mebibyte); giving up after the usual half
// second would leave the text where the user's contents belong.
constexpr auto RESTORE_BUSY_LIMIT = 10s;

std::unexpected<std::string> failure(std::string text) { return std::unexpected(std::move(text)); }

DWORD foreground_process_id() {
  const HWND front = GetForegroundWindow();
  if (!front) return 0;
  DWORD process = 0;
  GetWindowThreadProcessId(front, &process);
  return process;
}

INPUT key_input(std::uint32_t event) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = static_cast<WORD>(event & 0xFFFF);
  if (event & keys::KEY_EVENT_RELEASE) input.ki.dwFlags |= KEYEVENTF_KEYUP;
  if (event & keys::KEY_EVENT_EXTENDED) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  return input;
}

// The chords of a paste: Ctrl+V, then Enter when the tile asks for it.
std::expected<std::vector<std::vector<INPUT>>, std::string> paste_chords(const model::Item& tile) {
  std::vector<std::string_view> texts = {"Ctrl+V"};
  if (tile.text_send.enter_at_end) texts.push_back("Enter");
  std::vector<std::vector<INPUT>> chords;
  for (std::string_view text : texts) {
    auto chord = parse_key_chords(text);
    if (!chord) return failure(chord.error());
    chords.push_back(std::move(*chord));
  }
  return chords;
}

Result send_chords(std::vector<std::vector<INPUT>>& chords, const InputCalls& calls) {
  for (std::size_t i = 0; i < chords.size(); ++i) {
    if (i > 0) Sleep(PAUSE_BETWEEN_CHORDS_MS);
    if (auto sent = send_inputs(chords[i], calls); !sent) return sent;
  }
  return {};
}

}  // namespace

InputCalls real_input_calls() {
  InputCalls calls;
  calls.foreground_process = foreground_process_id;
  return calls;
}

std::expected<std::vector<INPUT>, std::string> parse_key_chords(std::string_view text) {
  const auto combo = keys::parse_combo(text);
  if (!combo) return failure(keys::key_error_text(combo.error()));
  std::vector<INPUT> records;
  for (std::uint32_t event : keys::send_events(*combo)) records.push_back(key_input(event));
  return records;
}

Result wait_not_foreground(const InputCalls& calls) {
  const DWORD own = GetCurrentProcessId();
  const auto deadline = std::chrono::steady_clock::now() + FOREGROUND_TIME_LIMIT;
  for (;;) {
    // No window in front is no proof that the launcher has gone.
    const DWORD front = calls.foreground_process();
    if (front != 0 && front != own) return {};
    if (std::chrono::steady_clock::now() >= deadline) return failure(STILL_IN_FRONT_TEXT);
    Sleep(FOREGROUND_POLL_MS);
  }
}

Result send_inputs(std::span<INPUT> records, const InputCalls& calls) {
  if (auto left = wait_not_foreground(calls); !left) return left;
  const UINT count = static_cast<UINT>(records.size());
  if (calls.send_input(count, records.data(), sizeof(INPUT)) != count)
    return failure(win::system_message(GetLastError()));
  return {};
}

Result send_keys(const model::Item& tile, const InputCalls& calls) {
  auto records = parse_key_chords(tile.target);
  if (!records) return failure(records.error());
  return send_inputs(*records, calls);
}

Result send_text(HWND main_window, const model::Item& tile, const InputCalls& calls) {
  auto chords = paste_chords(tile);
  if (!chords) return failure(chords.error());
  if (auto left = wait_not_foreground(calls); !left) return left;
  auto saved = clipboard::snapshot(main_window);
  if (!saved) return failure(saved.error());
  const auto sequence = clipboard::set_text(main_window, tile.target);
  if (!sequence) {
    // A clipboard already emptied for the text still gets the user's
    // contents back.
    if (sequence.error().sequence)
      clipboard::restore(main_window, std::move(*saved), *sequence.error().sequence);
    return failure(sequence.error().text);
  }
  const Result pasted = send_chords(*chords, calls);
  Sleep(PAUSE_BEFORE_RESTORE_MS);
  const Result restored =
      clipboard::restore(main_window, std::move(*saved), *sequence, RESTORE_BUSY_LIMIT);
  if (!pasted) return pasted;
  return restored;
}

void send_text_thread(std::shared_ptr<TextQueue> jobs, InputCalls calls) {
  while (auto job = jobs->receive()) {
    if (auto sent = send_text(job->hwnd, job->item, calls); !sent)
      post_error(job->hwnd, send_text_error_text(job->item, sent.error()));
  }
  jobs->close_receiving();
}

}  // namespace launch
