// Start with Windows: the current user's Run value that starts the program
// at sign-in. The program never reads it back; the setting in config.json is
// what the settings dialog shows.
#pragma once

#include <expected>
#include <string>

namespace autostart {

inline constexpr wchar_t RUN_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t VALUE_NAME[] = L"Vorlapan";

// On writes the running program's path in double quotes; off deletes the
// value, and a value that is not there counts as deleted. The error is the
// system's message, or "exe のパスを扱えません".
std::expected<void, std::string> set(bool on);

}  // namespace autostart
