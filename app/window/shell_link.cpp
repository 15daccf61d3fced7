#include "app/window/shell_link.h"

#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <utility>

#include "app/render/ico_make.h"
#include "app/win/util.h"
#include "app/win/handle.h"
#include "app/win/text.h"
#include "core/edit_names.h"
#include "core/foldermenu.h"

namespace util {
namespace {

constexpr DWORD BUFFER_UNITS = 32768;
constexpr DWORD DARWIN_ID = 0x1000;  // SLDF_HAS_DARWINID: an installer's, no plain path

// The three views of one loaded shortcut.
struct LoadedLink {
  win::ComPtr<IShellLinkW> link;
  win::ComPtr<IPersistFile> file;
  win::ComPtr<IShellLinkDataList> data;
};

std::optional<LoadedLink> load_link(std::string_view path) {
  LoadedLink loaded;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&loaded.link))) ||
      FAILED(loaded.link.As(&loaded.file)) ||
      FAILED(loaded.file->Load(win::to_utf16(path).c_str(), STGM_READ)) ||
      FAILED(loaded.link.As(&loaded.data)))
    return std::nullopt;
  DWORD flags = 0;
  if (FAILED(loaded.data->GetFlags(&flags)) || (flags & DARWIN_ID) != 0) return std::nullopt;
  return loaded;
}

void zero(std::vector<wchar_t>& buffer) { std::fill(buffer.begin(), buffer.end(), L'\0'); }

std::wstring_view up_to_zero(std::span<const wchar_t> buffer) {
  std::size_t n = 0;
  while (n < buffer.size() && buffer[n] != L'\0') ++n;
  return std::wstring_view(buffer.data(), n);
}

// Text that is not valid UTF-16 gives the empty text.
std::string strict_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      out.data(), size, nullptr, nullptr);
  return out;
}

// Reads one of the shortcut's strings with `read` into the zeroed buffer;
// empty when the call fails.
template <class Read>
std::string read_strict(std::vector<wchar_t>& buffer, Read read) {
  zero(buffer);
  if (FAILED(read(buffer.data(), static_cast<int>(BUFFER_UNITS)))) return {};
  return strict_utf8(up_to_zero(buffer));
}

