/*
 * Finds the entries of a ZIP archive through its end record and directory and gives out their
 * contents by name, refusing what does not agree with itself. open() has read_directory() fill
 * entries_ and by_name_, then locate_contents() fill contents_ with the places of the data, and
 * hands the archive over only when both succeed. read() looks a name up there, and content()
 * copies or inflates the bytes before their size and checksum are compared. Bytes read and bytes
 * inflated draw on one budget, spent_ against max_total_bytes, so reading an entry twice costs
 * twice.
 */
#include <zlib.h>

#include <algorithm>
#include <array>

#include "core/text.h"
#include "core/zip.h"
#include "core/zip_format.h"

namespace zip {
namespace {

using format::get16;
using format::get32;

// The upper half of code page 437, which ZIP names without the UTF-8 flag
// are written in.
constexpr std::array<char16_t, 128> CP437_HIGH = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// A view, not a copy: the bytes must outlive it.
std::string_view chars(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Pieces in which entries are read and inflated.
constexpr std::size_t CHUNK = 64u << 10;

// Owns a zlib stream for one entry, so that every return from inflate_content() frees it. It
// cannot be copied, since zlib's inner state is tied to its z_stream and would be freed twice.
struct Inflater {
  // Zeroed first, which makes zlib use its default allocator; it must also stay above ready, whose
  // initializer passes its address.
  z_stream z{};
  // The negative window size means raw deflate data without a zlib header or trailer, as ZIP holds
  // it.
  bool ready = inflateInit2(&z, -MAX_WBITS) == Z_OK;
  Inflater() = default;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (ready) inflateEnd(&z);
  }
};

}  // namespace

// Bytes below 0x80 stay as they are, and the others are looked up: 0x81 is index 1 of the table,
// U+00FC.
std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // char may be signed, and a byte such as 0x81 would then be negative and miss the table.
    const auto byte = static_cast<unsigned char>(c);
    text::append_utf8(out, byte < 0x80 ? char32_t{byte} : char32_t{CP437_HIGH[byte - 0x80]});
  }
  return out;
}

// Reckons what an entry may take from max_total_bytes: its directory header, its local header, the
// compressed bytes and the inflated bytes. The name is counted for both headers, although
// locate_contents() reads only the fixed part of the local one. The tail that open() reads first
// is not included.
std::uint64_t read_cost(std::size_t name_bytes, std::uint64_t content_bytes) {
  return format::DIRECTORY_HEADER_BYTES + format::LOCAL_HEADER_BYTES + 2 * std::uint64_t{name_bytes} +
         format::deflate_room(content_bytes) + content_bytes;
}

bool Archive::charge(std::uint64_t bytes) {
  // Subtracting keeps the sum from overflowing. It relies on spent_ never passing the limit, which
  // inflate_content() keeps too by capping its output.
  if (bytes > limits_.max_total_bytes - spent_) {
    exhausted_ = true;
    return false;
  }
  spent_ += bytes;
  return true;
}

// A range outside the source gives false without touching the budget, while a spent budget also
// sets exhausted_; locate_contents() tells the two apart by that. The charge comes before the
// read, so a read that fails has still been paid for.
bool Archive::take(std::uint64_t offset, std::span<std::uint8_t> out) {
  const std::uint64_t size = source_->size();
  if (offset > size || out.size() > size - offset) return false;
  return charge(out.size()) && source_->read(offset, out);
}

std::optional<Archive> Archive::open(Source& source, ReadLimits limits) {
  Archive archive(source, limits);
  const std::uint64_t size = source.size();
  if (size < format::END_BYTES) return std::nullopt;
  // The end record is followed by a comment of at most 0xFFFF bytes, so it must start within this
  // tail.
  const std::size_t tail_bytes =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, format::END_BYTES + 0xFFFF));
  std::vector<std::uint8_t> tail(tail_bytes);
  if (!archive.take(size - tail_bytes, tail)) return std::nullopt;

  // The last end record whose comment reaches exactly to the end of the file.
  std::optional<std::size_t> end;
  // Runs from the last place where a whole record fits down to 0. In a file of 100 bytes with a
  // comment of 8, i starts at 78 and matches at 70, as 70 + 22 + 8 = 100. The length test keeps a
  // signature that merely occurs inside the comment from being taken for the record.
  for (std::size_t i = tail_bytes - format::END_BYTES + 1; i-- > 0;) {
    if (get32(tail, i) == format::END_SIGNATURE &&
        i + format::END_BYTES + get16(tail, i + 20) == tail_bytes) {
      end = i;
      break;
    }
  }
  if (!end) return std::nullopt;
  const std::span<const std::uint8_t> record = std::span(tail).subspan(*end);
  // ZIP64 keeps the real directory elsewhere; this end record's numbers
  // would be placeholders.
  if (*end >= format::ZIP64_LOCATOR_BYTES &&
      get32(tail, *end - format::ZIP64_LOCATOR_BYTES) == format::ZIP64_LOCATOR_SIGNATURE)
    return std::nullopt;
  const std::size_t count = get16(record, 10);
  if (get16(record, 4) != 0 || get16(record, 6) != 0 || get16(record, 8) != count)
    return std::nullopt;  // an archive on several disks
  const std::uint64_t directory_bytes = get32(record, 12);
  const std::uint64_t directory_at = get32(record, 16);
  // The record's place in the whole file rather than in the tail: for 100000 bytes without a
  // comment, 100000 - 65557 + 65535 = 99978.
  const std::uint64_t end_at = size - tail_bytes + *end;
  // Both numbers come from 32-bit fields and are added in 64 bits, so the sum cannot wrap. The
  // size limit holds down the buffer that read_directory() allocates.
  if (directory_at + directory_bytes > end_at || directory_bytes > limits.max_entry_bytes)
    return std::nullopt;
  if (!archive.read_directory(directory_at, directory_bytes, count)) return std::nullopt;
  if (!archive.locate_contents()) return std::nullopt;
  return archive;
}

