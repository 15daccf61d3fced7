#include "core/model.h"

#include <new>

#include "core/edit_names.h"
#include "core/model_json.h"
#include "core/shell.h"
#include "core/text.h"

namespace model {

Settings default_settings() { return Settings{}; }

FontSet default_font_set() { return FontSet{}; }

Config first_run_config() {
  Config config;
  config.version = 1;
  config.settings = default_settings();
  config.library.cols = 6;
  config.library.rows = 5;
  config.library.last_tab = 0;
  config.library.tabs.push_back(Tab{"タブ1", {}, std::nullopt, std::nullopt, std::nullopt});
  return config;
}

// Records own all their texts and lists, so a copy shares nothing.
Item clone_item(const Item& item) { return item; }

bool style_is_empty(const TileStyle& style) { return style == TileStyle{}; }

namespace {

// Band opacities are drawn in steps of 20 %; 0 still draws the lowest.
float band_fraction(std::uint8_t percent) {
  if (percent <= 20) return 0.2f;
  if (percent <= 40) return 0.4f;
  if (percent <= 60) return 0.6f;
  if (percent <= 80) return 0.8f;
  return 1.0f;
}

std::optional<float> effective_band(const std::optional<Band>& style_band,
                                    const std::optional<std::uint8_t>& look_band) {
  if (style_band) {
    if (const auto* opacity = std::get_if<BandOpacity>(&*style_band))
      return band_fraction(opacity->percent);
    return std::nullopt;
  }
  if (look_band) return band_fraction(*look_band);
  return std::nullopt;
}

std::string first_nonempty_line(std::string_view text) {
  for (const std::string_view line : text::nonempty_lines(text)) return std::string(line);
  return {};
}

}  // namespace

EffectiveLook effective_look(const TileStyle& style, const TileLook& look) {
  EffectiveLook out;
  out.band = effective_band(style.band, look.text_band);
  out.show_name = style.show_name.value_or(look.show_name);
  out.show_icon = style.show_icon.value_or(look.show_icon);
  out.show_border = style.show_border.value_or(look.show_border);
  out.show_bg = style.show_bg.value_or(look.show_bg);
  return out;
}

std::string detail_text(const Item& item) {
  switch (item.kind) {
    case ItemKind::app:
    case ItemKind::file:
    case ItemKind::folder:
    case ItemKind::url:
    case ItemKind::keys:
      return item.target;
    case ItemKind::text:
      return first_nonempty_line(item.target);
    case ItemKind::system: {
      const shell::SystemAction action = shell::system_action_from_key(item.target);
      if (action != shell::NO_SYSTEM_ACTION)
        return std::string(shell::system_action_display_name(action));
      break;
    }
    case ItemKind::special_folder: {
      const shell::SpecialFolder folder = shell::special_folder_from_key(item.target);
      if (folder != shell::NO_SPECIAL_FOLDER)
        return std::string(shell::special_folder_display_name(folder));
      break;
    }
    default:
      break;
  }
  return edit::join_lines(item.name);
}

namespace {

void migrate(Config& config) {
  // The old global list view moves into the tabs that have no view of their own.
  if (config.settings.view == View::list) {
    for (Tab& tab : config.library.tabs)
      if (!tab.view) tab.view = View::list;
  }
  config.settings.view = View::tile;
  for (Tab& tab : config.library.tabs)
    for (Item& item : tab.items) migrate_item(item);
}

std::expected<Config, std::string> read_and_migrate(json::Reader& reader) {
  Config config;
  if (!read_config(reader, config)) return std::unexpected(reader.error_text());
  if (reader.peek_after_space() >= 0) {
    reader.fail_here("trailing characters");
    return std::unexpected(reader.error_text());
  }
  migrate(config);
  return config;
}

}  // namespace

std::expected<Config, std::string> config_from_json(std::string_view text) {
  json::Reader reader(text);
  try {
    return read_and_migrate(reader);
  } catch (const std::bad_alloc&) {
    // What was read so far is freed by now, which leaves room for the message.
    reader.fail_after("out of memory");
    return std::unexpected(reader.error_text());
  }
}

void migrate_item(Item& item) {
  switch (item.kind) {
    case ItemKind::shell_item: {
      const auto pidl = pidl_from_hex(item.target);
      if (!pidl) return;
      const shell::SpecialFolder folder = shell::special_folder_from_pidl(*pidl);
      if (folder == shell::NO_SPECIAL_FOLDER) return;
      item.kind = ItemKind::special_folder;
      item.target = std::string(shell::special_folder_key(folder));
      return;
    }
    case ItemKind::shutdown:
      item.kind = ItemKind::system;
      item.target = "shutdown";
      return;
    case ItemKind::restart:
      item.kind = ItemKind::system;
      item.target = "restart";
      return;
    case ItemKind::sign_out:
      item.kind = ItemKind::system;
      item.target = "sign_out";
      return;
    case ItemKind::control_panel:
      item.kind = ItemKind::special_folder;
      item.target = "control_panel";
      return;
    default:
      return;
  }
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each item starts with its size, which counts its own two size bytes; a
// size of 0 ends the list. The shell would read past the bytes otherwise.
bool sizes_chain_to_terminator(const std::vector<std::uint8_t>& bytes) {
  std::size_t at = 0;
  for (;;) {
    if (bytes.size() - at < 2) return false;
    const std::size_t size = bytes[at] | std::size_t{bytes[at + 1]} << 8;
    if (size == 0) return at + 2 == bytes.size();
    if (size < 2 || size > bytes.size() - at) return false;
    at += size;
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> pidl_from_hex(std::string_view hex) {
  if (hex.size() % 2 != 0 || hex.size() < 4) return std::nullopt;
  std::vector<std::uint8_t> bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int hi = hex_digit(hex[2 * i]);
    const int lo = hex_digit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  if (!sizes_chain_to_terminator(bytes)) return std::nullopt;
  return bytes;
}

}  // namespace model
