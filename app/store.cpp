#include "app/store.h"

#include <shlobj.h>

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

std::string last_os_error() { return win::os_error_text(GetLastError()); }

std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path) {
  win::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::unexpected(last_os_error());
  std::string bytes;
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
  const auto bytes = read_whole_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  if (!is_valid_utf8(*bytes))
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  return model::config_from_json(*bytes);
}

LoadOutcome load(const std::filesystem::path& data_dir) {
  const std::filesystem::path config = data_dir / CONFIG_FILE;
  const std::filesystem::path backup = data_dir / BACKUP_FILE;
  if (!file_exists(config) && !file_exists(backup)) return FirstRun{};
  auto main = read_config_file(config);
  if (main) return Loaded{std::move(*main)};
  auto recovered = read_config_file(backup);
  if (recovered) return Restored{std::move(*recovered)};
  return Failed{"設定ファイルを読み込めません。\n" + win::to_utf8(path_text(config)) + ": " +
                main.error() + "\n" + win::to_utf8(path_text(backup)) + ": " + recovered.error()};
}

std::expected<void, std::string> save(const std::filesystem::path& data_dir,
                                      const model::Config& config, const SaveCalls& calls) {
  const std::filesystem::path target = data_dir / CONFIG_FILE;
  const std::filesystem::path temp = data_dir / TEMP_FILE;
  const std::filesystem::path backup = data_dir / BACKUP_FILE;
  if (auto written = write_temp_file(temp, config, calls); !written) return written;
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
