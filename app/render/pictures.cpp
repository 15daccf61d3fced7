#include "app/render/pictures.h"

#include <shellapi.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "app/util.h"
#include "app/win/error.h"
#include "app/win/handle.h"
#include "app/win/text.h"
#include "core/backup.h"
#include "core/text.h"

namespace pictures {
namespace {

namespace fs = std::filesystem;

struct BuiltinRow {
  std::string_view name;
  model::Fit fit;
};

// Table order is the order of their resource ids and of installing.
constexpr std::array<BuiltinRow, BUILTIN_COUNT> BUILTIN_ROWS = {{
    {"コルク板.jpg", model::Fit::tile},
    {"畳.jpg", model::Fit::tile},
    {"アルミ板.jpg", model::Fit::tile},
    {"砂.jpg", model::Fit::tile},
    {"芝.jpg", model::Fit::tile},
    {"犬.jpg", model::Fit::tile},
    {"ひまわり畑.jpg", model::Fit::fill},
    {"氷の海.jpg", model::Fit::fill},
    {"ねこ.jpg", model::Fit::fill},
}};

std::span<const std::uint8_t> resource_bytes(HMODULE module, WORD id) {
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_RCDATA);
  if (!found) return {};
  const HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data || size == 0) return {};
  return {static_cast<const std::uint8_t*>(data), size};
}

class FindHandle {
 public:
  explicit FindHandle(HANDLE h) : h_(h) {}
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  ~FindHandle() {
    if (*this) FindClose(h_);
  }
  explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

std::wstring_view file_name_of(std::wstring_view path) {
  const std::size_t last = path.find_last_of(L"\\/");
  return last == std::wstring_view::npos ? path : path.substr(last + 1);
}

bool is_folder(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder and its missing parents; the system's error code, 0 on success.
DWORD make_folder(const fs::path& folder) {
  if (is_folder(folder) || CreateDirectoryW(folder.c_str(), nullptr)) return 0;
  DWORD error = GetLastError();
  const fs::path parent = folder.parent_path();
  if (error == ERROR_PATH_NOT_FOUND && !parent.empty() && parent != folder) {
    if (const DWORD parent_error = make_folder(parent)) return parent_error;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return 0;
    error = GetLastError();
  }
  return is_folder(folder) ? 0 : error;
}

std::optional<std::uint64_t> file_length(const fs::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::optional<std::vector<std::uint8_t>> read_whole(const fs::path& path) {
  win::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
      static_cast<std::uint64_t>(size.QuadPart) > SIZE_MAX)
    return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!ReadFile(file.get(), bytes.data() + done, chunk, &n, nullptr)) return std::nullopt;
    if (n == 0) break;  // shorter than it was a moment ago
    done += n;
  }
  bytes.resize(done);
  return bytes;
}

bool holds_bytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  const auto length = file_length(path);
  if (!length || *length != bytes.size()) return false;
  const auto content = read_whole(path);
  return content && std::ranges::equal(*content, bytes);
}

// Writes the bytes to the new file and closes it; a partly written file is
// removed again. The system's error code, 0 on success.
DWORD write_whole(util::NewFile& file, std::span<const std::uint8_t> bytes) {
  DWORD error = util::write_all(file.file.get(), bytes);
  if (!file.file.close() && error == 0) error = GetLastError();
  if (error) DeleteFileW(file.path.c_str());
  return error;
}

struct Listed {
  PictureFile file;
  fs::path path;
};

}  // namespace

std::array<BuiltinPicture, BUILTIN_COUNT> builtin_pictures(HMODULE module) {
  if (!module) module = GetModuleHandleW(nullptr);
  std::array<BuiltinPicture, BUILTIN_COUNT> pictures{};
  for (std::size_t i = 0; i < BUILTIN_COUNT; ++i) {
    const auto id = static_cast<WORD>(BUILTIN_RESOURCE_FIRST + i);
    pictures[i] =
        BuiltinPicture{BUILTIN_ROWS[i].name, BUILTIN_ROWS[i].fit,
                       module ? resource_bytes(module, id) : std::span<const std::uint8_t>{}};
  }
  return pictures;
}

std::optional<BuiltinPicture> builtin_by_name(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/");
  const std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
  for (const BuiltinPicture& picture : builtin_pictures()) {
    if (text::equals_ignoring_ascii_case(name, picture.name)) return picture;
  }
  return std::nullopt;
}

void install_builtins(const fs::path& folder, HMODULE module) {
  for (const BuiltinPicture& picture : builtin_pictures(module)) {
    if (picture.bytes.empty()) continue;
    (void)store(folder, win::to_utf16(picture.name), picture.bytes);
  }
}

std::optional<PictureFile> entry_of(const fs::path& folder, const WIN32_FIND_DATAW& entry) {
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      IsReparseTagNameSurrogate(entry.dwReserved0))
    return std::nullopt;
  std::string name = win::to_utf8(entry.cFileName);
  if (!backup::is_picture_file(name)) return std::nullopt;
  return PictureFile{text::to_lower(name), win::to_utf8((folder / entry.cFileName).wstring())};
}

std::vector<fs::path> list(const fs::path& folder) {
  std::vector<Listed> listed;
  WIN32_FIND_DATAW data{};
  const FindHandle find(FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0));
  if (!find) return {};
  do {
    if (auto file = entry_of(folder, data))
      listed.push_back(Listed{std::move(*file), folder / data.cFileName});
  } while (FindNextFileW(find.get(), &data));
  std::ranges::stable_sort(listed, [](const Listed& a, const Listed& b) {
    return std::tie(a.file.key, a.file.path) < std::tie(b.file.key, b.file.path);
  });
  std::vector<fs::path> paths;
  paths.reserve(listed.size());
  for (Listed& entry : listed) paths.push_back(std::move(entry.path));
  return paths;
}

std::expected<fs::path, std::string> store(const fs::path& folder, std::wstring_view name,
                                           std::span<const std::uint8_t> bytes) {
  if (const DWORD error = make_folder(folder)) return std::unexpected(win::os_error_text(error));
  for (const fs::path& existing : list(folder)) {
    if (holds_bytes(existing, bytes)) return existing;
  }
  auto created = util::create_unique_file(folder, name);
  if (!created) return std::unexpected(win::os_error_text(created.error()));
  if (const DWORD error = write_whole(*created, bytes))
    return std::unexpected(win::os_error_text(error));
  return std::move(created->path);
}

std::optional<fs::path> import(const fs::path& picture, const fs::path& folder) {
  if (backup::is_in_folder(win::to_utf8(picture.wstring()), win::to_utf8(folder.wstring())))
    return picture;
  const std::wstring path_text = picture.wstring();
  const std::wstring_view name = file_name_of(path_text);
  if (name.empty()) return std::nullopt;
  const auto bytes = read_whole(picture);
  if (!bytes) return std::nullopt;
  auto stored = store(folder, name, *bytes);
  if (!stored) return std::nullopt;
  return std::move(*stored);
}

bool delete_to_recycle_bin(const fs::path& path) {
  std::wstring from = path.wstring();
  from.push_back(L'\0');  // a list of one, ended by a second zero
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  // A file the Recycle Bin cannot take (too large, on a drive without one)
  // would otherwise be destroyed for good without a word: the shell asks
  // first.
  operation.fFlags =
      FOF_ALLOWUNDO | FOF_WANTNUKEWARNING | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  if (SHFileOperationW(&operation) != 0 || operation.fAnyOperationsAborted) return false;
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace pictures
