// Writing the configuration as config.json. Every record is an object whose
// members come in the order of its fields; optional keys are left out only
// where the format says so.
#include <cmath>
#include <limits>
#include <span>

#include "core/model_json.h"
#include "core/model_names.h"

namespace model {
namespace {

using json::Container;

template <class E>
std::string_view name_of(std::span<const json::Variant> names, E value) {
  return names[static_cast<std::size_t>(value)].name;
}

void write_value(json::Output& out, int depth, const FontSpec& v);
void write_value(json::Output& out, int depth, const FontSet& v);
void write_value(json::Output& out, int depth, const FaceSpec& v);
void write_value(json::Output& out, int depth, const OpenKeyCombo& v);
void write_value(json::Output& out, int depth, const OpenKey& v);
void write_value(json::Output& out, int depth, const BackgroundImage& v);
void write_value(json::Output& out, int depth, const Background& v);
void write_value(json::Output& out, int depth, const TileLook& v);
void write_value(json::Output& out, int depth, const Settings& v);
void write_value(json::Output& out, int depth, const IconRef& v);
void write_value(json::Output& out, int depth, const TextSend& v);
void write_value(json::Output& out, int depth, const Band& v);
void write_value(json::Output& out, int depth, const Outline& v);
void write_value(json::Output& out, int depth, const TileStyle& v);
void write_value(json::Output& out, int depth, const Item& v);
void write_value(json::Output& out, int depth, const Tab& v);
void write_value(json::Output& out, int depth, const Library& v);

void write_value(json::Output& out, int, bool v) { json::append_bool(out, v); }
void write_value(json::Output& out, int, std::uint8_t v) { json::append_uint(out, v); }
void write_value(json::Output& out, int, std::uint16_t v) { json::append_uint(out, v); }
void write_value(json::Output& out, int, std::uint32_t v) { json::append_uint(out, v); }
void write_value(json::Output& out, int, std::uint64_t v) { json::append_uint(out, v); }
void write_value(json::Output& out, int, std::int32_t v) { json::append_int(out, v); }
void write_value(json::Output& out, int, const std::string& v) { json::append_string(out, v); }
void write_value(json::Output& out, int, Theme v) {
  json::append_string(out, name_of(names::kTheme, v));
}
void write_value(json::Output& out, int, View v) {
  json::append_string(out, name_of(names::kView, v));
}
void write_value(json::Output& out, int, Fit v) {
  json::append_string(out, name_of(names::kFit, v));
}
void write_value(json::Output& out, int, Show v) {
  json::append_string(out, name_of(names::kShow, v));
}
void write_value(json::Output& out, int, VAlign v) {
  json::append_string(out, name_of(names::kVAlign, v));
}
void write_value(json::Output& out, int, HAlign v) {
  json::append_string(out, name_of(names::kHAlign, v));
}
void write_value(json::Output& out, int, ItemKind v) {
  json::append_string(out, name_of(names::kItemKind, v));
}
void write_value(json::Output& out, int, FolderView v) {
  json::append_string(out, name_of(names::kFolderView, v));
}

// A float that must not be null (the key refuses null on the next read):
// anything not finite is written as the nearest finite value.
void write_value(json::Output& out, int, float v) {
  if (std::isnan(v)) v = 0;
  if (std::isinf(v)) v = std::copysign(std::numeric_limits<float>::max(), v);
  json::append_float(out, v);
}

// An optional float reads null back as unset, so a value that is not finite
// is written as null.
void write_value(json::Output& out, int, const std::optional<float>& v) {
  if (v && std::isfinite(*v))
    json::append_float(out, *v);
  else
    json::append_null(out);
}

template <class T>
void write_value(json::Output& out, int depth, const std::optional<T>& v) {
  if (v)
    write_value(out, depth, *v);
  else
    json::append_null(out);
}

template <class T>
void write_value(json::Output& out, int depth, const std::vector<T>& v) {
  Container array = json::open_array(out, depth);
  for (const T& element : v) {
    json::element_prefix(array);
    write_value(out, array.depth, element);
  }
  json::close_array(array);
}

template <class T>
void ser_field(Container& object, std::string_view key, const T& value) {
  json::member_prefix(object, key);
  write_value(object.out, object.depth, value);
}

// An enumeration variant that carries a value: {"name": value}.
template <class T>
void write_one_member(json::Output& out, int depth, std::string_view name, const T& value) {
  Container object = json::open_object(out, depth);
  ser_field(object, name, value);
  json::close_object(object);
}

void write_value(json::Output& out, int depth, const FontSpec& v) {
  Container o = json::open_object(out, depth);
  ser_string_field(o, "face", v.face);
  ser_field(o, "size_pt", v.size_pt);
  ser_field(o, "bold", v.bold);
  ser_field(o, "italic", v.italic);
  json::close_object(o);
}

void write_value(json::Output& out, int depth, const FontSet& v) {
  Container o = json::open_object(out, depth);
  ser_field(o, "title", v.title);
  ser_field(o, "tab_active", v.tab_active);
  ser_field(o, "tab", v.tab);
  ser_field(o, "name", v.name);
  json::close_object(o);
}

void write_value(json::Output& out, int depth, const FaceSpec& v) {
  Container o = json::open_object(out, depth);
  ser_string_field(o, "face", v.face);
  ser_field(o, "bold", v.bold);
  ser_field(o, "italic", v.italic);
  json::close_object(o);
}

void write_value(json::Output& out, int depth, const OpenKeyCombo& v) {
  Container o = json::open_object(out, depth);
  ser_field(o, "modifiers", v.modifiers);
  ser_field(o, "vk", v.vk);
  json::close_object(o);
}

void write_value(json::Output& out, int depth, const OpenKey& v) {
  if (const auto* combo = std::get_if<OpenKeyCombo>(&v))
    write_one_member(out, depth, "combo", *combo);
  else
    json::append_string(out, names::kOpenKey[v.index()].name);
}

void write_value(json::Output& out, int depth, const BackgroundImage& v) {
  Container o = json::open_object(out, depth);
  ser_string_field(o, "path", v.path);
  ser_field(o, "fit", v.fit);
  ser_field(o, "opacity", v.opacity);
  json::close_object(o);
}

void write_value(json::Output& out, int depth, const Background& v) {
  if (const auto* color = std::get_if<BackgroundColor>(&v))
    write_one_member(out, depth, "color", color->color);
  else if (const auto* image = std::get_if<BackgroundImage>(&v))
    write_one_member(out, depth, "image", *image);
  else
    json::append_string(out, "none");
}

void write_value(json::Output& out, int depth, const TileLook& v) {
  Container o = json::open_object(out, depth);
  ser_field(o, "show_name", v.show_name);
  ser_field(o, "show_icon", v.show_icon);
  ser_field(o, "show_border", v.show_border);
  ser_field(o, "show_bg", v.show_bg);
  ser_field(o, "text_band", v.text_band);
  json::close_object(o);
}

void write_value(json::Output& out, int depth, const Settings& v) {
  Container o = json::open_object(out, depth);
  ser_field(o, "tile_dip", v.tile_dip);
  ser_field(o, "theme", v.theme);
  ser_field(o, "view", v.view);
  ser_field(o, "excluded", v.excluded);
  ser_field(o, "autostart", v.autostart);
  ser_field(o, "fonts", v.fonts);
  ser_field(o, "custom_colors", v.custom_colors);
  ser_field(o, "name_line", v.name_line);
  ser_field(o, "tile_border", v.tile_border);
  ser_field(o, "hover_border", v.hover_border);
  ser_field(o, "hover_light", v.hover_light);
  ser_field(o, "border_px", v.border_px);
  ser_field(o, "hover_border_px", v.hover_border_px);
  ser_field(o, "tile_gap", v.tile_gap);
  ser_field(o, "outer_margin", v.outer_margin);
  ser_field(o, "close_delay_ms", v.close_delay_ms);
  ser_field(o, "background", v.background);
  ser_field(o, "name_outline", v.name_outline);
  ser_field(o, "open_key", v.open_key);
  ser_field(o, "tile_look", v.tile_look);
  if (v.hide_from_capture) ser_field(o, "hide_from_capture", true);
  json::close_object(o);
}

void write_value(json::Output& out, int depth, const IconRef& v) {
  Container o = json::open_object(out, depth);
  ser_string_field(o, "file", v.file);
  ser_field(o, "index", v.index);
  json::close_object(o);
}

void write_value(json::Output& out, int depth, const TextSend& v) {
  Container o = json::open_object(out, depth);
  ser_field(o, "enter_at_end", v.enter_at_end);
  json::close_object(o);
}

void write_value(json::Output& out, int depth, const Band& v) {
  if (const auto* opacity = std::get_if<BandOpacity>(&v))
    write_one_member(out, depth, "opacity", opacity->percent);
  else
    json::append_string(out, "none");
}

void write_value(json::Output& out, int depth, const Outline& v) {
  if (const auto* color = std::get_if<OutlineColor>(&v))
    write_one_member(out, depth, "color", color->color);
  else
    json::append_string(out, "none");
}

void write_value(json::Output& out, int depth, const TileStyle& v) {
  Container o = json::open_object(out, depth);
  ser_field(o, "bg", v.bg);
  ser_field(o, "fg", v.fg);
  ser_field(o, "size_pt", v.size_pt);
  ser_field(o, "valign", v.valign);
  ser_field(o, "halign", v.halign);
  ser_field(o, "show_name", v.show_name);
  ser_field(o, "show_icon", v.show_icon);
  ser_field(o, "icon_pct", v.icon_pct);
  ser_field(o, "font", v.font);
  ser_field(o, "line", v.line);
  ser_field(o, "outline", v.outline);
  ser_field(o, "show_border", v.show_border);
  ser_field(o, "show_bg", v.show_bg);
  ser_field(o, "band", v.band);
  json::close_object(o);
}

void write_value(json::Output& out, int depth, const Item& v) {
  Container o = json::open_object(out, depth);
  ser_field(o, "row", v.row);
  ser_field(o, "col", v.col);
  ser_string_field(o, "name", v.name);
  ser_field(o, "kind", v.kind);
  ser_string_field(o, "target", v.target);
  ser_string_field(o, "params", v.params);
  ser_string_field(o, "dir", v.dir);
  ser_field(o, "show", v.show);
  ser_string_field(o, "tip", v.tip);
  ser_field(o, "icon", v.icon);
  ser_field(o, "folder_view", v.folder_view);
  if (!style_is_empty(v.style)) ser_field(o, "style", v.style);
  if (v.text_send.enter_at_end) ser_field(o, "text_send", v.text_send);
  if (v.run_as_admin) ser_field(o, "run_as_admin", true);
  if (v.keep_open) ser_field(o, "keep_open", true);
  json::close_object(o);
}

void write_value(json::Output& out, int depth, const Tab& v) {
  Container o = json::open_object(out, depth);
  ser_string_field(o, "name", v.name);
  ser_field(o, "items", v.items);
  ser_field(o, "view", v.view);
  if (v.background) ser_field(o, "background", *v.background);
  if (v.app) ser_string_field(o, "app", *v.app);
  json::close_object(o);
}

void write_value(json::Output& out, int depth, const Library& v) {
  Container o = json::open_object(out, depth);
  ser_field(o, "cols", v.cols);
  ser_field(o, "rows", v.rows);
  ser_field(o, "tabs", v.tabs);
  ser_field(o, "last_tab", v.last_tab);
  json::close_object(o);
}

// Pretty JSON of a typical tile takes a few hundred bytes.
std::size_t estimated_size(const Config& config) {
  std::size_t items = 0;
  for (const Tab& tab : config.library.tabs) items += tab.items.size();
  return 4096 + items * 1024;
}

}  // namespace

void ser_string_field(Container& object, std::string_view key, std::string_view text) {
  json::member_prefix(object, key);
  json::append_string(object.out, text);
}

std::string config_to_json(const Config& config) {
  json::Output out(estimated_size(config));
  Container root = json::open_object(out, 0);
  ser_field(root, "version", config.version);
  ser_field(root, "settings", config.settings);
  ser_field(root, "library", config.library);
  json::close_object(root);
  return std::move(out).take();
}

}  // namespace model
