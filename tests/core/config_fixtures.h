// Configuration texts shared by the reading, writing and round-trip tests.
#pragma once

#include <string>
#include <string_view>

namespace fixtures {

// Exactly what a first run writes.
inline constexpr std::string_view kFirstRun = R"({
  "version": 1,
  "settings": {
    "tile_dip": 64,
    "theme": "light",
    "view": "tile",
    "excluded": [],
    "autostart": true,
    "fonts": {
      "title": {
        "face": "Meiryo",
        "size_pt": 9.75,
        "bold": false,
        "italic": false
      },
      "tab_active": {
        "face": "Meiryo",
        "size_pt": 9.75,
        "bold": true,
        "italic": false
      },
      "tab": {
        "face": "Meiryo",
        "size_pt": 9.75,
        "bold": false,
        "italic": false
      },
      "name": {
        "face": "Meiryo",
        "size_pt": 9.0,
        "bold": false,
        "italic": false
      }
    },
    "custom_colors": [],
    "name_line": 1.2,
    "tile_border": 13684944,
    "hover_border": 16777215,
    "hover_light": 20,
    "border_px": 1,
    "hover_border_px": 2,
    "tile_gap": 6,
    "outer_margin": 12,
    "close_delay_ms": 500,
    "background": "none",
    "name_outline": 0,
    "open_key": "double_ctrl",
    "tile_look": {
      "show_name": true,
      "show_icon": true,
      "show_border": true,
      "show_bg": true,
      "text_band": null
    }
  },
  "library": {
    "cols": 6,
    "rows": 5,
    "tabs": [
      {
        "name": "タブ1",
        "items": [],
        "view": null
      }
    ],
    "last_tab": 0
  }
})";

// The five settings keys a file must have; everything after them defaults.
inline constexpr std::string_view kRequiredSettings =
    R"("tile_dip":64,"theme":"light","view":"tile","excluded":[],"autostart":true)";

// A tile with only the keys an item must have.
inline constexpr std::string_view kPlainItem =
    R"({"row":0,"col":0,"name":"a","kind":"app","target":"t","params":"","dir":"",)"
    R"("show":"normal","tip":"","folder_view":"files_and_folders")";

// A compact document with the given settings members and library members.
inline std::string doc(std::string_view settings, std::string_view library) {
  // The two arguments are bare member lists, without the braces around them, because the literals
  // here supply those. Empty arguments are allowed: doc("", "") gives
  // {"version":1,"settings":{},"library":{}}. Nothing is parsed or checked, so a caller can plant
  // a broken or incomplete fragment and have it reach the reader unchanged. The literals add no
  // line break, so unless an argument contains one, the result is a single line and an error
  // column can be worked out from string lengths. The views are turned into std::string first
  // because operator+ does not join a string and a string_view before C++26.
  return std::string(R"({"version":1,"settings":{)") + std::string(settings) + R"(},"library":{)" +
         std::string(library) + "}}";
}

// Builds a document that loads when extra_settings is empty or holds well-formed optional members.
// The five required settings come first and the extra ones follow, so "tile_gap":7 ends up
// directly after "autostart":true. Naming one of the five again does not replace it but puts the
// key in the object twice, which the reader refuses as a duplicate field. A test that needs
// another value for one of the five has to call doc with its own full list instead.
inline std::string doc_with_settings(std::string_view extra_settings) {
  // An owned copy, since a string_view cannot be appended to.
  std::string settings(kRequiredSettings);
  // The comma is added only when a member follows it. With an empty argument an unconditional
  // comma would leave "autostart":true,} and the document would fail with a trailing comma error
  // instead of loading.
  if (!extra_settings.empty()) settings += "," + std::string(extra_settings);
  // These are the four keys a library must have. The tab list is empty, so last_tab 0 points at no
  // tab, which the reader accepts because it does not compare the two.
  return doc(settings, R"("cols":6,"rows":5,"tabs":[],"last_tab":0)");
}

