// The imported-pictures dialog: the picture folder's pictures as thumbnails,
// one chosen as a background, and those neither built in nor in use moved
// to the Recycle Bin. A list thread, three thumbnail workers and a delete
// thread do the slow parts and post their results back.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace picturepick {

inline constexpr UINT WM_APP_PICTURES_LISTED = WM_APP + 60;
inline constexpr UINT WM_APP_THUMBNAIL = WM_APP + 61;
inline constexpr UINT WM_APP_PICTURE_DELETED = WM_APP + 62;

// The chosen picture's full path; none on キャンセル.
std::optional<std::string> open(HWND owner, const std::filesystem::path& folder,
                                std::span<const std::string> in_use);

}  // namespace picturepick
