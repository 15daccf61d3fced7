// The About box: the logo, name, version and provider, a link to the
// maker's web page and the licence list beside the program.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "vorlapan_about_settings.h"

namespace about {

inline constexpr bool BUILT = true;

inline constexpr UINT WM_APP_ABOUT_OPEN_FAILED = WM_APP + 1;

// The maker's page, on the host the build names; shown and opened as it is.
inline constexpr std::string_view WEB_PAGE = "https://" VORLAPAN_MAKER_WEB_HOST "/apps/vorlapan/";
inline constexpr wchar_t NOTICES_NAME[] = L"THIRD-PARTY-NOTICES.txt";

// Modal, owned by the window, centred on the pointer; returns when closed.
void open(HWND owner, std::string_view version);

// The licence list beside the program of the given path; none when the
// program's path is not known, so that no other folder's file is opened.
std::optional<std::wstring> notices_path_beside(const std::optional<std::wstring>& program);
// The same for the running program.
std::optional<std::wstring> notices_path();

}  // namespace about