bool is_plain_directory(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool file_system_says_directory(std::string_view path) {
  return is_plain_directory(GetFileAttributesW(win::to_utf16(path).c_str()));
}

struct StoredTarget {
  std::string path;
  DWORD attributes = 0;  // of the target when the shortcut was made; 0 when unknown
};

// The target's attributes as the shortcut file stores them in its header
// (the documented shell link format): read from the file itself, since the
// shell-link object answers by asking the target.
DWORD attributes_in_header(std::string_view link_path) {
  constexpr DWORD HEADER_SIZE = 0x4C;
  constexpr std::size_t ATTRIBUTES_AT = 0x18;
  const win::UniqueHandle file(CreateFileW(win::to_utf16(link_path).c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::uint8_t header[ATTRIBUTES_AT + 4] = {};
  DWORD read = 0;
  if (!file || !ReadFile(file.get(), header, sizeof header, &read, nullptr) ||
      read != sizeof header)
    return 0;
  DWORD size = 0;
  DWORD attributes = 0;
  std::memcpy(&size, header, 4);
  std::memcpy(&attributes, header + ATTRIBUTES_AT, 4);
  return size == HEADER_SIZE ? attributes : 0;
}

// The target on the network is taken as the shortcut stored it, without
// asking the server what it is.
std::optional<StoredTarget> stored_target(IShellLinkW& link, std::string_view link_path,
                                          std::vector<wchar_t>& buffer) {
  zero(buffer);
  if (FAILED(link.GetPath(buffer.data(), static_cast<int>(BUFFER_UNITS), nullptr, 0)))
    return std::nullopt;
  StoredTarget target{wide_to_expanded_string(buffer), 0};
  if (target.path.empty()) return std::nullopt;
  if (is_on_network(target.path)) {
    target.attributes = attributes_in_header(link_path);
    return target;
  }
  WIN32_FIND_DATAW found{};
  zero(buffer);
  if (SUCCEEDED(link.GetPath(buffer.data(), static_cast<int>(BUFFER_UNITS), &found, 0)))
    target.attributes = found.dwFileAttributes;
  return target;
}

// Whether a shortcut's target is a folder.
bool target_is_folder(const StoredTarget& target) {
  if (is_on_network(target.path)) return is_plain_directory(target.attributes);
  return file_system_says_directory(target.path);
}

struct IconLocation {
  std::string file;
  std::int32_t index = 0;
};

std::optional<IconLocation> icon_location(IShellLinkW& link, std::vector<wchar_t>& buffer) {
  zero(buffer);
  int index = 0;
  if (FAILED(link.GetIconLocation(buffer.data(), static_cast<int>(BUFFER_UNITS), &index)))
    return std::nullopt;
  IconLocation location{wide_to_expanded_string(buffer), index};
  if (location.file.empty()) return std::nullopt;
  return location;
}

// The icon copied into the folder under the tile's name, as the tile's own.
void copy_icon(model::Item& tile, const IconLocation& location,
               const std::filesystem::path& icon_folder) {
  if (is_on_network(location.file)) return;
  const auto ico = icons::path_icon_ico(location.file, location.index);
  if (!ico) return;
  const auto saved = save_icon_file(icon_folder, win::to_utf16(tile.name), *ico);
  if (saved) tile.icon = model::IconRef{win::to_utf8(saved->wstring()), 0};
}

std::optional<model::Item> item_from_link(std::string_view path,
                                          const std::filesystem::path& icon_folder) {
  const auto loaded = load_link(path);
  if (!loaded) return std::nullopt;
  IShellLinkW& link = *loaded->link.Get();
  std::vector<wchar_t> buffer = wide_path_buffer();
  const auto target = stored_target(link, path, buffer);
  if (!target) return std::nullopt;
  edit::ShortcutFields fields;
  fields.target = target->path;
  fields.arguments =
      read_strict(buffer, [&](wchar_t* b, int n) { return link.GetArguments(b, n); });
  fields.work_dir = expand_env_vars(
      read_strict(buffer, [&](wchar_t* b, int n) { return link.GetWorkingDirectory(b, n); }));
  fields.description =
      read_strict(buffer, [&](wchar_t* b, int n) { return link.GetDescription(b, n); });
  int show = SW_SHOWNORMAL;
  if (FAILED(link.GetShowCmd(&show))) show = SW_SHOWNORMAL;
  fields.show_cmd = show;
  const auto icon = icon_location(link, buffer);
  model::Item tile = edit::item_from_link(path, fields, target_is_folder(*target));
  if (icon) copy_icon(tile, *icon, icon_folder);
  return tile;
}

}  // namespace

std::vector<wchar_t> wide_path_buffer() { return std::vector<wchar_t>(BUFFER_UNITS, L'\0'); }

std::string wide_to_string(std::span<const wchar_t> buffer) {
  return win::to_utf8(up_to_zero(buffer));
}

std::string expand_env_vars(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::vector<wchar_t> buffer = wide_path_buffer();
  const DWORD n =
      ExpandEnvironmentStringsW(win::to_utf16(text).c_str(), buffer.data(), BUFFER_UNITS);
  if (n == 0 || n > BUFFER_UNITS) return std::string(text);
  return wide_to_string(buffer);
}

std::string wide_to_expanded_string(std::span<const wchar_t> buffer) {
  return expand_env_vars(wide_to_string(buffer));
}

bool is_on_network(std::string_view path) {
  if (foldermenu::is_network_path(path)) return true;
  if (path.size() < 2 || path[1] != ':') return false;
  const wchar_t root[] = {static_cast<wchar_t>(static_cast<unsigned char>(path[0])), L':', L'\\',
                          L'\0'};
  return GetDriveTypeW(root) == DRIVE_REMOTE;
}

model::Item item_from_path(std::string_view path, bool is_folder,
                           const std::filesystem::path& icon_folder) {
  if (!is_folder && edit::is_lnk_path(path))
    if (auto tile = item_from_link(path, icon_folder)) return std::move(*tile);
  return edit::item_from_path(path, is_folder);
}

model::Item item_from_dropped_path(std::string_view path,
                                   const std::filesystem::path& files_folder) {
  // A link to a folder counts as a folder here: it opens as one.
  const DWORD attributes = GetFileAttributesW(win::to_utf16(path).c_str());
  const bool is_folder =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  return item_from_path(path, is_folder, files_folder);
}

std::optional<std::string> resolve_link_folder(std::string_view link_path) {
  const auto loaded = load_link(link_path);
  if (!loaded) return std::nullopt;
  std::vector<wchar_t> buffer = wide_path_buffer();
  const auto target = stored_target(*loaded->link.Get(), link_path, buffer);
  if (!target) return std::nullopt;
  if (target->attributes != 0) {
    if (target->attributes & FILE_ATTRIBUTE_DIRECTORY) return target->path;
    return std::nullopt;
  }
  if (is_on_network(target->path) || !file_system_says_directory(target->path))
    return std::nullopt;
  return target->path;
}

}  // namespace util
