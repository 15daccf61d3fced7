#include "app/store.h"

#include <shlobj.h>

#include <new>
#include <optional>
#include <vector>

#include "app/win/error.h"
#include "app/win/handle.h"
#include "app/win/text.h"
#include "core/text.h"

namespace store {
namespace {

constexpr wchar_t CONFIG_FILE[] = L"config.json";
constexpr wchar_t TEMP_FILE[] = L"config.json.tmp";
constexpr wchar_t BACKUP_FILE[] = L"config.json.bak";

bool file_exists(const std::filesystem::path& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A folder (or a device) where config.json should be is not the user's
// configuration, and must never be what a save keeps as the backup.
bool is_folder_or_device(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0;
}

std::string last_os_error() { return win::os_error_text(GetLastError()); }

std::string out_of_memory_error() { return win::os_error_text(ERROR_NOT_ENOUGH_MEMORY); }

std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path) {
  win::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::unexpected(last_os_error());
  std::string bytes;
  // A file too large for memory fails here at once, not after filling it.
  if (LARGE_INTEGER size{}; GetFileSizeEx(file.get(), &size)) {
    if (static_cast<ULONGLONG>(size.QuadPart) > bytes.max_size())
      return std::unexpected(out_of_memory_error());
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  char buffer[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr))
      return std::unexpected(last_os_error());
    if (n == 0) return bytes;
    bytes.append(buffer, n);
  }
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const text::Decoded d = text::decode_at(bytes, i);
    if (d.ch == text::REPLACEMENT_CHARACTER && d.size == 1) return false;
    i += d.size;
  }
  return true;
}

std::wstring path_text(const std::filesystem::path& path) { return path.wstring(); }

// Writes every byte, again after a partial write.
std::expected<void, std::string> write_all(HANDLE file, std::string_view bytes,
                                           const SaveCalls& calls) {
  while (!bytes.empty()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!calls.write_file(file, bytes.data(), chunk, &n, nullptr))
      return std::unexpected(last_os_error());
    if (n == 0) return std::unexpected(std::string("failed to write whole buffer"));
    bytes.remove_prefix(n);
  }
  return {};
}

std::expected<void, std::string> write_temp_file(const std::filesystem::path& temp,
                                                 const model::Config& config,
                                                 const SaveCalls& calls) {
  win::UniqueHandle file(calls.create_file(temp.c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::unexpected(last_os_error());
  auto written = write_all(file.get(), model::config_to_json(config), calls);
  // The text must be on the disk before any rename makes it config.json.
  if (written && !calls.flush(file.get())) written = std::unexpected(last_os_error());
  file.reset();
  return written;
}

// A save writes and flushes the whole config.json.tmp before it renames
// anything, and a replace may be two renames (config.json to .bak, then .tmp
// to config.json). So with config.json gone, a .tmp that reads whole is the
// newest configuration, the one a kill between the renames left behind.
std::optional<model::Config> finish_interrupted_save(const std::filesystem::path& config,
                                                     const std::filesystem::path& temp) {
  if (file_exists(config)) return std::nullopt;
  auto pending = read_config_file(temp);
  if (!pending) return std::nullopt;
  // When the rename fails the configuration is still the one to run with;
  // the next save writes config.json all the same.
  MoveFileExW(temp.c_str(), config.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  return std::move(*pending);
}

LoadOutcome load_files(const std::filesystem::path& data_dir) {
  const std::filesystem::path config = data_dir / CONFIG_FILE;
  const std::filesystem::path backup = data_dir / BACKUP_FILE;
  if (auto finished = finish_interrupted_save(config, data_dir / TEMP_FILE))
    return Loaded{std::move(*finished)};
  if (!file_exists(config) && !file_exists(backup)) return FirstRun{};
  auto main = read_config_file(config);
  if (main) return Loaded{std::move(*main)};
  auto recovered = read_config_file(backup);
  if (recovered) return Restored{std::move(*recovered)};
  return Failed{"設定ファイルを読み込めません。\n" + win::to_utf8(path_text(config)) + ": " +
                main.error() + "\n" + win::to_utf8(path_text(backup)) + ": " + recovered.error()};
}

}  // namespace

std::filesystem::path config_dir() {
  win::CoTaskString roaming;
  std::filesystem::path base;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, roaming.put())) &&
      roaming.get()) {
    const std::wstring_view text(roaming.get());
    // A path that is not valid UTF-16 is taken as empty.
    if (win::to_utf16(win::to_utf8(text)) == text) base = text;
  }
  const std::filesystem::path dir = base / L"Vorlapan";
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

std::expected<model::Config, std::string> read_config_file(const std::filesystem::path& path) {
  try {
    const auto bytes = read_whole_file(path);
    if (!bytes) return std::unexpected(bytes.error());
    if (!is_valid_utf8(*bytes))
      return std::unexpected(std::string("stream did not contain valid UTF-8"));
    return model::config_from_json(*bytes);
  } catch (const std::bad_alloc&) {
    return std::unexpected(out_of_memory_error());
  }
}

LoadOutcome load(const std::filesystem::path& data_dir) {
  try {
    return load_files(data_dir);
  } catch (const std::bad_alloc&) {
    return Failed{"設定ファイルを読み込めません。\n" + out_of_memory_error()};
  }
}

std::expected<void, std::string> save(const std::filesystem::path& data_dir,
                                      const model::Config& config, const SaveCalls& calls) {
  const std::filesystem::path target = data_dir / CONFIG_FILE;
  const std::filesystem::path temp = data_dir / TEMP_FILE;
  const std::filesystem::path backup = data_dir / BACKUP_FILE;
  if (auto written = write_temp_file(temp, config, calls); !written) return written;
  if (is_folder_or_device(target))
    return std::unexpected(win::to_utf8(path_text(target)) +
                           ": ファイルではないため置き換えられません。");
  const BOOL moved =
      file_exists(target)
          ? calls.replace_file(target.c_str(), temp.c_str(), backup.c_str(), 0, nullptr, nullptr)
          : calls.move_file(temp.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!moved)
    return std::unexpected(win::to_utf8(path_text(target)) + ": " +
                           win::hresult_error_text(GetLastError()));
  return {};
}

}  // namespace store
