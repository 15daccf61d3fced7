// The configuration records: everything config.json holds, with the defaults
// of a first run, and the small operations on them that need no file or
// window.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace model {

// 0x00RRGGBB.
using Color = std::uint32_t;

enum class Theme : std::uint8_t { light, night };
enum class View : std::uint8_t { tile, list };
enum class Fit : std::uint8_t { fill, stretch, tile };
enum class Show : std::uint8_t { normal, maximized, minimized };
enum class FolderView : std::uint8_t { files_and_folders, folders_only };
enum class VAlign : std::uint8_t { top, middle, bottom };
enum class HAlign : std::uint8_t { left, center, right };

// The index travels as a number (icon keys), so the order is fixed. Kinds
// shutdown to control_panel are older forms that a load rewrites.
enum class ItemKind : std::uint8_t {
  app,
  file,
  folder,
  url,
  shell_item,
  shutdown,
  restart,
  sign_out,
  control_panel,
  keys,
  text,
  system,
  special_folder,
};

struct FontSpec {
  std::string face;
  float size_pt = 0;
  bool bold = false;
  bool italic = false;
  bool operator==(const FontSpec&) const = default;
};

// A tile's font without a size.
struct FaceSpec {
  std::string face;
  bool bold = false;
  bool italic = false;
  bool operator==(const FaceSpec&) const = default;
};

// Defaults are those of a first run.
struct FontSet {
  FontSpec title{"Meiryo", 9.75f, false, false};
  FontSpec tab_active{"Meiryo", 9.75f, true, false};
  FontSpec tab{"Meiryo", 9.75f, false, false};
  FontSpec name{"Meiryo", 9.0f, false, false};
  bool operator==(const FontSet&) const = default;
};

struct OpenKeyDoubleCtrl {
  bool operator==(const OpenKeyDoubleCtrl&) const = default;
};
// Registered as a hot-key: modifiers are MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4,
// MOD_WIN 8; vk is a virtual-key code.
struct OpenKeyCombo {
  std::uint32_t modifiers = 0;
  std::uint32_t vk = 0;
  bool operator==(const OpenKeyCombo&) const = default;
};
struct OpenKeyOff {
  bool operator==(const OpenKeyOff&) const = default;
};
using OpenKey = std::variant<OpenKeyDoubleCtrl, OpenKeyCombo, OpenKeyOff>;

struct BackgroundNone {
  bool operator==(const BackgroundNone&) const = default;
};
struct BackgroundColor {
  Color color = 0;
  bool operator==(const BackgroundColor&) const = default;
};
struct BackgroundImage {
  std::string path;
  Fit fit = Fit::fill;
  std::uint8_t opacity = 100;  // percent of the picture over the plain colour
  bool operator==(const BackgroundImage&) const = default;
};
using Background = std::variant<BackgroundNone, BackgroundColor, BackgroundImage>;

// "None" here means: not even the global band or outline.
struct BandNone {
  bool operator==(const BandNone&) const = default;
};
struct BandOpacity {
  std::uint8_t percent = 0;
  bool operator==(const BandOpacity&) const = default;
};
using Band = std::variant<BandNone, BandOpacity>;

struct OutlineNone {
  bool operator==(const OutlineNone&) const = default;
};
struct OutlineColor {
  Color color = 0;
  bool operator==(const OutlineColor&) const = default;
};
using Outline = std::variant<OutlineNone, OutlineColor>;

struct TileLook {
  bool show_name = true;
  bool show_icon = true;
  bool show_border = true;
  bool show_bg = true;
  std::optional<std::uint8_t> text_band;  // band opacity in percent
  bool operator==(const TileLook&) const = default;
};

