// The icon picker: the icons the tiles use, drawn by three workers while the
// dialog is already open, icons that look alike shown as one entry in the
// order of the tiles; the choice is the first source of the entry.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/icons.h"
#include "core/iconpick.h"

namespace iconpick {

inline constexpr UINT WM_APP_PICK_ICON = WM_APP + 50;

// Posted by a worker; the dialog owns it.
struct PickedIcon {
  std::uint64_t index = 0;  // into the candidates
  icons::Image image;
};

// The index of the chosen source; none when cancelled.
std::optional<std::size_t> open(HWND owner, std::span<const IconSource> candidates);

// One job per candidate, in their order: a copy of the source's tile.
std::vector<model::Item> make_jobs(std::span<const IconSource> candidates);

// The side of the list's icons: 32 pixels at 96 dpi of the primary monitor.
std::uint32_t icon_size_for_dpi(std::uint32_t dpi);

}  // namespace iconpick
