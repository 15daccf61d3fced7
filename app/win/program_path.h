// The full path of the running program's own executable.
#pragma once

#include <windows.h>

#include <expected>
#include <string>

namespace win {

// However long the path is; the system's error code when it cannot be had.
std::expected<std::wstring, DWORD> program_path();

}  // namespace win