// One tab holding the given items (a comma-separated list of item objects).
inline std::string doc_with_items(std::string_view items) {
  // The items are placed between the brackets of the single tab's list, and the closing literal
  // then ends the list, the tab object and the tab array in that order before adding last_tab. An
  // item may be written as an object or in the array form, since the text is pasted in as it is,
  // and an empty argument gives a tab without items. The tab carries only its two required keys,
  // name and items, so view, background and app are left for the reader to fill in.
  return doc(kRequiredSettings, std::string(R"("cols":6,"rows":5,"tabs":[{"name":"T","items":[)") +
                                    std::string(items) + R"(]}],"last_tab":0)");
}

// One tile: the plain item with the given members added before its end.
inline std::string item_with(std::string_view members) {
  // kPlainItem stops before its closing brace, so it is not valid JSON by itself and must be
  // finished here. That open end is what lets further members be appended without cutting the text
  // apart first.
  std::string item(kPlainItem);
  // As in doc_with_settings, the comma depends on there being something to separate. A member that
  // repeats a key of the plain item, such as "name":"again", makes a duplicate key and not an
  // override.
  if (!members.empty()) item += "," + std::string(members);
  // The brace missing from kPlainItem is added on both paths, so item_with("") yields the complete
  // plain item.
  return item + "}";
}

// Joins the two helpers above: the members extend the plain item, and that item becomes the only
// one in the only tab. The tests can therefore reach it at tab 0, item 0. For example, "icon":null
// arrives as the last member of the object, directly after folder_view.
inline std::string doc_with_item(std::string_view members) {
  // The item must pass through item_with first, because doc_with_items adds no braces around what
  // it is given.
  return doc_with_items(item_with(members));
}

