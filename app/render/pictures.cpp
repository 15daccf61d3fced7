#include "app/render/pictures.h"

#include <shellapi.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "app/render/file_source.h"
#include "app/win/util.h"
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

// One picture file of a listing, with the length its directory entry gives.
struct Listed {
  PictureFile file;
  fs::path path;
  std::uint64_t length = 0;
};

std::uint64_t length_of(const WIN32_FIND_DATAW& entry) {
  return (std::uint64_t{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow;
}

// The picture files of the folder in the order of list.
std::vector<Listed> listing(const fs::path& folder) {
  std::vector<Listed> listed;
  WIN32_FIND_DATAW data{};
  const FindHandle find(FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0));
  if (!find) return {};
  do {
    if (auto file = entry_of(folder, data))
      listed.push_back(Listed{std::move(*file), folder / data.cFileName, length_of(data)});
  } while (FindNextFileW(find.get(), &data));
  std::ranges::stable_sort(listed, [](const Listed& a, const Listed& b) {
    return std::tie(a.file.key, a.file.path) < std::tie(b.file.key, b.file.path);
  });
  return listed;
}

// Whether the file holds exactly the content, compared a piece at a time,
// so that a large picture is never in memory twice.
bool holds(const fs::path& path, icons::ByteSource& content) {
  const auto length = file_length(path);
  if (!length || *length != content.size()) return false;
  icons::FileSource file(path);
  return file.is_open() && icons::same_bytes(file, content);
}

// The first file of the listing that holds the content; only those of its
// length are opened.
std::optional<fs::path> holding(const std::vector<Listed>& listed, icons::ByteSource& content) {
  for (const Listed& entry : listed)
    if (entry.length == content.size() && holds(entry.path, content)) return entry.path;
  return std::nullopt;
}

// Copies the content into the new file a piece at a time and closes it; a
// partly written file is removed again. The system's error code, 0 on
// success.
DWORD write_whole(util::NewFile& file, icons::ByteSource& content) {
  DWORD error = 0;
  std::vector<std::uint8_t> piece(icons::FileSource::WINDOW);
  for (std::uint64_t at = 0; at < content.size() && error == 0; at += piece.size()) {
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), content.size() - at));
    const std::span<std::uint8_t> part = std::span(piece).first(n);
    error = content.read(at, part) ? util::write_all(file.file.get(), part) : ERROR_READ_FAULT;
  }
  if (!file.file.close() && error == 0) error = GetLastError();
  if (error) DeleteFileW(file.path.c_str());
  return error;
}

// Writes the content as a new file of the folder under the name, made free.
std::expected<fs::path, std::string> write_new(const fs::path& folder, std::wstring_view name,
                                               icons::ByteSource& content) {
  auto created = util::create_unique_file(folder, name);
  if (!created) return std::unexpected(win::os_error_text(created.error()));
  if (const DWORD error = write_whole(*created, content))
    return std::unexpected(win::os_error_text(error));
  return std::move(created->path);
}

// Stores the content (see store) from wherever it is read.
std::expected<fs::path, std::string> store_content(const fs::path& folder, std::wstring_view name,
                                                   icons::ByteSource& content) {
  if (const DWORD error = make_folder(folder)) return std::unexpected(win::os_error_text(error));
  if (auto existing = holding(listing(folder), content)) return std::move(*existing);
  return write_new(folder, name, content);
}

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
  if (make_folder(folder)) return;
  // Stored one by one, each would list the folder and look at every file
  // again: with thousands of pictures there, that cost the imported-pictures
  // dialog seconds before it could list them. One listing serves all nine,
  // as nothing else writes pictures of the same content meanwhile.
  std::vector<Listed> present = listing(folder);
  for (const BuiltinPicture& picture : builtin_pictures(module)) {
    if (picture.bytes.empty()) continue;
    icons::MemorySource content(picture.bytes);
    if (holding(present, content)) continue;
    if (auto written = write_new(folder, win::to_utf16(picture.name), content))
      present.push_back(Listed{{}, std::move(*written), picture.bytes.size()});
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
  std::vector<Listed> listed = listing(folder);
  std::vector<fs::path> paths;
  paths.reserve(listed.size());
  for (Listed& entry : listed) paths.push_back(std::move(entry.path));
  return paths;
}

std::expected<fs::path, std::string> store(const fs::path& folder, std::wstring_view name,
                                           std::span<const std::uint8_t> bytes) {
  icons::MemorySource content(bytes);
  return store_content(folder, name, content);
}

std::optional<fs::path> import(const fs::path& picture, const fs::path& folder,
                               std::uint64_t byte_limit) {
  if (backup::is_in_folder(win::to_utf8(picture.wstring()), win::to_utf8(folder.wstring())))
    return picture;
  const std::wstring path_text = picture.wstring();
  const std::wstring_view name = file_name_of(path_text);
  if (name.empty()) return std::nullopt;
  icons::FileSource content(picture);
  if (!content.is_open() || content.size() > byte_limit) return std::nullopt;
  auto stored = store_content(folder, name, content);
  if (!stored) return std::nullopt;
  return std::move(*stored);
}

bool delete_to_recycle_bin(const fs::path& path) {
  // A file that is gone, or that another program holds open, cannot be moved
  // into the bin either; the shell would take that for a folder without a
  // bin and offer to destroy it.
  if (!win::UniqueHandle(CreateFileW(path.c_str(), DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)))
    return false;
  std::wstring from = path.wstring();
  from.push_back(L'\0');  // a list of one, ended by a second zero
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  // Where the folder has no Recycle Bin the shell would destroy the file for
  // good, silently, though the user agreed only to a move into the bin: it
  // must ask first.
  operation.fFlags =
      FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_WANTNUKEWARNING;
  if (SHFileOperationW(&operation) != 0 || operation.fAnyOperationsAborted) return false;
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace pictures
