// How soon the imported-pictures dialog lists a folder of 2,000 pictures
// beside the nine built in: from opening the dialog to its list holding every
// picture, and to every thumbnail being in. The dialog runs in this process,
// which carries the program's built-in pictures, as the program's background
// dialog opens it.
//
// Runs inside a Wine session (scripts/with-wine.sh).
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/dialogs/dialog_ids.h"
#include "app/dialogs/picturepick.h"
#include "app/render/pictures.h"
#include "bench/e2e/figures.h"

namespace {

namespace fs = std::filesystem;
using figures::Clock;
using namespace std::chrono_literals;

constexpr int PICTURES = 2000;
constexpr int ROUNDS = 5;

// A one-pixel 24-bit BMP of a colour of its own.
std::string one_pixel_bmp(std::uint32_t colour) {
  std::string bytes(58, '\0');
  auto put = [&](std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, 58, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 1, 4);
  put(22, 1, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(54, colour, 3);
  return bytes;
}

bool fill_folder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  for (int i = 0; i < PICTURES; ++i) {
    const std::string name = "picture_" + std::to_string(10000 + i) + ".bmp";
    std::ofstream(folder / name, std::ios::binary) << one_pixel_bmp(static_cast<std::uint32_t>(i));
  }
  // As after the dialog's first opening: the built-in pictures are there.
  pictures::install_builtins(folder);
  return pictures::list(folder).size() == PICTURES + pictures::BUILTIN_COUNT;
}

struct Times {
  double listed_ms = 0;
  double thumbnails_ms = 0;
};

// Opens the dialog on this thread while another waits for the full list and
// every thumbnail, then closes the dialog.
std::optional<Times> time_listing(const fs::path& folder) {
  constexpr LRESULT ALL = PICTURES + static_cast<LRESULT>(pictures::BUILTIN_COUNT);
  std::optional<Clock::time_point> listed;
  std::optional<Clock::time_point> thumbnails;
  std::thread watcher([&] {
    HWND dialog = nullptr;
    const auto found = figures::spin_until(
        [&] { return (dialog = FindWindowW(L"#32770", L"取り込んだ画像")) != nullptr; }, 10s);
    if (!found) return;
    // Found while it is made, the dialog may not have its list yet.
    HWND list = nullptr;
    // Asked a few times a millisecond: messages sent to the dialog's thread
    // come before those posted to it, so asking without a pause would hold
    // back the very listing that is awaited.
    const auto deadline = Clock::now() + 120s;
    while (Clock::now() < deadline && !thumbnails) {
      if (!list) list = GetDlgItem(dialog, IDC_PICTURES_LIST);
      if (list && !listed && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == ALL)
        listed = Clock::now();
      // The image list is this process's own: its count is read directly.
      const auto images =
          list ? reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0))
               : nullptr;
      if (listed && images && ImageList_GetImageCount(images) == ALL) thumbnails = Clock::now();
      Sleep(1);
    }
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  const auto opened = Clock::now();
  picturepick::open(nullptr, folder, {});
  watcher.join();
  if (!listed || !thumbnails) return std::nullopt;
  return Times{figures::elapsed_ms(opened, *listed), figures::elapsed_ms(opened, *thumbnails)};
}

int run() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  const fs::path folder = fs::temp_directory_path() / L"vorlapan-bench-pictures";
  if (!fill_folder(folder)) {
    std::printf("the picture folder could not be made\n");
    return 1;
  }
  std::vector<double> listed;
  std::vector<double> thumbnails;
  for (int round = 0; round < ROUNDS; ++round) {
    const auto times = time_listing(folder);
    if (!times) {
      std::printf("the dialog never listed the %d pictures with their thumbnails\n", PICTURES);
      return 1;
    }
    listed.push_back(times->listed_ms);
    thumbnails.push_back(times->thumbnails_ms);
  }
  figures::print_figure("2,009 pictures: dialog opened -> all listed", listed);
  figures::print_figure("2,009 pictures: dialog opened -> every thumbnail in", thumbnails);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}

}  // namespace

int main() { return run(); }
