// Reading config.json into the records. Each record lists its keys in field
// order with the reader of each value; which keys an object must have, and
// how many leading values its array form must have, come with the list.
#include "core/json_fields.h"
#include "core/model_json.h"
#include "core/model_names.h"

namespace model {
// Inline, so that the shared key readers find the readers of the model's
// types here by the types they read.
inline namespace {

using json::Field;
using json::read_field;
using json::Reader;
using json::RecordDef;

// A tile style as the file may hold it: the current keys plus five older
// flags that override them.
struct StyleFile {
  TileStyle style;
  bool hide_name = false;
  bool hide_icon = false;
  bool no_border = false;
  bool clear_bg = false;
  bool text_band = false;
};

bool read_value(Reader& r, Theme& v) { return json::read_unit_enum(r, names::kTheme, v); }
bool read_value(Reader& r, View& v) { return json::read_unit_enum(r, names::kView, v); }
bool read_value(Reader& r, Fit& v) { return json::read_unit_enum(r, names::kFit, v); }
bool read_value(Reader& r, Show& v) { return json::read_unit_enum(r, names::kShow, v); }
bool read_value(Reader& r, VAlign& v) { return json::read_unit_enum(r, names::kVAlign, v); }
bool read_value(Reader& r, HAlign& v) { return json::read_unit_enum(r, names::kHAlign, v); }
bool read_value(Reader& r, ItemKind& v) { return json::read_unit_enum(r, names::kItemKind, v); }
bool read_value(Reader& r, FolderView& v) { return json::read_unit_enum(r, names::kFolderView, v); }
bool read_value(Reader& r, FontSpec& v);
bool read_value(Reader& r, FontSet& v);
bool read_value(Reader& r, FaceSpec& v);
bool read_value(Reader& r, OpenKey& v);
bool read_value(Reader& r, Background& v);
bool read_value(Reader& r, TileLook& v);
bool read_value(Reader& r, Settings& v);
bool read_value(Reader& r, IconRef& v);
bool read_value(Reader& r, TextSend& v);
bool read_value(Reader& r, Band& v);
bool read_value(Reader& r, Outline& v);
bool read_value(Reader& r, Item& v);
bool read_value(Reader& r, Tab& v);
bool read_value(Reader& r, Library& v);
bool read_value(Reader& r, TileStyle& v) { return style_from_file(r, v); }

template <auto Member>
bool read_style_field(Reader& r, StyleFile& file) {
  return read_value(r, file.style.*Member);
}

// Bits 0 .. n-1 set.
constexpr std::uint32_t first_keys(int n) { return (std::uint32_t{1} << n) - 1; }

constexpr Field<FontSpec> kFontSpecFields[] = {
    {"face", read_field<&FontSpec::face>},
    {"size_pt", read_field<&FontSpec::size_pt>},
    {"bold", read_field<&FontSpec::bold>},
    {"italic", read_field<&FontSpec::italic>},
};
constexpr RecordDef<FontSpec> kFontSpec{"struct FontSpec", "struct FontSpec with 4 elements",
                                        kFontSpecFields, first_keys(4), 4};

constexpr Field<FontSet> kFontSetFields[] = {
    {"title", read_field<&FontSet::title>},
    {"tab_active", read_field<&FontSet::tab_active>},
    {"tab", read_field<&FontSet::tab>},
    {"name", read_field<&FontSet::name>},
};
constexpr RecordDef<FontSet> kFontSet{"struct FontSet", "struct FontSet with 4 elements",
                                      kFontSetFields, first_keys(4), 4};

constexpr Field<FaceSpec> kFaceSpecFields[] = {
    {"face", read_field<&FaceSpec::face>},
    {"bold", read_field<&FaceSpec::bold>},
    {"italic", read_field<&FaceSpec::italic>},
};
constexpr RecordDef<FaceSpec> kFaceSpec{"struct FaceSpec", "struct FaceSpec with 3 elements",
                                        kFaceSpecFields, first_keys(3), 3};

constexpr Field<OpenKeyCombo> kComboFields[] = {
    {"modifiers", read_field<&OpenKeyCombo::modifiers>},
    {"vk", read_field<&OpenKeyCombo::vk>},
};
constexpr RecordDef<OpenKeyCombo> kCombo{"struct variant OpenKey::Combo",
                                         "struct variant OpenKey::Combo with 2 elements",
                                         kComboFields, first_keys(2), 2};

constexpr Field<BackgroundImage> kImageFields[] = {
    {"path", read_field<&BackgroundImage::path>},
    {"fit", read_field<&BackgroundImage::fit>},
    {"opacity", read_field<&BackgroundImage::opacity>},
};
constexpr RecordDef<BackgroundImage> kImage{"struct variant Background::Image",
                                            "struct variant Background::Image with 3 elements",
                                            kImageFields, first_keys(2), 2};

constexpr Field<TileLook> kTileLookFields[] = {
    {"show_name", read_field<&TileLook::show_name>},
    {"show_icon", read_field<&TileLook::show_icon>},
    {"show_border", read_field<&TileLook::show_border>},
    {"show_bg", read_field<&TileLook::show_bg>},
    {"text_band", read_field<&TileLook::text_band>},
};
constexpr RecordDef<TileLook> kTileLook{"struct TileLook", "", kTileLookFields, 0, 0};

constexpr Field<Settings> kSettingsFields[] = {
    {"tile_dip", read_field<&Settings::tile_dip>},
    {"theme", read_field<&Settings::theme>},
    {"view", read_field<&Settings::view>},
    {"excluded", read_field<&Settings::excluded>},
    {"autostart", read_field<&Settings::autostart>},
    {"fonts", read_field<&Settings::fonts>},
    {"custom_colors", read_field<&Settings::custom_colors>},
    {"name_line", read_field<&Settings::name_line>},
    {"tile_border", read_field<&Settings::tile_border>},
    {"hover_border", read_field<&Settings::hover_border>},
    {"hover_light", read_field<&Settings::hover_light>},
    {"border_px", read_field<&Settings::border_px>},
    {"hover_border_px", read_field<&Settings::hover_border_px>},
    {"tile_gap", read_field<&Settings::tile_gap>},
    {"outer_margin", read_field<&Settings::outer_margin>},
    {"close_delay_ms", read_field<&Settings::close_delay_ms>},
    {"background", read_field<&Settings::background>},
    {"name_outline", read_field<&Settings::name_outline>},
    {"open_key", read_field<&Settings::open_key>},
    {"tile_look", read_field<&Settings::tile_look>},
    {"hide_from_capture", read_field<&Settings::hide_from_capture>},
};
constexpr RecordDef<Settings> kSettings{"struct Settings", "struct Settings with 21 elements",
                                        kSettingsFields, first_keys(5), 5};

constexpr Field<IconRef> kIconRefFields[] = {
    {"file", read_field<&IconRef::file>},
    {"index", read_field<&IconRef::index>},
};
constexpr RecordDef<IconRef> kIconRef{"struct IconRef", "struct IconRef with 2 elements",
                                      kIconRefFields, first_keys(2), 2};

constexpr Field<TextSend> kTextSendFields[] = {
    {"enter_at_end", read_field<&TextSend::enter_at_end>},
};
constexpr RecordDef<TextSend> kTextSend{"struct TextSend", "", kTextSendFields, 0, 0};

constexpr Field<Item> kItemFields[] = {
    {"row", read_field<&Item::row>},
    {"col", read_field<&Item::col>},
    {"name", read_field<&Item::name>},
    {"kind", read_field<&Item::kind>},
    {"target", read_field<&Item::target>},
    {"params", read_field<&Item::params>},
    {"dir", read_field<&Item::dir>},
    {"show", read_field<&Item::show>},
    {"tip", read_field<&Item::tip>},
    {"icon", read_field<&Item::icon>},
    {"folder_view", read_field<&Item::folder_view>},
    {"style", read_field<&Item::style>},
    {"text_send", read_field<&Item::text_send>},
    {"run_as_admin", read_field<&Item::run_as_admin>},
    {"keep_open", read_field<&Item::keep_open>},
};
// Every key up to folder_view but icon; the array form needs icon too.
constexpr std::uint32_t kItemRequired = first_keys(11) & ~(std::uint32_t{1} << 9);
constexpr RecordDef<Item> kItem{"struct Item", "struct Item with 15 elements", kItemFields,
                                kItemRequired, 11};

constexpr Field<Tab> kTabFields[] = {
    {"name", read_field<&Tab::name>}, {"items", read_field<&Tab::items>},
    {"view", read_field<&Tab::view>}, {"background", read_field<&Tab::background>},
    {"app", read_field<&Tab::app>},
};
constexpr RecordDef<Tab> kTab{"struct Tab", "struct Tab with 5 elements", kTabFields, first_keys(2),
                              2};

constexpr Field<Library> kLibraryFields[] = {
    {"cols", read_field<&Library::cols>},
    {"rows", read_field<&Library::rows>},
    {"tabs", read_field<&Library::tabs>},
    {"last_tab", read_field<&Library::last_tab>},
};
constexpr RecordDef<Library> kLibrary{"struct Library", "struct Library with 4 elements",
                                      kLibraryFields, first_keys(4), 4};

constexpr Field<Config> kConfigFields[] = {
    {"version", read_field<&Config::version>},
    {"settings", read_field<&Config::settings>},
    {"library", read_field<&Config::library>},
};
constexpr RecordDef<Config> kConfig{"struct Config", "struct Config with 3 elements", kConfigFields,
                                    first_keys(3), 3};

constexpr Field<StyleFile> kStyleFileFields[] = {
    {"bg", read_style_field<&TileStyle::bg>},
    {"fg", read_style_field<&TileStyle::fg>},
    {"size_pt", read_style_field<&TileStyle::size_pt>},
    {"valign", read_style_field<&TileStyle::valign>},
    {"halign", read_style_field<&TileStyle::halign>},
    {"show_name", read_style_field<&TileStyle::show_name>},
    {"show_icon", read_style_field<&TileStyle::show_icon>},
    {"icon_pct", read_style_field<&TileStyle::icon_pct>},
    {"font", read_style_field<&TileStyle::font>},
    {"line", read_style_field<&TileStyle::line>},
    {"outline", read_style_field<&TileStyle::outline>},
    {"show_border", read_style_field<&TileStyle::show_border>},
    {"show_bg", read_style_field<&TileStyle::show_bg>},
    {"band", read_style_field<&TileStyle::band>},
    {"hide_name", read_field<&StyleFile::hide_name>},
    {"hide_icon", read_field<&StyleFile::hide_icon>},
    {"no_border", read_field<&StyleFile::no_border>},
    {"clear_bg", read_field<&StyleFile::clear_bg>},
    {"text_band", read_field<&StyleFile::text_band>},
};
constexpr RecordDef<StyleFile> kStyleFile{"struct StyleFile", "", kStyleFileFields, 0, 0};

bool read_value(Reader& r, FontSpec& v) { return json::read_record(r, kFontSpec, v); }
bool read_value(Reader& r, FontSet& v) { return json::read_record(r, kFontSet, v); }
bool read_value(Reader& r, FaceSpec& v) { return json::read_record(r, kFaceSpec, v); }
bool read_value(Reader& r, TileLook& v) { return json::read_record(r, kTileLook, v); }
bool read_value(Reader& r, Settings& v) { return json::read_record(r, kSettings, v); }
bool read_value(Reader& r, IconRef& v) { return json::read_record(r, kIconRef, v); }
bool read_value(Reader& r, TextSend& v) { return json::read_record(r, kTextSend, v); }
bool read_value(Reader& r, Item& v) { return json::read_record(r, kItem, v); }
bool read_value(Reader& r, Tab& v) { return json::read_record(r, kTab, v); }
bool read_value(Reader& r, Library& v) { return json::read_record(r, kLibrary, v); }

bool read_value(Reader& r, OpenKey& v) {
  json::EnumTag tag;
  if (!json::begin_enum(r, names::kOpenKey, tag)) return false;
  switch (tag.index) {
    case 0:
      v = OpenKeyDoubleCtrl{};
      break;
    case 1: {
      OpenKeyCombo combo;
      if (!json::read_record(r, kCombo, combo)) return false;
      v = combo;
      break;
    }
    default:
      v = OpenKeyOff{};
  }
  return json::end_enum(r, tag);
}

bool read_value(Reader& r, Background& v) {
  json::EnumTag tag;
  if (!json::begin_enum(r, names::kBackground, tag)) return false;
  switch (tag.index) {
    case 0:
      v = BackgroundNone{};
      break;
    case 1: {
      BackgroundColor color;
      if (!read_value(r, color.color)) return false;
      v = color;
      break;
    }
    default: {
      BackgroundImage image;
      if (!json::read_record(r, kImage, image)) return false;
      v = std::move(image);
    }
  }
  return json::end_enum(r, tag);
}

bool read_value(Reader& r, Band& v) {
  json::EnumTag tag;
  if (!json::begin_enum(r, names::kBand, tag)) return false;
  if (tag.index == 0) {
    v = BandNone{};
  } else {
    BandOpacity opacity;
    if (!read_value(r, opacity.percent)) return false;
    v = opacity;
  }
  return json::end_enum(r, tag);
}

bool read_value(Reader& r, Outline& v) {
  json::EnumTag tag;
  if (!json::begin_enum(r, names::kOutline, tag)) return false;
  if (tag.index == 0) {
    v = OutlineNone{};
  } else {
    OutlineColor color;
    if (!read_value(r, color.color)) return false;
    v = color;
  }
  return json::end_enum(r, tag);
}

// The older flags win over the current keys.
TileStyle style_of(StyleFile&& f) {
  TileStyle s = std::move(f.style);
  if (f.hide_name) s.show_name = false;
  if (f.hide_icon) s.show_icon = false;
  if (f.no_border) s.show_border = false;
  if (f.clear_bg) s.show_bg = false;
  if (f.text_band) s.band = BandOpacity{60};
  return s;
}

}  // namespace

bool style_from_file(Reader& r, TileStyle& out) {
  StyleFile file;
  if (!json::read_record(r, kStyleFile, file)) return false;
  out = style_of(std::move(file));
  return true;
}

bool read_config(Reader& r, Config& out) { return json::read_record(r, kConfig, out); }

}  // namespace model
