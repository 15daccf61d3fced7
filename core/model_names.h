// The JSON value names of the configuration's enumerations, in variant order.
#pragma once

#include "core/json_read.h"

namespace model::names {

using json::Shape;
using json::Variant;

inline constexpr Variant kTheme[] = {{"light"}, {"night"}};
inline constexpr Variant kView[] = {{"tile"}, {"list"}};
inline constexpr Variant kFit[] = {{"fill"}, {"stretch"}, {"tile"}};
inline constexpr Variant kShow[] = {{"normal"}, {"maximized"}, {"minimized"}};
inline constexpr Variant kFolderView[] = {{"files_and_folders"}, {"folders_only"}};
inline constexpr Variant kVAlign[] = {{"top"}, {"middle"}, {"bottom"}};
inline constexpr Variant kHAlign[] = {{"left"}, {"center"}, {"right"}};
inline constexpr Variant kItemKind[] = {
    {"app"},      {"file"},    {"folder"},         {"url"},           {"shell_item"},
    {"shutdown"}, {"restart"}, {"sign_out"},       {"control_panel"}, {"keys"},
    {"text"},     {"system"},  {"special_folder"},
};
inline constexpr Variant kOpenKey[] = {{"double_ctrl"}, {"combo", Shape::fields}, {"off"}};
inline constexpr Variant kBackground[] = {
    {"none"}, {"color", Shape::newtype}, {"image", Shape::fields}};
inline constexpr Variant kBand[] = {{"none"}, {"opacity", Shape::newtype}};
inline constexpr Variant kOutline[] = {{"none"}, {"color", Shape::newtype}};

}  // namespace model::names
