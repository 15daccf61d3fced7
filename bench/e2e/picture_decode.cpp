// What a large photo costs when it is made a tab's background: the decode
// the main window's picture loader does (its limit, 4096), of JPEG files
// written here by the imaging component's encoder. Each decode runs in a
// child process of its own, so that the peak working set and the peak of
// committed memory printed are those of that one decode.
//
// Runs inside a Wine session (scripts/with-wine.sh).
#include <windows.h>
#include <objbase.h>
#include <psapi.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/render/icons.h"
#include "app/win/handle.h"
#include "tests/e2e/photo_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Photo {
  UINT width;
  UINT height;
};
constexpr Photo PHOTOS[] = {{12000, 9000}, {8000, 8000}, {4000, 3000}};
// A photo's smooth gradients with some detail.
void photo_pixel(Photo photo, UINT x, UINT y, BYTE* bgr) {
  bgr[0] = static_cast<BYTE>(x * 255 / photo.width);
  bgr[1] = static_cast<BYTE>(y * 255 / photo.height);
  bgr[2] = static_cast<BYTE>(((x / 64) ^ (y / 64)) * 8);
}

// The child: one decode, then its figures on one line.
int decode_one(const wchar_t* path) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  const auto start = Clock::now();
  const auto image = icons::decode_image_file(path, 4096);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  if (image)
    std::printf("shown at %5u x %-5u", image->width, image->height);
  else
    std::printf("%-19s", "refused");
  std::printf(" %8.0f ms   peak working set %5zu MB, peak committed %5zu MB\n", ms,
              counters.PeakWorkingSetSize >> 20, counters.PeakPagefileUsage >> 20);
  CoUninitialize();
  return 0;
}

bool run_child(const fs::path& path) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --decode \"" + path.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return code == 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv && argc == 3 && std::wstring(argv[1]) == L"--decode") return decode_one(argv[2]);
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const fs::path folder = fs::path(temp) / L"vorlapan_picture_decode";
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  int failures = 0;
  for (const Photo& photo : PHOTOS) {
    const fs::path path =
        folder / (std::to_wstring(photo.width) + L"x" + std::to_wstring(photo.height) + L".jpg");
    if (!e2e::write_photo_jpeg(path, photo.width, photo.height, [photo](UINT x, UINT y, BYTE* bgr) {
          photo_pixel(photo, x, y, bgr);
        })) {
      std::printf("cannot write a %u x %u JPEG\n", photo.width, photo.height);
      ++failures;
      continue;
    }
    std::printf("background from a %5u x %-5u JPEG (%4ju KB): ", photo.width, photo.height,
                static_cast<std::uintmax_t>(fs::file_size(path, ignored) >> 10));
    std::fflush(stdout);
    if (!run_child(path)) ++failures;
    fs::remove(path, ignored);
  }
  fs::remove(folder, ignored);
  CoUninitialize();
  return failures == 0 ? 0 : 1;
}