// Fields in the order config.json writes them; defaults are a first run's.
struct Settings {
  std::uint16_t tile_dip = 64;
  Theme theme = Theme::light;
  View view = View::tile;
  std::vector<std::string> excluded;
  bool autostart = true;
  FontSet fonts;
  std::vector<Color> custom_colors;
  float name_line = 1.2f;
  Color tile_border = 0xD0D0D0;
  Color hover_border = 0xFFFFFF;
  std::uint8_t hover_light = 20;
  std::uint8_t border_px = 1;
  std::uint8_t hover_border_px = 2;
  std::uint8_t tile_gap = 6;
  std::uint8_t outer_margin = 12;
  std::uint16_t close_delay_ms = 500;
  Background background;
  std::optional<Color> name_outline = Color{0};
  OpenKey open_key;
  TileLook tile_look;
  bool hide_from_capture = false;
  bool operator==(const Settings&) const = default;
};

struct IconRef {
  std::string file;
  std::int32_t index = 0;
  bool operator==(const IconRef&) const = default;
};

struct TextSend {
  bool enter_at_end = false;
  bool operator==(const TextSend&) const = default;
};

// A tile's own style; an unset field follows the global setting.
struct TileStyle {
  std::optional<Color> bg;
  std::optional<Color> fg;
  std::optional<float> size_pt;
  VAlign valign = VAlign::bottom;
  HAlign halign = HAlign::center;
  std::optional<bool> show_name;
  std::optional<bool> show_icon;
  std::optional<float> icon_pct;
  std::optional<FaceSpec> font;
  std::optional<float> line;
  std::optional<Outline> outline;
  std::optional<bool> show_border;
  std::optional<bool> show_bg;
  std::optional<Band> band;
  bool operator==(const TileStyle&) const = default;
};

struct Item {
  std::uint16_t row = 0;
  std::uint16_t col = 0;
  std::string name;
  ItemKind kind = ItemKind::file;
  std::string target;
  std::string params;
  std::string dir;
  Show show = Show::normal;
  std::string tip;
  std::optional<IconRef> icon;
  FolderView folder_view = FolderView::files_and_folders;
  TileStyle style;
  TextSend text_send;
  bool run_as_admin = false;
  bool keep_open = false;
  bool operator==(const Item&) const = default;
};

struct Tab {
  std::string name;
  std::vector<Item> items;
  std::optional<View> view;
  std::optional<Background> background;  // unset: the global background
  std::optional<std::string> app;        // program whose window opens this tab
  bool operator==(const Tab&) const = default;
};

struct Library {
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;
  std::vector<Tab> tabs;
  std::uint64_t last_tab = 0;
  bool operator==(const Library&) const = default;
};

struct Config {
  std::uint32_t version = 1;
  Settings settings;
  Library library;
  bool operator==(const Config&) const = default;
};

// The merged look of one tile, as painting and the properties preview see it.
struct EffectiveLook {
  std::optional<float> band;  // opacity as a fraction; unset: no band
  bool show_name = true;
  bool show_icon = true;
  bool show_border = true;
  bool show_bg = true;
  bool operator==(const EffectiveLook&) const = default;
};

Settings default_settings();
FontSet default_font_set();
// Version 1, default settings, a 6 by 5 grid and one empty tab "タブ1".
Config first_run_config();

Item clone_item(const Item& item);
bool style_is_empty(const TileStyle& style);
EffectiveLook effective_look(const TileStyle& style, const TileLook& look);
// The secondary text shown for the tile at the keyboard position.
std::string detail_text(const Item& item);

// The whole config.json text: two-space layout, no final line break.
std::string config_to_json(const Config& config);
// Reads a configuration text and brings older forms up to date in memory.
// The error is the reader's message with " at line L column C"; running out
// of memory is such an error too ("out of memory"), never an exception.
std::expected<Config, std::string> config_from_json(std::string_view text);

// Rewrites the older kinds of one tile, and shell items that name a special
// folder, into their current forms.
void migrate_item(Item& item);

// The bytes of a shell item id list from its hex text, terminator included;
// nothing unless the item sizes chain exactly to the two-byte terminator.
std::optional<std::vector<std::uint8_t>> pidl_from_hex(std::string_view hex);

}  // namespace model
