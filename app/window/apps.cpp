#include "app/window/apps.h"

#include "app/win/handle.h"
#include "app/win/text.h"
#include "core/apps.h"

namespace apps {

std::optional<std::string> exe_path_of_process(DWORD process_id) {
  win::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (!process) return std::nullopt;
  wchar_t path[1024];
  DWORD size = 1024;
  if (!QueryFullProcessImageNameW(process.get(), 0, path, &size)) return std::nullopt;
  return win::to_utf8(std::wstring_view(path, size));
}

std::optional<std::string> exe_name_of_process(DWORD process_id) {
  const auto path = exe_path_of_process(process_id);
  if (!path) return std::nullopt;
  return std::string(exe_file_name(*path));
}

}  // namespace apps
