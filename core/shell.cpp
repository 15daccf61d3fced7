#include "core/shell.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/text.h"

namespace shell {

namespace {

struct Entry {
  std::string_view key;
  std::string_view display_name;
};

struct FolderEntry {
  std::string_view key;
  std::string_view display_name;
  std::string_view path;  // the shell's parsing name
};

constexpr std::array<FolderEntry, SPECIAL_FOLDER_COUNT> SPECIAL_FOLDERS = {{
    {"desktop", "デスクトップ", "shell:Desktop"},
    {"pc", "PC", "shell:MyComputerFolder"},
    {"network", "ネットワーク", "shell:NetworkPlacesFolder"},
    {"control_panel", "すべてのコントロール パネル項目", CONTROL_PANEL_PATH},
    {"recycle_bin", "ごみ箱", "shell:RecycleBinFolder"},
    {"documents", "ドキュメント", "shell:Personal"},
    {"pictures", "ピクチャ", "shell:My Pictures"},
    {"music", "ミュージック", "shell:My Music"},
    {"videos", "ビデオ", "shell:My Video"},
    {"favorites", "お気に入り", "shell:Favorites"},
    {"recent", "最近使った項目", "shell:Recent"},
    {"history", "履歴", "shell:History"},
    {"send_to", "送る", "shell:SendTo"},
    {"start_menu", "スタート メニュー", "shell:Start Menu"},
    {"programs", "プログラム", "shell:Programs"},
    {"startup", "スタートアップ", "shell:Startup"},
    {"profile", "ユーザー フォルダー", "shell:Profile"},
    {"common_start_menu", "スタート メニュー(全ユーザー)", "shell:Common Start Menu"},
    {"common_programs", "プログラム(全ユーザー)", "shell:Common Programs"},
    {"common_startup", "スタートアップ(全ユーザー)", "shell:Common Startup"},
    {"windows", "Windows", "shell:Windows"},
    {"system32", "System32", "shell:System"},
    {"program_files", "Program Files", "shell:ProgramFiles"},
    {"net_hood", "ネットワーク ショートカット", "shell:NetHood"},
}};

constexpr std::array<Entry, SYSTEM_ACTION_COUNT> SYSTEM_ACTIONS = {{
    {"shutdown", "シャットダウン"},
    {"restart", "再起動"},
    {"sign_out", "サインアウト"},
    {"sleep", "スリープ"},
    {"hibernate", "休止状態"},
    {"lock", "ロック"},
    {"screen_saver", "スクリーンセーバー起動"},
    {"monitor_off", "ディスプレイの電源を切る"},
    {"shutdown_menu", "Windows 終了メニュー"},
    {"task_manager", "タスク マネージャー"},
    {"device_manager", "デバイス マネージャー"},
    {"disk_management", "ディスクの管理"},
}};

template <class Row, std::size_t N>
constexpr std::uint8_t index_of_key(const std::array<Row, N>& table, std::string_view key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i].key == key) return static_cast<std::uint8_t>(i);
  }
  return 255;
}

// The control panel is also known by its short name, which is not any row's
// display name.
constexpr std::string_view CONTROL_PANEL_SHORT_NAME = "コントロールパネル";
constexpr SpecialFolder CONTROL_PANEL = index_of_key(SPECIAL_FOLDERS, "control_panel");
// The empty id list names the desktop.
constexpr SpecialFolder DESKTOP = index_of_key(SPECIAL_FOLDERS, "desktop");

template <class Row, std::size_t N>
constexpr Row entry_at(const std::array<Row, N>& table, std::uint8_t index) {
  return index < N ? table[index] : Row{};
}

// --- Item id lists -------------------------------------------------------

using ClsidBytes = std::array<std::uint8_t, 16>;

constexpr std::uint8_t hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  throw "not a hex digit";  // only ever evaluated at compile time
}