// Fills entries_ in directory order and by_name_ with indices into it. One malformed header or
// repeated name fails the whole archive.
bool Archive::read_directory(std::uint64_t at, std::uint64_t bytes, std::size_t count) {
  // The directory lies within the file (checked), so these are bytes that
  // are really there.
  std::vector<std::uint8_t> directory(static_cast<std::size_t>(bytes));
  if (!take(at, directory)) return false;
  const std::span<const std::uint8_t> all(directory);
  std::size_t pos = 0;
  // The count is only claimed; every entry takes a header's bytes.
  entries_.reserve(std::min<std::size_t>(count, directory.size() / format::DIRECTORY_HEADER_BYTES));
  for (std::size_t i = 0; i < count; ++i) {
    // pos never passes the end, so the subtraction cannot wrap.
    if (all.size() - pos < format::DIRECTORY_HEADER_BYTES) return false;
    const std::span<const std::uint8_t> h = all.subspan(pos);
    if (get32(h, 0) != format::DIRECTORY_SIGNATURE) return false;
    const std::size_t name_bytes = get16(h, 28);
    // Name, extra field and comment follow the header. With 60 bytes left and a header of 46, they
    // may take 14 together; 15 is refused.
    const std::size_t rest = name_bytes + get16(h, 30) + get16(h, 32);
    if (all.size() - pos - format::DIRECTORY_HEADER_BYTES < rest) return false;
    Entry entry;
    entry.flags = get16(h, 8);
    entry.method = get16(h, 10);
    entry.crc = get32(h, 16);
    entry.compressed = get32(h, 20);
    entry.size = get32(h, 24);
    entry.offset = get32(h, 42);
    const std::string_view raw = chars(h.subspan(format::DIRECTORY_HEADER_BYTES, name_bytes));
    // Bytes that are not UTF-8 become U+FFFD, so that every name is text.
    entry.name = entry.flags & format::UTF8_NAME ? text::to_valid_utf8(raw) : cp437_to_utf8(raw);
    // Names are compared after conversion, so two that differ only in invalid bytes can meet here.
    // The index must be taken before the push_back() below.
    if (!by_name_.emplace(entry.name, entries_.size()).second) return false;
    entries_.push_back(std::move(entry));
    pos += format::DIRECTORY_HEADER_BYTES + rest;
  }
  return true;
}

// Gives contents_ one slot for each entry, in the same order. An entry whose local header cannot
// be read or does not fit keeps nullopt and fails later in read(), whereas a spent budget or
// overlapping entries fail the archive.
bool Archive::locate_contents() {
  // Half open: from is the local header's first byte, to the one after the compressed data.
  struct Extent {
    std::uint64_t from, to;
  };
  std::vector<Extent> extents;
  extents.reserve(entries_.size());
  contents_.assign(entries_.size(), std::nullopt);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    std::array<std::uint8_t, format::LOCAL_HEADER_BYTES> local{};
    if (!take(entry.offset, local)) {
      if (exhausted_) return false;
      continue;
    }
    if (get32(local, 0) != format::LOCAL_SIGNATURE) continue;
    // The local header has its own name and extra lengths, which may differ from the directory's,
    // so the start of the data is reckoned from these.
    const std::uint64_t at =
        std::uint64_t{entry.offset} + format::LOCAL_HEADER_BYTES + get16(local, 26) + get16(local, 28);
    // An entry reaching past the file is never read, so it shares nothing.
    if (at + entry.compressed > source_->size()) continue;
    contents_[i] = at;
    extents.push_back({entry.offset, at + entry.compressed});
  }
  // Once sorted by start, comparing neighbours is enough. 0-100 and 100-180 pass; 0-100 and 90-180
  // share ten bytes and fail the archive, so no compressed bytes can serve two entries.
  std::ranges::sort(extents, {}, &Extent::from);
  for (std::size_t i = 1; i < extents.size(); ++i)
    if (extents[i].from < extents[i - 1].to) return false;
  return true;
}

