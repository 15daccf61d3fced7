// The About box.
#pragma once

#include <windows.h>

#include <string_view>

namespace about {

// Off until the box is built: バージョン情報... is greyed.
inline constexpr bool BUILT = false;

// Modal, owned by the window, centred on the pointer; returns when closed.
void open(HWND owner, std::string_view version);

}  // namespace about