constexpr std::uint8_t hex_byte(std::string_view text, std::size_t pos) {
  return static_cast<std::uint8_t>(hex_digit(text[pos]) << 4 | hex_digit(text[pos + 1]));
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" to the bytes of a CLSID in memory:
// the first three fields are little-endian numbers, the last eight bytes are
// stored in the order written.
constexpr ClsidBytes clsid_from_text(std::string_view text) {
  if (text.size() != 38 || text[0] != '{' || text[37] != '}') throw "malformed CLSID";
  constexpr std::size_t big_endian_positions[16] = {
      7,  5,  3,  1,  // first field, reversed
      12, 10,         // second field, reversed
      17, 15,         // third field, reversed
      20, 22, 25, 27, 29, 31, 33, 35,
  };
  ClsidBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = hex_byte(text, big_endian_positions[i]);
  return bytes;
}

struct ClsidFolder {
  ClsidBytes clsid;
  SpecialFolder folder;
};

constexpr ClsidFolder clsid_folder(std::string_view clsid, std::string_view key) {
  const SpecialFolder folder = index_of_key(SPECIAL_FOLDERS, key);
  if (folder == NO_SPECIAL_FOLDER) throw "unknown special-folder key";
  return {clsid_from_text(clsid), folder};
}

constexpr std::array<ClsidFolder, 8> ROOT_FOLDER_CLSIDS = {{
    clsid_folder("{20D04FE0-3AEA-1069-A2D8-08002B30309D}", "pc"),
    clsid_folder("{645FF040-5081-101B-9F08-00AA002F954E}", "recycle_bin"),
    clsid_folder("{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}", "network"),
    clsid_folder("{208D2C60-3AEA-1069-A2D7-08002B30309D}", "network"),
    clsid_folder("{21EC2020-3AEA-1069-A2DD-08002B30309D}", "control_panel"),
    clsid_folder("{26EE0668-A00A-44D7-9371-BEB064C98683}", "control_panel"),
    clsid_folder("{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}", "control_panel"),
    clsid_folder("{450D8FBA-AD25-11D0-98A8-0800361B1103}", "documents"),
}};

// An id list holding one item and the two-byte terminator: the item's size
// (2 bytes, 20), its type (0x1F, a root folder), one byte we ignore, the
// CLSID (16 bytes), then the terminator.
constexpr std::size_t ROOT_ITEM_LIST_SIZE = 22;
constexpr std::uint8_t ROOT_ITEM_SIZE = 20;
constexpr std::uint8_t ROOT_FOLDER_ITEM_TYPE = 0x1F;
constexpr std::size_t CLSID_OFFSET = 4;

bool is_empty_id_list(std::span<const std::uint8_t> bytes) {
  return bytes.size() == 2 && bytes[0] == 0 && bytes[1] == 0;
}

bool is_single_root_item(std::span<const std::uint8_t> bytes) {
  return bytes.size() == ROOT_ITEM_LIST_SIZE && bytes[0] == ROOT_ITEM_SIZE && bytes[1] == 0 &&
         bytes[2] == ROOT_FOLDER_ITEM_TYPE && bytes[20] == 0 && bytes[21] == 0;
}

SpecialFolder folder_of_clsid(std::span<const std::uint8_t> clsid) {
  for (const ClsidFolder& row : ROOT_FOLDER_CLSIDS) {
    if (std::ranges::equal(row.clsid, clsid)) return row.folder;
  }
  return NO_SPECIAL_FOLDER;
}

}  // namespace

SpecialFolder special_folder_from_key(std::string_view key) {
  return index_of_key(SPECIAL_FOLDERS, key);
}

SpecialFolder special_folder_from_name(std::string_view typed) {
  const std::string key = text::name_key(typed);
  if (key.empty()) return NO_SPECIAL_FOLDER;
  if (key == text::name_key(CONTROL_PANEL_SHORT_NAME)) return CONTROL_PANEL;
  for (std::size_t i = 0; i < SPECIAL_FOLDERS.size(); ++i) {
    if (key == text::name_key(SPECIAL_FOLDERS[i].display_name))
      return static_cast<SpecialFolder>(i);
  }
  return NO_SPECIAL_FOLDER;
}

SpecialFolder special_folder_from_pidl(std::span<const std::uint8_t> id_list) {
  if (is_empty_id_list(id_list)) return DESKTOP;
  if (!is_single_root_item(id_list)) return NO_SPECIAL_FOLDER;
  return folder_of_clsid(id_list.subspan(CLSID_OFFSET, 16));
}

SystemAction system_action_from_key(std::string_view key) {
  return index_of_key(SYSTEM_ACTIONS, key);
}

SystemAction system_action_index(std::string_view key) { return system_action_from_key(key); }

std::string_view special_folder_key(SpecialFolder folder) {
  return entry_at(SPECIAL_FOLDERS, folder).key;
}

std::string_view special_folder_display_name(SpecialFolder folder) {
  return entry_at(SPECIAL_FOLDERS, folder).display_name;
}

std::string_view special_folder_path(SpecialFolder folder) {
  return entry_at(SPECIAL_FOLDERS, folder).path;
}

std::string_view system_action_key(SystemAction action) {
  return entry_at(SYSTEM_ACTIONS, action).key;
}

std::string_view system_action_display_name(SystemAction action) {
  return entry_at(SYSTEM_ACTIONS, action).display_name;
}

}  // namespace shell
