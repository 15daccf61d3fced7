// A program for the launch tests: it writes its command line, its working
// folder, the window state it was started with and the time its process was
// created (100 ns units since 1601) to the file named by
// VORLAPAN_RECORDER_OUT, then ends.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t out[MAX_PATH];
  if (!GetEnvironmentVariableW(L"VORLAPAN_RECORDER_OUT", out, MAX_PATH)) return 1;
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  STARTUPINFOW startup{};
  GetStartupInfoW(&startup);
  FILETIME created{}, exited{}, kernel{}, user{};
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const unsigned long long created_at =
      (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  const std::wstring text = std::wstring(GetCommandLineW()) + L"\n" + cwd + L"\n" +
                            std::to_wstring(startup.wShowWindow) + L"\n" +
                            std::to_wstring(created_at) + L"\n";
  const HANDLE file = CreateFileW(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written,
            nullptr);
  CloseHandle(file);
  return 0;
}
