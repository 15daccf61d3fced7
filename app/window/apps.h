// Programs by their running processes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace apps {

// The full path of a running process's program file, or none when the
// process cannot be opened or queried.
std::optional<std::string> exe_path_of_process(DWORD process_id);

}  // namespace apps
