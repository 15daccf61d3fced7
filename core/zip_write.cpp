/*
 * Writes a ZIP archive front to back into a Sink, without seeking back. add() compresses an entry
 * whole into deflated_ before writing anything, so that its local header can state the final sizes
 * and checksum, then keeps a Record for the directory. finish() turns the records into the
 * directory and end record, and must come after the last add(). put() is the one way to the sink
 * and keeps offset_ in step with it. After the first refusal failed_ stays set, and both add() and
 * finish() answer with an error.
 */
#include <zlib.h>

#include <algorithm>
#include <new>

#include "core/zip.h"
#include "core/zip_format.h"

namespace zip {
namespace {

using format::put16;
using format::put32;

// ASCII bytes mean the same in code page 437 and in UTF-8, so the flag is needed only when some
// byte is 0x80 or above. add() and finish() both call this, which keeps the two headers of an
// entry alike.
std::uint16_t name_flags(std::string_view name) {
  const bool ascii = std::ranges::all_of(name, [](char c) { return (c & 0x80) == 0; });
  return ascii ? 0 : format::UTF8_NAME;
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// deflateEnd() frees zlib's inner state and delete the struct itself, so a stream that was never
// initialised must not come here.
void Writer::ZDeleter::operator()(z_stream_s* stream) const {
  deflateEnd(stream);
  delete stream;
}

// Cannot report a failure: stream_ then stays null, and deflate_all() refuses the first entry.
Writer::Writer(Sink& sink, WriteLimits limits) : sink_(sink), limits_(limits) {
  // Held by a plain unique_ptr until deflateInit2() succeeds, as ZDeleter would otherwise end an
  // uninitialised stream. Value initialisation also clears the allocator fields that zlib reads.
  auto stream = std::make_unique<z_stream>();
  if (deflateInit2(stream.get(), 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK)
    stream_.reset(stream.release());
}

Writer::~Writer() = default;

// Makes the failure last, since the sink may already hold part of an entry.
std::expected<void, std::string> Writer::refuse(std::string error) {
  failed_ = true;
  return std::unexpected(std::move(error));
}

std::expected<void, std::string> Writer::put(std::span<const std::uint8_t> bytes) {
  auto written = sink_.write(bytes);
  if (!written) return refuse(std::move(written.error()));
  // Moves on only after a successful write. The offsets in the records and the directory's start
  // are taken from here.
  offset_ += bytes.size();
  return {};
}

// Leaves the compressed form in deflated_, where it lasts until the next call. One stream serves
// all entries, and the reset drops the previous entry's state while keeping its memory.
std::expected<void, std::string> Writer::deflate_all(std::span<const std::uint8_t> bytes) {
  if (!stream_ || deflateReset(stream_.get()) != Z_OK) return refuse("圧縮を始められません");
  try {
    deflated_.resize(static_cast<std::size_t>(format::deflate_room(bytes.size())));
  } catch (const std::bad_alloc&) {
    return refuse("圧縮に使うメモリが足りません");
  }
  z_stream& z = *stream_;
  std::size_t in = 0, out = 0;
  // zlib counts in 32 bits; the room above means one pass normally does it.
  constexpr std::size_t STEP = 1u << 30;
  for (;;) {
    // With 2.5 GiB of input, the steps are 1 GiB, 1 GiB and 0.5 GiB as long as zlib consumes each
    // whole.
    const std::size_t in_step = std::min(bytes.size() - in, STEP);
    const std::size_t out_step = std::min(deflated_.size() - out, STEP);
    // zlib's next_in is not const by default, but deflate() does not write to its input.
    z.next_in = const_cast<Bytef*>(bytes.data() + in);
    z.avail_in = static_cast<uInt>(in_step);
    z.next_out = deflated_.data() + out;
    z.avail_out = static_cast<uInt>(out_step);
    // Once true it stays true, as what remains only shrinks; zlib demands Z_FINISH on each call
    // after the first one. Empty input is last at once and still yields a short, valid stream.
    const bool last = in + in_step == bytes.size();
    const int result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
    in += in_step - z.avail_in;
    out += out_step - z.avail_out;
    if (result == Z_STREAM_END) break;
    if (result != Z_OK && result != Z_BUF_ERROR) return refuse("圧縮できません");
    // With no room left, deflate() could make no progress and the loop would not end.
    if (out == deflated_.size()) return refuse("圧縮できません");
  }
  deflated_.resize(out);
  return {};
}

// The limits are checked before the first byte goes to the sink, so a refusal there leaves no half
// entry behind, though it still stops the writer.
std::expected<void, std::string> Writer::add(std::string_view name,
                                             std::span<const std::uint8_t> bytes) {
  if (failed_) return std::unexpected(std::string("書き込みは中断されています"));
  if (records_.size() >= limits_.max_entries)
    return refuse("ZIP ファイルに入れられるのは " + std::to_string(limits_.max_entries) +
                  " 個までです");
  // The header's length field has 16 bits.
  if (name.size() > 0xFFFF) return refuse("名前が長すぎます");
  if (bytes.size() > limits_.max_bytes) return refuse("ZIP ファイルに入らない大きさです");
  if (auto deflated = deflate_all(bytes); !deflated) return deflated;

  // The directory and its end are reckoned in, so that finish() always fits.
  const std::uint64_t directory = directory_bytes_ + format::DIRECTORY_HEADER_BYTES + name.size();
  // A first entry named a.txt that compresses to 100 bytes ends at 30 + 5 + 100 = 135. Its
  // directory entry takes 51 and the end record 22, so max_bytes must be at least 208.
  const std::uint64_t end = offset_ + format::LOCAL_HEADER_BYTES + name.size() + deflated_.size();
  if (end + directory + format::END_BYTES > limits_.max_bytes)
    return refuse("ZIP ファイルの大きさの上限を超えます");

  // The checksum is that of the uncompressed bytes. offset_ still points at the coming local
  // header and must be copied before put() moves it.
  Record record{std::string(name),
                static_cast<std::uint32_t>(crc32_z(0, bytes.data(), bytes.size())),
                static_cast<std::uint32_t>(deflated_.size()), static_cast<std::uint32_t>(bytes.size()),
                static_cast<std::uint32_t>(offset_)};
  std::vector<std::uint8_t> header;
  header.reserve(format::LOCAL_HEADER_BYTES + name.size());
  put32(header, format::LOCAL_SIGNATURE);
  put16(header, format::VERSION);
  put16(header, name_flags(name));
  put16(header, format::DEFLATED);
  put16(header, format::DOS_TIME);
  put16(header, format::DOS_DATE);
  put32(header, record.crc);
  put32(header, record.compressed);
  put32(header, record.size);
  put16(header, static_cast<std::uint16_t>(name.size()));
  put16(header, 0);
  header.insert(header.end(), name.begin(), name.end());
  if (auto written = put(header); !written) return written;
  if (auto written = put(deflated_); !written) return written;
  // Recorded only once header and data are both written, so the directory names no entry that is
  // missing.
  records_.push_back(std::move(record));
  directory_bytes_ = directory;
  return {};
}

// Builds the directory and the end record in one buffer and writes it with a single put(). Without
// entries it is the end record alone, 22 bytes, which open() accepts as an empty archive.
std::expected<void, std::string> Writer::finish() {
  if (failed_) return std::unexpected(std::string("書き込みは中断されています"));
  std::vector<std::uint8_t> directory;
  for (const Record& r : records_) {
    put32(directory, format::DIRECTORY_SIGNATURE);
    put16(directory, format::VERSION);  // made by MS-DOS (0) in the upper byte
    put16(directory, format::VERSION);
    put16(directory, name_flags(r.name));
    put16(directory, format::DEFLATED);
    put16(directory, format::DOS_TIME);
    put16(directory, format::DOS_DATE);
    put32(directory, r.crc);
    put32(directory, r.compressed);
    put32(directory, r.size);
    put16(directory, static_cast<std::uint16_t>(r.name.size()));
    put16(directory, 0);  // extra field
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, format::REGULAR_FILE_ATTRIBUTES);
    put32(directory, r.offset);
    const auto name = as_bytes(r.name);
    directory.insert(directory.end(), name.begin(), name.end());
  }
  // put() has not run yet, so this is where the directory will begin.
  const std::uint64_t start = offset_;
  // Taken before the end record joins the same buffer, as the size must not include it.
  const std::size_t directory_bytes = directory.size();
  put32(directory, format::END_SIGNATURE);
  put16(directory, 0);  // this disk
  put16(directory, 0);  // the directory's disk
  // The count for this disk and the total; open() refuses an archive where they differ.
  put16(directory, static_cast<std::uint16_t>(records_.size()));
  put16(directory, static_cast<std::uint16_t>(records_.size()));
  put32(directory, static_cast<std::uint32_t>(directory_bytes));
  put32(directory, static_cast<std::uint32_t>(start));
  put16(directory, 0);  // comment
  return put(directory);
}

}  // namespace zip
