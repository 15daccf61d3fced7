#include "app/win/program_path.h"

namespace win {

std::expected<std::wstring, DWORD> program_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::unexpected(GetLastError());
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    // Cut short: the path is longer than the buffer.
    path.resize(path.size() * 2);
  }
}

}  // namespace win
