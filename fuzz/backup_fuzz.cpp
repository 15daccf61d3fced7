// Any bytes, read as a backup archive and as a manifest text: the reader
// never reads outside the archive nor past its limits, whatever its sizes and
// offsets claim, every entry it gives has exactly the size and checksum its
// directory states, and every manifest it reads writes back to one that
// reads as the same.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "core/backup.h"
#include "core/zip.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

class Bytes final : public zip::Source {
 public:
  explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    check(offset <= bytes_.size() && out.size() <= bytes_.size() - offset);
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    read_ += out.size();
    return true;
  }
  std::uint64_t read_ = 0;

 private:
  std::span<const std::uint8_t> bytes_;
};

void check_manifest(std::string_view text) {
  const auto manifest = backup::manifest_from_json(text);
  if (!manifest) return;
  check(manifest->icons.size() + manifest->pictures.size() <= backup::MAX_MANIFEST_RECORDS);
  check(backup::manifest_from_json(backup::manifest_to_json(*manifest)) == manifest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  check_manifest(std::string_view(reinterpret_cast<const char*>(data), size));

  Bytes source(bytes);
  // Small limits, so that the fuzzer meets them.
  const zip::ReadLimits limits{1u << 20, 4u << 20};
  auto archive = zip::Archive::open(source, limits);
  if (!archive) return 0;
  for (const zip::Entry& entry : archive->entries()) {
    const auto content = archive->read(entry.name);
    if (!content) continue;
    check(content->size() == entry.size && content->size() <= limits.max_entry_bytes);
    check(crc32_z(0, content->data(), content->size()) == entry.crc);
    if (entry.name == "manifest.json")
      check_manifest(std::string_view(reinterpret_cast<const char*>(content->data()), content->size()));
  }
  check(source.read_ <= limits.max_total_bytes);
  return 0;
}