// A document using every kind of tile and every style field.
inline constexpr std::string_view kEverything = R"({
  "version": 1,
  "settings": {
    "tile_dip": 80,
    "theme": "night",
    "view": "tile",
    "excluded": [
      "game.exe",
      "Paint \"Pro\".exe"
    ],
    "autostart": false,
    "fonts": {
      "title": {
        "face": "Yu Gothic UI",
        "size_pt": 10.5,
        "bold": true,
        "italic": true
      },
      "tab_active": {
        "face": "Meiryo",
        "size_pt": 9.75,
        "bold": true,
        "italic": false
      },
      "tab": {
        "face": "Meiryo",
        "size_pt": 9.75,
        "bold": false,
        "italic": false
      },
      "name": {
        "face": "メイリオ",
        "size_pt": 8.25,
        "bold": false,
        "italic": true
      }
    },
    "custom_colors": [
      16777215,
      0,
      4294967295
    ],
    "name_line": 1.75,
    "tile_border": 1,
    "hover_border": 2,
    "hover_light": 255,
    "border_px": 5,
    "hover_border_px": 0,
    "tile_gap": 20,
    "outer_margin": 40,
    "close_delay_ms": 65535,
    "background": {
      "image": {
        "path": "C:\\Users\\me\\AppData\\Roaming\\Vorlapan\\pictures\\sky.jpg",
        "fit": "tile",
        "opacity": 35
      }
    },
    "name_outline": null,
    "open_key": {
      "combo": {
        "modifiers": 3,
        "vk": 75
      }
    },
    "tile_look": {
      "show_name": false,
      "show_icon": true,
      "show_border": false,
      "show_bg": true,
      "text_band": 40
    },
    "hide_from_capture": true
  },
  "library": {
    "cols": 65535,
    "rows": 0,
    "tabs": [
      {
        "name": "仕事",
        "items": [
          {
            "row": 0,
            "col": 0,
            "name": "メモ帳\nエディタ",
            "kind": "app",
            "target": "C:\\Windows\\notepad.exe",
            "params": "/A \"x y\"",
            "dir": "%USERPROFILE%",
            "show": "maximized",
            "tip": "tab\there",
            "icon": {
              "file": "C:\\Windows\\System32\\shell32.dll",
              "index": -21
            },
            "folder_view": "files_and_folders",
            "style": {
              "bg": 16711680,
              "fg": 0,
              "size_pt": 12.0,
              "valign": "top",
              "halign": "right",
              "show_name": true,
              "show_icon": false,
              "icon_pct": 62.5,
              "font": {
                "face": "Meiryo",
                "bold": true,
                "italic": false
              },
              "line": 0.8,
              "outline": {
                "color": 16777215
              },
              "show_border": false,
              "show_bg": true,
              "band": {
                "opacity": 60
              }
            },
            "run_as_admin": true,
            "keep_open": true
          },
          {
            "row": 65535,
            "col": 3,
            "name": "",
            "kind": "file",
            "target": "D:\\docs\\report.final.docx",
            "params": "",
            "dir": "",
            "show": "minimized",
            "tip": "",
            "icon": null,
            "folder_view": "folders_only",
            "style": {
              "bg": null,
              "fg": null,
              "size_pt": null,
              "valign": "middle",
              "halign": "left",
              "show_name": null,
              "show_icon": null,
              "icon_pct": null,
              "font": null,
              "line": null,
              "outline": "none",
              "show_border": null,
              "show_bg": null,
              "band": "none"
            }
          },
          {
            "row": 1,
            "col": 0,
            "name": "Docs",
            "kind": "folder",
            "target": "D:\\docs\\",
            "params": "",
            "dir": "",
            "show": "normal",
            "tip": "",
            "icon": null,
            "folder_view": "folders_only"
          },
          {
            "row": 1,
            "col": 1,
            "name": "Web",
            "kind": "url",
            "target": "https://example.com/a?b=c&d=e#f",
            "params": "",
            "dir": "",
            "show": "normal",
            "tip": "",
            "icon": {
              "file": "C:\\Users\\me\\AppData\\Roaming\\Vorlapan\\files\\example.ico",
              "index": 0
            },
            "folder_view": "files_and_folders"
          }
        ],
        "view": "list",
        "background": {
          "color": 255
        },
        "app": "C:\\Program Files\\Editor\\editor.exe"
      },
      {
        "name": "",
        "items": [
          {
            "row": 2,
            "col": 2,
            "name": "Keys",
            "kind": "keys",
            "target": "Ctrl+Alt+Delete",
            "params": "",
            "dir": "",
            "show": "normal",
            "tip": "",
            "icon": null,
            "folder_view": "files_and_folders"
          },
          {
            "row": 2,
            "col": 3,
            "name": "Text",
            "kind": "text",
            "target": "line one\r\nline \"two\" \\ \u0001 /",
            "params": "",
            "dir": "",
            "show": "normal",
            "tip": "",
            "icon": null,
            "folder_view": "files_and_folders",
            "text_send": {
              "enter_at_end": true
            }
          },
          {
            "row": 3,
            "col": 0,
            "name": "Lock",
            "kind": "system",
            "target": "lock",
            "params": "",
            "dir": "",
            "show": "normal",
            "tip": "",
            "icon": null,
            "folder_view": "files_and_folders",
            "style": {
              "bg": null,
              "fg": null,
              "size_pt": 1e+13,
              "valign": "bottom",
              "halign": "center",
              "show_name": null,
              "show_icon": null,
              "icon_pct": 0.000001,
              "font": {
                "face": "",
                "bold": false,
                "italic": false
              },
              "line": 2.5e-7,
              "outline": null,
              "show_border": null,
              "show_bg": null,
              "band": null
            }
          },
          {
            "row": 3,
            "col": 1,
            "name": "Recycle",
            "kind": "special_folder",
            "target": "recycle_bin",
            "params": "",
            "dir": "",
            "show": "normal",
            "tip": "",
            "icon": null,
            "folder_view": "files_and_folders"
          },
          {
            "row": 3,
            "col": 2,
            "name": "Somewhere",
            "kind": "shell_item",
            "target": "0600414200000000",
            "params": "",
            "dir": "",
            "show": "normal",
            "tip": "",
            "icon": null,
            "folder_view": "files_and_folders"
          }
        ],
        "view": "tile",
        "background": {
          "image": {
            "path": "p.png",
            "fit": "fill",
            "opacity": 100
          }
        }
      },
      {
        "name": "Empty",
        "items": [],
        "view": null,
        "background": "none"
      }
    ],
    "last_tab": 18446744073709551615
  }
})";

}  // namespace fixtures
