/*
 * Switches the sign-in start by writing or deleting one registry value of the current user, each
 * with a single call that needs no key handle. Switching it on again replaces the stored command,
 * so a program that has moved gets its new path. Both ways return either nothing or an error text.
 */
#include "app/dialogs/autostart.h"

#include <windows.h>

#include <string_view>

#include "app/win/error.h"
#include "app/win/program_path.h"
#include "app/win/text.h"
#include "core/options.h"

namespace autostart {
namespace {

std::expected<void, std::string> failed(LSTATUS status) {
  return std::unexpected(win::hresult_error_text(static_cast<DWORD>(status)));
}

std::expected<void, std::string> write_value() {
  const auto path = win::program_path();
  if (!path) return std::unexpected(win::hresult_error_text(path.error()));
  // An unpaired surrogate does not survive the way through UTF-8.
  const std::string text = win::to_utf8(*path);
  // Comparing the path after the round trip keeps a command with an altered path out of the
  // registry.
  if (win::to_utf16(text) != *path) return std::unexpected(std::string("exe のパスを扱えません"));
  const std::wstring data = win::to_utf16(options::quoted(text));
  // REG_SZ data counts in bytes and includes the terminating null: a command of 20 characters
  // gives 42.
  const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  const LSTATUS status =
      RegSetKeyValueW(HKEY_CURRENT_USER, RUN_KEY, VALUE_NAME, REG_SZ, data.c_str(), bytes);
  if (status != ERROR_SUCCESS) return failed(status);
  return {};
}

std::expected<void, std::string> delete_value() {
  const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, RUN_KEY, VALUE_NAME);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return failed(status);
  return {};
}

}  // namespace

std::expected<void, std::string> set(bool on) { return on ? write_value() : delete_value(); }

}  // namespace autostart
