// ZIP archives in the classic format (no ZIP64): written with every entry
// deflated through zlib, read with entries stored or deflated.
//
// Archives to read come from anywhere (mail, shared drives), so the reader
// trusts none of the sizes an archive states: it sets memory aside only for
// bytes it has really read or inflated, and stops at fixed limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct z_stream_s;

namespace zip {

// ---- writing ---------------------------------------------------------------

// Where an archive is written, one piece after another; an error is the
// text the user sees after the writer's own prefix.
class Sink {
 public:
  virtual std::expected<void, std::string> write(std::span<const std::uint8_t> bytes) = 0;

 protected:
  ~Sink() = default;
};

// The classic format keeps every size and offset in 32 bits (all ones
// announcing ZIP64) and counts entries in 16; tests lower the limits.
struct WriteLimits {
  std::uint64_t max_bytes = 0xFFFFFFFE;  // of one entry's content, and of the archive
  std::size_t max_entries = 0xFFFF;
};

// Entries deflated at level 6, dated 1980-01-01 00:00, marked as regular
// files (rw-r--r--) made on MS-DOS, the UTF-8 flag set exactly for names
// outside ASCII, with no comments. An entry that would pass a limit is
// refused before any of its bytes is written, and so is everything after
// any failure: what was written then is no archive and must be thrown away.
class Writer {
 public:
  explicit Writer(Sink& sink, WriteLimits limits = {});
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer();

  std::expected<void, std::string> add(std::string_view name, std::span<const std::uint8_t> bytes);
  // Writes the central directory; the archive is whole only after this.
  std::expected<void, std::string> finish();

 private:
  struct Record {
    std::string name;
    std::uint32_t crc = 0;
    std::uint32_t compressed = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
  };
  struct ZDeleter {
    void operator()(z_stream_s* stream) const;
  };

  std::expected<void, std::string> deflate_all(std::span<const std::uint8_t> bytes);
  std::expected<void, std::string> put(std::span<const std::uint8_t> bytes);
  std::expected<void, std::string> refuse(std::string error);

  Sink& sink_;
  WriteLimits limits_;
  std::unique_ptr<z_stream_s, ZDeleter> stream_;
  std::vector<std::uint8_t> deflated_;
  std::vector<Record> records_;
  std::uint64_t offset_ = 0;
  std::uint64_t directory_bytes_ = 0;
  bool failed_ = false;
};

// ---- reading ---------------------------------------------------------------

// Random access to the bytes of an archive.
class Source {
 public:
  virtual std::uint64_t size() const = 0;
  // Fills `out` with the bytes at the offset; false when not all are there.
  virtual bool read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;

 protected:
  ~Source() = default;
};

struct ReadLimits {
  // Of one entry's content, and of the central directory.
  std::uint64_t max_entry_bytes = 64u << 20;
  // Of everything read from the archive and inflated from it, together,
  // whether the entry it was for could be read or not.
  std::uint64_t max_total_bytes = 1u << 30;
};

// The most that opening an archive of entries written by Writer charges
// against max_total_bytes beside what its entries charge.
inline constexpr std::uint64_t OPEN_COST = 22 + 0xFFFF;
// The most that one entry written by Writer, of a name and a content of
// these sizes, charges against max_total_bytes: its headers when the archive
// is opened, and, when it is read, its deflated bytes and its content.
std::uint64_t read_cost(std::size_t name_bytes, std::uint64_t content_bytes);

struct Entry {
  std::string name;  // UTF-8: names without the UTF-8 flag are code page 437
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressed = 0;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;  // of the local header
};

class Archive {
 public:
  // The central directory; none for anything that is not a classic ZIP
  // archive, a damaged one, one that names an entry twice (readers differ in
  // which of the two they take), and one whose entries share bytes: that
  // packs one bomb into as many entries as the directory holds, and no
  // writer makes it.
  static std::optional<Archive> open(Source& source, ReadLimits limits = {});

  const std::vector<Entry>& entries() const { return entries_; }

  // The whole content of the entry of exactly that name, its CRC-32
  // checked; none when there is no such entry or its content cannot be
  // read in full: encrypted, a method other than stored and deflate, bad
  // data, more or fewer bytes than stated, past the limits.
  std::optional<std::vector<std::uint8_t>> read(std::string_view name);

  // True once max_total_bytes is spent: no entry reads any more, and what
  // asked that much of the archive is no archive worth reading on.
  bool exhausted() const { return exhausted_; }

 private:
  Archive(Source& source, ReadLimits limits) : source_(&source), limits_(limits) {}

  bool read_directory(std::uint64_t at, std::uint64_t bytes, std::size_t count);
  // Finds where each entry's content starts; false when entries overlap.
  bool locate_contents();
  // Charges the bytes to the total; false, and exhausted, past it.
  bool charge(std::uint64_t bytes);
  // Reads from the source within what is left of the total.
  bool take(std::uint64_t offset, std::span<std::uint8_t> out);
  std::optional<std::vector<std::uint8_t>> content(const Entry& entry, std::uint64_t at);
  std::optional<std::vector<std::uint8_t>> inflate_content(const Entry& entry, std::uint64_t at);

  Source* source_;
  ReadLimits limits_;
  std::uint64_t spent_ = 0;
  bool exhausted_ = false;
  std::vector<Entry> entries_;
  // Where each entry's content starts, after its local header; none when
  // that header is not there.
  std::vector<std::optional<std::uint64_t>> contents_;
  std::unordered_map<std::string, std::size_t> by_name_;
};

// A name's bytes in code page 437 as UTF-8.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace zip
