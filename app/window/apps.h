// Programs by their running processes. A program is known by the file name
// of its executable, so that one tab assignment covers every copy of it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace apps {

// The executable's file name (notepad.exe) of a running process, or none
// when the process cannot be opened or queried.
std::optional<std::string> exe_name_of_process(DWORD process_id);
// The full path of its executable, likewise.
std::optional<std::string> exe_path_of_process(DWORD process_id);

}  // namespace apps
