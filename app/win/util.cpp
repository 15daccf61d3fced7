#include "app/win/util.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "app/win/handle.h"
#include "app/win/text.h"
#include "core/layout.h"

namespace util {
namespace {

// A box centring is pending between installing the hook and the box's
// activation; hook procedures get no user data, so it lives per thread.
struct PendingCentring {
  bool armed = false;
  POINT center{};
  win::UniqueHook hook;
};
thread_local PendingCentring pending_centring;

// The windows whose box is up; boxes nest only on the thread that shows them.
thread_local std::vector<HWND> owners_showing_box;

std::optional<RECT> work_area_near(POINT point) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info))
    return std::nullopt;
  return info.rcWork;
}

// Top-left of a w by h box centred on the point and kept inside the area.
POINT placed_box(POINT center, int w, int h, const RECT& area) {
  const layout::Point p =
      layout::place_box(layout::Point{center.x, center.y}, layout::Size{w, h},
                        layout::Rect{area.left, area.top, area.right, area.bottom});
  return POINT{p.x, p.y};
}

void disarm_centring() {
  pending_centring.armed = false;
  pending_centring.hook.reset();
}

bool is_message_box_class(HWND window) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  return std::wstring_view(name) == L"#32770";
}

void center_box(HWND box, POINT center) {
  RECT rect;
  if (!GetWindowRect(box, &rect)) return;
  const auto area = work_area_near(center);
  if (!area) return;
  const POINT at = placed_box(center, rect.right - rect.left, rect.bottom - rect.top, *area);
  SetWindowPos(box, nullptr, at.x, at.y, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

bool something_at(const std::filesystem::path& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct BoxKey {
  UINT message;
  std::type_index type;
  bool operator==(const BoxKey&) const = default;
};

class BoxRegistry {
 public:
  void add(void* box, BoxKey key) {
    std::lock_guard lock(mutex_);
    boxes_.insert_or_assign(box, key);
  }
  bool claim(void* box, BoxKey key) {
    std::lock_guard lock(mutex_);
    const auto it = boxes_.find(box);
    if (it == boxes_.end() || !(it->second == key)) return false;
    boxes_.erase(it);
    return true;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<void*, BoxKey> boxes_;
};

// Shared by every thread of the process: workers register, windows claim.
// Never destroyed: the workers are never stopped, and they still post while
// the static destructors run after the message loop, until the process ends.
BoxRegistry& box_registry() {
  static BoxRegistry* const registry = new BoxRegistry;
  return *registry;
}

}  // namespace

BoxOpen::BoxOpen(HWND owner) : owner_(owner), held_(true) {
  if (!owner_) return;
  held_ = std::find(owners_showing_box.begin(), owners_showing_box.end(), owner_) ==
          owners_showing_box.end();
  if (held_) owners_showing_box.push_back(owner_);
}

BoxOpen::~BoxOpen() {
  if (!owner_ || !held_) return;
  const auto found = std::find(owners_showing_box.begin(), owners_showing_box.end(), owner_);
  if (found != owners_showing_box.end()) owners_showing_box.erase(found);
}

int message_box(HWND owner, std::string_view text, UINT flags) {
  const BoxOpen box(owner);
  if (!box) return 0;
  const std::wstring wide = win::to_utf16(text);
  RECT rect;
  if (owner && IsWindowVisible(owner) && GetWindowRect(owner, &rect)) {
    if (HHOOK hook = SetWindowsHookExW(WH_CBT, center_box_hook, nullptr, GetCurrentThreadId())) {
      pending_centring.hook.reset(hook);
      pending_centring.center = POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
      pending_centring.armed = true;
    }
  }
  const int result = MessageBoxW(owner, wide.c_str(), PRODUCT_NAME, flags);
  if (pending_centring.armed) disarm_centring();
  return result;
}

LRESULT CALLBACK center_box_hook(int code, WPARAM wparam, LPARAM lparam) {
  const HHOOK hook = pending_centring.hook.get();
  if (code == HCBT_ACTIVATE && pending_centring.armed) {
    const HWND box = reinterpret_cast<HWND>(wparam);
    if (is_message_box_class(box)) {
      center_box(box, pending_centring.center);
      const LRESULT result = CallNextHookEx(hook, code, wparam, lparam);
      disarm_centring();
      return result;
    }
  }
  return CallNextHookEx(hook, code, wparam, lparam);
}

void center_window_on_point(HWND window, int x, int y) {
  RECT rect;
  if (!GetWindowRect(window, &rect)) return;
  const POINT center{x, y};
  const auto area = work_area_near(center);
  if (!area) return;
  const POINT at = placed_box(center, rect.right - rect.left, rect.bottom - rect.top, *area);
  SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

namespace {

// The n-th name tried for a free file: the name itself, then the number
// before the last dot (a leading dot starts no extension).
std::wstring numbered_name(std::wstring_view name, unsigned long long n) {
  if (n < 2) return std::wstring(name);
  const std::size_t dot = name.rfind(L'.');
  const bool has_extension = dot != std::wstring_view::npos && dot > 0;
  std::wstring candidate(has_extension ? name.substr(0, dot) : name);
  candidate += L"_" + std::to_wstring(n);
  if (has_extension) candidate += name.substr(dot);
  return candidate;
}

// A folder, or a file that is being deleted, refuses access where a file
// would report that it exists.
bool name_taken(DWORD create_error, const std::filesystem::path& path) {
  return create_error == ERROR_FILE_EXISTS || create_error == ERROR_ALREADY_EXISTS ||
         (create_error == ERROR_ACCESS_DENIED && something_at(path));
}

}  // namespace

std::wstring unique_file_name(std::wstring_view name, const std::filesystem::path& folder) {
  for (unsigned long long n = 1;; ++n) {
    std::wstring candidate = numbered_name(name, n);
    if (!something_at(folder / candidate)) return candidate;
  }
}

std::wstring unique_restore_name(std::wstring_view name, const std::filesystem::path& folder) {
  return unique_file_name(name, folder);
}

std::expected<NewFile, DWORD> create_unique_file(const std::filesystem::path& folder,
                                                 std::wstring_view name) {
  for (unsigned long long n = 1;; ++n) {
    std::filesystem::path path = folder / numbered_name(name, n);
    win::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return NewFile{std::move(file), std::move(path)};
    const DWORD error = GetLastError();
    if (!name_taken(error, path)) return std::unexpected(error);
  }
}

DWORD write_all(HANDLE file, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    if (!WriteFile(file, bytes.data() + written, chunk, &n, nullptr) || n == 0) {
      const DWORD error = GetLastError();
      return error ? error : ERROR_WRITE_FAULT;
    }
    written += n;
  }
  return 0;
}

std::optional<std::filesystem::path> save_icon_file(const std::filesystem::path& folder,
                                                    std::wstring_view name,
                                                    std::span<const std::uint8_t> ico) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error && !std::filesystem::is_directory(folder)) return std::nullopt;
  auto created = create_unique_file(folder, std::wstring(name) + L".ico");
  if (!created) return std::nullopt;
  if (write_all(created->file.get(), ico) != 0 || !created->file.close()) {
    created->file.reset();
    DeleteFileW(created->path.c_str());  // the name was only reserved
    return std::nullopt;
  }
  return std::move(created->path);
}

std::string expand_env(std::string_view text) {
  const std::wstring wide = win::to_utf16(text);
  const DWORD size = ExpandEnvironmentStringsW(wide.c_str(), nullptr, 0);
  if (size == 0) return std::string(text);
  std::vector<wchar_t> buffer(size, L'\0');
  const DWORD r = ExpandEnvironmentStringsW(wide.c_str(), buffer.data(), size);
  if (r < 1 || r > size) return std::string(text);
  return win::to_utf8(std::wstring_view(buffer.data(), r - 1));
}

namespace detail {

void register_box(void* box, UINT message, const std::type_info& type) {
  box_registry().add(box, BoxKey{message, std::type_index(type)});
}

bool claim_box(void* box, UINT message, const std::type_info& type) {
  return box_registry().claim(box, BoxKey{message, std::type_index(type)});
}

}  // namespace detail

}  // namespace util
