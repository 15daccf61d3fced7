// manifest.json, written and read by the rules of config.json, and the
// texts made from the local time.
#include "core/backup.h"
#include "core/json_fields.h"
#include "core/model_json.h"

namespace backup {
namespace {

using json::Container;
using json::Field;
using json::read_field;
using json::Reader;
using json::RecordDef;

// The keys go out in the order of kIconEntryFields. Numbers and flags are appended straight to
// `out` after member_prefix has written their key, so each append must directly follow its own
// prefix.
void write_icon_entry(const IconEntry& entry, json::Output& out, int depth) {
  Container o = json::open_object(out, depth);
  model::ser_string_field(o, "file", entry.file);
  json::member_prefix(o, "index");
  json::append_int(out, entry.index);
  model::ser_string_field(o, "entry", entry.entry);
  json::member_prefix(o, "copied");
  json::append_bool(out, entry.copied);
  json::close_object(o);
}

void write_picture_entry(const PictureEntry& entry, json::Output& out, int depth) {
  Container o = json::open_object(out, depth);
  model::ser_string_field(o, "path", entry.path);
  model::ser_string_field(o, "entry", entry.entry);
  json::close_object(o);
}

// Writes a whole array member: each element gets its separator from element_prefix first, then
// `write` puts the object one level inside the array. An empty vector still gives the key with an
// empty array.
template <class T, class Write>
void ser_array_field(Container& object, std::string_view key, const std::vector<T>& elements,
                     Write write) {
  json::member_prefix(object, key);
  Container array = json::open_array(object.out, object.depth);
  for (const T& element : elements) {
    json::element_prefix(array);
    write(element, object.out, array.depth);
  }
  json::close_array(array);
}

constexpr Field<IconEntry> kIconEntryFields[] = {
    {"file", read_field<&IconEntry::file>},
    {"index", read_field<&IconEntry::index>},
    {"entry", read_field<&IconEntry::entry>},
    {"copied", read_field<&IconEntry::copied>},
};
// The mask's bits follow the order of the table above: the three set bits stand for file, index
// and entry and leave out copied, the fourth field. The other two records have a bit for each of
// their fields. Reordering or adding a field means changing table, mask, count and text together.
constexpr RecordDef<IconEntry> kIconEntry{"struct IconEntry", "struct IconEntry with 3 elements",
                                          kIconEntryFields, 0b111, 3};

constexpr Field<PictureEntry> kPictureEntryFields[] = {
    {"path", read_field<&PictureEntry::path>},
    {"entry", read_field<&PictureEntry::entry>},
};
constexpr RecordDef<PictureEntry> kPictureEntry{
    "struct PictureEntry", "struct PictureEntry with 2 elements", kPictureEntryFields, 0b11, 2};

// Past the cap the reader stops at once, before the records fill memory.
template <class T>
bool read_records(Reader& r, std::vector<T>& out, const RecordDef<T>& def) {
  // This check sees one array only, so icons and pictures could each stay within the cap and still
  // exceed it together; manifest_from_json checks the sum.
  return json::read_array(r, out, [&def, &out](Reader& rr, T& record) {
    if (out.size() > MAX_MANIFEST_RECORDS) return rr.fail_after("too many records");
    return json::read_record(rr, def, record);
  });
}

bool read_icons(Reader& r, Manifest& m) { return read_records(r, m.icons, kIconEntry); }
bool read_pictures(Reader& r, Manifest& m) { return read_records(r, m.pictures, kPictureEntry); }

constexpr Field<Manifest> kManifestFields[] = {
    {"format", read_field<&Manifest::format>},
    {"app", read_field<&Manifest::app>},
    {"app_version", read_field<&Manifest::app_version>},
    {"created", read_field<&Manifest::created>},
    {"icons", read_icons},
    {"pictures", read_pictures},
};
constexpr RecordDef<Manifest> kManifest{"struct Manifest", "struct Manifest with 6 elements",
                                        kManifestFields, 0b111111, 6};

// At least `width` figures, zeros in front.
std::string padded(std::uint32_t value, std::size_t width) {
  // 7 at width 2 gives "07". A longer number is never cut: 12345 at width 4 keeps its five
  // figures.
  std::string figures = std::to_string(value);
  if (figures.size() < width) figures.insert(0, width - figures.size(), '0');
  return figures;
}

}  // namespace

std::string manifest_to_json(const Manifest& manifest) {
  json::Output out;
  Container root = json::open_object(out, 0);
  json::member_prefix(root, "format");
  json::append_uint(out, manifest.format);
  model::ser_string_field(root, "app", manifest.app);
  model::ser_string_field(root, "app_version", manifest.app_version);
  model::ser_string_field(root, "created", manifest.created);
  ser_array_field(root, "icons", manifest.icons, write_icon_entry);
  ser_array_field(root, "pictures", manifest.pictures, write_picture_entry);
  json::close_object(root);
  return std::move(out).take();
}

// Fails with the reader's error text on malformed input, on anything after the object and on too
// many records. Whether the manifest belongs to this program is left to check_manifest.
std::expected<Manifest, std::string> manifest_from_json(std::string_view text) {
  Reader reader(text);
  Manifest manifest;
  try {
    if (!json::read_record(reader, kManifest, manifest))
      return std::unexpected(reader.error_text());
  } catch (const std::bad_alloc&) {
    // The failure is set on the reader first, so that error_text reports it in the same form as a
    // parse error.
    reader.fail_after("out of memory");
    return std::unexpected(reader.error_text());
  }
  // A value of zero or more means a character is still there after the spaces. Blank lines after
  // the closing brace pass, while a second object is refused.
  if (reader.peek_after_space() >= 0) {
    reader.fail_here("trailing characters");
    return std::unexpected(reader.error_text());
  }
  if (manifest.icons.size() + manifest.pictures.size() > MAX_MANIFEST_RECORDS) {
    reader.fail_after("too many records");
    return std::unexpected(reader.error_text());
  }
  return manifest;
}

// None means the manifest is accepted. The app name is checked before the format, so another
// program's manifest with format 5 is reported as no backup rather than as one from a newer
// version. Formats 0 and 1 pass; from 2 on the message carries the number.
std::optional<std::string> check_manifest(const Manifest& manifest) {
  if (manifest.app != APP_NAME) return std::string(NOT_A_BACKUP);
  if (manifest.format >= 2)
    return "新しい版の Vorlapan で作られたバックアップです(形式 " +
           std::to_string(manifest.format) + ")";
  return std::nullopt;
}

std::string created_text(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                         std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                         std::int32_t utc_offset_minutes) {
  // The sign is taken off in unsigned arithmetic, which is defined even for the smallest int32
  // value, where a plain negation would overflow. An offset of -210 becomes 210, and 210 / 60 and
  // 210 % 60 then give "-03:30"; zero is written "+00:00".
  const std::uint32_t offset = utc_offset_minutes < 0
                                   ? 0u - static_cast<std::uint32_t>(utc_offset_minutes)
                                   : static_cast<std::uint32_t>(utc_offset_minutes);
  return padded(year, 4) + "-" + padded(month, 2) + "-" + padded(day, 2) + "T" + padded(hour, 2) +
         ":" + padded(minute, 2) + ":" + padded(second, 2) + (utc_offset_minutes < 0 ? "-" : "+") +
         padded(offset / 60, 2) + ":" + padded(offset % 60, 2);
}

// 9 January 2025 gives "Vorlapan_20250109.zip". The zeros in front keep month and day at two
// figures, so names with four-figure years sort by date.
std::string default_file_name(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
  return "Vorlapan_" + padded(year, 4) + padded(month, 2) + padded(day, 2) + ".zip";
}

}  // namespace backup
