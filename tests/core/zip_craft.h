// Hand-made ZIP archives for the reader's tests: every field of every entry
// can be set to what a careless or hostile writer would put there.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/zip.h"

namespace test {

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

inline std::vector<std::uint8_t> raw_deflate(std::span<const std::uint8_t> data, int level = 6) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::uint32_t crc_of(std::span<const std::uint8_t> data) {
  return static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

struct CraftedEntry {
  std::string name;  // the bytes written as the name
  std::vector<std::uint8_t> stored;  // as it lies in the archive
  std::uint32_t crc = 0;
  std::uint32_t size = 0;  // as stated
  std::uint16_t method = 8;
  std::uint16_t flags = 0;
  // When set, the directory states this offset of the local header and
  // nothing of the entry is written before the directory: its bytes are
  // another entry's, or lie within them.
  std::optional<std::uint32_t> at = std::nullopt;

  // A deflated entry stating its true size and checksum.
  static CraftedEntry deflated(std::string name, std::span<const std::uint8_t> content,
                               std::uint16_t flags = 0) {
    return {std::move(name), raw_deflate(content), crc_of(content),
            static_cast<std::uint32_t>(content.size()), 8, flags};
  }
  static CraftedEntry stored_as_is(std::string name, std::span<const std::uint8_t> content) {
    return {std::move(name), {content.begin(), content.end()}, crc_of(content),
            static_cast<std::uint32_t>(content.size()), 0, 0};
  }
};

inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

inline std::vector<std::uint8_t> craft_zip(const std::vector<CraftedEntry>& entries) {
  std::vector<std::uint8_t> out, directory;
  for (const CraftedEntry& e : entries) {
    const auto offset = e.at.value_or(static_cast<std::uint32_t>(out.size()));
    auto header = [&](std::vector<std::uint8_t>& h, bool central) {
      put32(h, central ? 0x02014B50 : 0x04034B50);
      if (central) put16(h, 20);
      put16(h, 20);
      put16(h, e.flags);
      put16(h, e.method);
      put16(h, 0);
      put16(h, 0x21);
      put32(h, e.crc);
      put32(h, static_cast<std::uint32_t>(e.stored.size()));
      put32(h, e.size);
      put16(h, static_cast<std::uint32_t>(e.name.size()));
      put16(h, 0);
      if (central) {
        for (int i = 0; i < 3; ++i) put16(h, 0);  // comment, disk, internal attributes
        put32(h, 0);
        put32(h, offset);
      }
      h.insert(h.end(), e.name.begin(), e.name.end());
    };
    if (!e.at) {
      header(out, false);
      out.insert(out.end(), e.stored.begin(), e.stored.end());
    }
    header(directory, true);
  }
  const auto directory_at = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directory_at);
  put16(out, 0);
  return out;
}

// An archive in memory as the reader sees a file.
class MemoryArchive final : public zip::Source {
 public:
  explicit MemoryArchive(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Collects what a writer writes.
class MemorySink final : public zip::Sink {
 public:
  std::expected<void, std::string> write(std::span<const std::uint8_t> bytes) override {
    if (fail_after && bytes_.size() + bytes.size() > *fail_after)
      return std::unexpected(std::string("disk full"));
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return {};
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::optional<std::size_t> fail_after;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace test
