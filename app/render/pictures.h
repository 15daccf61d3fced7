// The data folder's "pictures" folder: background pictures imported by the
// user and the nine built into the program.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"
#include "core/picture_files.h"

namespace pictures {

// One picture built into the program: its file name in the folder (UTF-8),
// the placement offered for it, and its JPEG bytes.
struct BuiltinPicture {
  std::string_view name;
  model::Fit fit = model::Fit::fill;
  std::span<const std::uint8_t> bytes;  // empty when the module lacks the resource
};

inline constexpr std::size_t BUILTIN_COUNT = 9;
// The RCDATA ids of the built-in pictures in table order (resources/vorlapan.rc).
inline constexpr WORD BUILTIN_RESOURCE_FIRST = 300;

// The nine rows in table order, their bytes taken from the RCDATA resources
// of the module (the program's own when null); the bytes live as long as the
// module is loaded.
std::array<BuiltinPicture, BUILTIN_COUNT> builtin_pictures(HMODULE module = nullptr);
// The built-in row whose name is the path's file name (ASCII case ignored),
// whatever folder the path names.
std::optional<BuiltinPicture> builtin_by_name(std::string_view path);
// Stores every built-in picture into the folder unless its bytes are there
// already; errors are ignored.
void install_builtins(const std::filesystem::path& folder, HMODULE module = nullptr);

// One entry of a listing: the sort key (the lower-cased name) and the path.
struct PictureFile {
  std::string key;
  std::string path;
};
// The filter and key of one directory entry: plain files with a picture
// extension; folders and symbolic links are none.
std::optional<PictureFile> entry_of(const std::filesystem::path& folder,
                                    const WIN32_FIND_DATAW& entry);
// The picture files directly in the folder, by lower-cased name, then path;
// empty when the folder cannot be read.
std::vector<std::filesystem::path> list(const std::filesystem::path& folder);

// Stores the bytes in the folder (created with its parents) under the name,
// made free when taken, unless a picture file there already holds exactly
// these bytes, whose path is then given; the file-system error otherwise.
std::expected<std::filesystem::path, std::string> store(const std::filesystem::path& folder,
                                                        std::wstring_view name,
                                                        std::span<const std::uint8_t> bytes);

// A picture already in the folder gives its own path back; otherwise its
// bytes are stored in the folder under its file name (a file with equal
// content is reused, a taken name gets a free variant) and the stored path is
// given; none when the file cannot be read or stored, or is longer than the
// byte limit, which is found before any of it is read. The picture is copied
// and compared a piece at a time, never held in memory whole.
std::optional<std::filesystem::path> import(const std::filesystem::path& picture,
                                            const std::filesystem::path& folder,
                                            std::uint64_t byte_limit = MAX_FILE_BYTES);

// Moves the file to the Recycle Bin without any dialog of the shell, but
// where the bin cannot take it: the shell then asks before it deletes the
// file for good. True only when the shell did it and the file is gone.
bool delete_to_recycle_bin(const std::filesystem::path& path);

}  // namespace pictures