// The name is looked up in its converted UTF-8 form, as entries() shows it. Every failure looks
// the same to the caller: nullopt.
std::optional<std::vector<std::uint8_t>> Archive::read(std::string_view name) {
  const auto found = by_name_.find(std::string(name));
  if (found == by_name_.end()) return std::nullopt;
  const Entry& entry = entries_[found->second];
  const std::optional<std::uint64_t> at = contents_[found->second];
  // Tested before any content is read, so an entry claiming too large a size costs nothing here.
  if (!at || entry.flags & format::ENCRYPTED || entry.size > limits_.max_entry_bytes)
    return std::nullopt;
  auto bytes = content(entry, *at);
  if (!bytes || bytes->size() != entry.size) return std::nullopt;
  if (crc32_z(0, bytes->data(), bytes->size()) != entry.crc) return std::nullopt;
  return bytes;
}

std::optional<std::vector<std::uint8_t>> Archive::content(const Entry& entry, std::uint64_t at) {
  if (entry.method == format::DEFLATED) return inflate_content(entry, at);
  // Stored data is its own content, so its two sizes must be equal.
  if (entry.method != format::STORED || entry.compressed != entry.size) return std::nullopt;
  std::vector<std::uint8_t> out;
  // Grows piece by piece, so that a spent budget stops it before the full size is allocated.
  // 150000 bytes come as 65536, 65536 and 18928.
  while (out.size() < entry.size) {
    const std::size_t piece = std::min<std::size_t>(CHUNK, entry.size - out.size());
    const std::size_t from = out.size();
    out.resize(from + piece);
    if (!take(at + from, std::span(out).subspan(from))) return std::nullopt;
  }
  return out;
}

// Alternates between refilling in and extending out until zlib reports the end of the stream. Data
// that stops early, runs past the stated size or makes no progress gives nullopt.
std::optional<std::vector<std::uint8_t>> Archive::inflate_content(const Entry& entry,
                                                                  std::uint64_t at) {
  Inflater inflater;
  if (!inflater.ready) return std::nullopt;
  z_stream& z = inflater.z;
  std::vector<std::uint8_t> in(std::min<std::size_t>(CHUNK, entry.compressed));
  std::vector<std::uint8_t> out;
  // Counts compressed bytes taken from the source, not those zlib has consumed; avail_in holds the
  // difference.
  std::uint64_t read = 0;
  std::size_t used = 0;
  // One byte of room past the stated size, so that an entry inflating
  // beyond it shows as such.
  const std::size_t room = std::size_t{entry.size} + 1;
  for (;;) {
    if (z.avail_in == 0) {
      if (read == entry.compressed) return std::nullopt;  // the stream never ends
      const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(CHUNK, entry.compressed - read));
      if (!take(at + read, std::span(in).first(piece))) return std::nullopt;
      read += piece;
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(piece);
    }
    if (used == out.size()) {
      if (out.size() == room) return std::nullopt;
      // Doubles from one chunk up to room, so a large claimed size allocates nothing by itself.
      // For a size of 200000, out grows to 65536, 131072 and 200001.
      out.resize(out.size() + std::min(std::max(out.size(), CHUNK), room - out.size()));
    }
    // Every byte inflated is charged as it comes, whatever becomes of the
    // entry, so that entries failing late cannot inflate without end.
    const std::uint64_t left = limits_.max_total_bytes - spent_;
    if (left == 0) {
      exhausted_ = true;
      return std::nullopt;
    }
    const uInt in_before = z.avail_in;
    // Capping the output at what is left keeps spent_ from passing the limit.
    const auto room_now = static_cast<uInt>(std::min<std::uint64_t>(out.size() - used, left));
    z.next_out = out.data() + used;
    z.avail_out = room_now;
    const int result = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = room_now - z.avail_out;
    spent_ += produced;
    used += produced;
    if (result == Z_STREAM_END) break;
    // Z_BUF_ERROR only says that input or output ran out, which the next turn supplies.
    if (result != Z_OK && result != Z_BUF_ERROR) return std::nullopt;
    // Without this, a call that neither consumes nor produces could repeat for ever.
    if (produced == 0 && z.avail_in == in_before) return std::nullopt;
  }
  if (used > entry.size) return std::nullopt;
  out.resize(used);
  return out;
}

}  // namespace zip
