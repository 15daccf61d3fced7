#pragma once

// The rules of the properties dialog's target field and of its OK that need
// no window: what leaving the field does with the typed text, when the kind
// may follow the target by itself, when OK has to know whether the path
// exists, the automatic name, and the tile OK makes of the fields with the
// warning it shows when they make none.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/keys.h"
#include "core/model.h"

namespace props {

// What the path probe found; `pending` while it has not answered.
enum class Probe : std::uint8_t { pending = 0, missing = 1, file = 2, folder = 3 };

// The target a tile was opened with, as far as the target field is
// concerned: a path kind's target, else nothing.
std::string_view stored_target(const model::Item& opened);

// Whether the dialog may change the kind by itself for the target text: never
// after the user picked one or for a fixed kind; for a tile opened with a
// path kind only when the text is not its stored target.
bool may_auto_select_kind(const model::Item& opened, bool kind_chosen, std::string_view text);

// What leaving the target field does, beyond writing back the cleaned text.
struct CommitSelectUrl {
  bool operator==(const CommitSelectUrl&) const = default;
};
struct CommitSelectFolder {
  std::uint8_t folder = 0;  // special-folder index
  bool operator==(const CommitSelectFolder&) const = default;
};
struct CommitProbe {
  std::string path;
  bool operator==(const CommitProbe&) const = default;
};
struct CommitKeep {
  bool operator==(const CommitKeep&) const = default;
};
using CommitAction = std::variant<CommitKeep, CommitSelectUrl, CommitSelectFolder, CommitProbe>;

struct TargetCommit {
  std::string cleaned;  // the text without blanks and quotes around it
  CommitAction action;
  bool operator==(const TargetCommit&) const = default;
};

// None when the field does not count: a fixed kind, or a selected kind that
// has no target field.
std::optional<TargetCommit> commit_target(const model::Item& opened, int selection,
                                          bool kind_chosen, std::string_view text);

// OK must wait for the probe's answer: a program, file or folder whose
// cleaned target is a plain path other than the stored one.
bool ok_needs_probe(const model::Item& opened, int selection, std::string_view cleaned);

// The kind-list position a probe answer switches to, or none.
std::optional<std::size_t> kind_after_probe(const model::Item& opened, int selection,
                                            bool kind_chosen, std::string_view cleaned,
                                            Probe answer);

// The Windows function and the special folder the lists stand for. A list
// with nothing selected keeps the opened tile's key, which names no entry:
// only the user's pick replaces it.
std::string system_key_at(const model::Item& opened, int selection);
std::string special_folder_key_at(const model::Item& opened, int selection);

// What the text field holds at most, in the field's UTF-16 units with CR LF
// line ends, whether typed, filled in or stored.
inline constexpr std::size_t TEXT_FIELD_LIMIT = 5000;
// The text (CR LF line ends) cut to what the field holds, neither a
// character nor a line end split.
std::string limit_text_field(std::string_view text);

// Everything the dialog's fields hold that a tile can be made of.
struct Fields {
  std::string name;    // as typed, CR LF line ends
  std::string target;  // the target field as typed
  std::string params;
  std::string dir;
  std::string tip;
  std::string text;  // the text tile's text, CR LF line ends
  std::vector<keys::Modifier> modifiers;
  std::string key_text;
  bool enter_at_end = false;
  bool run_as_admin = false;
  bool keep_open = false;
  int show = 0;
  int folder_view = 0;
  int function = 0;  // selection of the Windows-function list; -1 for none
  int folder = 0;    // selection of the special-folder list; -1 for none
};

// The name the tile gets by itself for what the fields hold under the kind.
std::string suggest_name(model::ItemKind kind, const Fields& fields);

// Where the caret goes after a refused OK.
enum class Focus : std::uint8_t { stay, key_text, text };
struct Refusal {
  std::string message;
  Focus focus = Focus::stay;
  bool operator==(const Refusal&) const = default;
};

// The opened tile with what the fields hold under the kind, or the warning
// when they make no tile. Fields the kind has no rows for keep the opened
// tile's values; the cell is never touched.
std::expected<model::Item, Refusal> collect_tile(const model::Item& opened, model::ItemKind kind,
                                                 const Fields& fields,
                                                 const std::optional<model::IconRef>& icon,
                                                 const model::TileStyle& style);

// The question OK asks about a path the probe did not find.
std::string not_found_question(std::string_view cleaned);

}  // namespace props
