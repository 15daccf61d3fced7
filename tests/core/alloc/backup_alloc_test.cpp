// Restoring a decompression bomb under a global operator new that keeps the
// most the heap ever held at once. A program of its own, so that the other
// tests keep the sanitizers' operator new.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "core/backup.h"
#include "core/backup_archive.h"
#include "tests/core/native_platform.h"
#include "tests/core/zip_craft.h"

namespace {

// Each block carries its size in front, so that delete can count it off.
constexpr std::size_t HEADER = alignof(std::max_align_t);

struct HeapPeak {
  std::size_t live = 0;
  std::size_t peak = 0;
};
HeapPeak heap;

void* allocate(std::size_t n) {
  auto* block = static_cast<unsigned char*>(std::malloc(n + HEADER));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = n;
  heap.live += n;
  heap.peak = std::max(heap.peak, heap.live);
  return block + HEADER;
}

void release(void* p) noexcept {
  if (!p) return;
  auto* block = static_cast<unsigned char*>(p) - HEADER;
  heap.live -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

TEST(BackupAlloc, ABombIsRefusedWithoutTheHeapGrowingPastTheEntryLimit) {
  namespace fs = std::filesystem;
  const std::vector<std::uint8_t> zeros(100u << 20, 0);
  const std::vector<std::uint8_t> bomb = test::raw_deflate(zeros, 9);
  const std::uint32_t crc = test::crc_of(zeros);

  backup::Manifest manifest{1, "Vorlapan", "1.3.0", "", {}, {}};
  model::Config config = model::first_run_config();
  std::vector<test::CraftedEntry> entries;
  // Each states a size within the entry limit and inflates far past it.
  for (int i = 0; i < 4; ++i) {
    const std::string name = "files/00" + std::to_string(i) + "_bomb.ico";
    manifest.icons.push_back({"C:\\" + std::to_string(i) + ".ico", 0, name, true});
    entries.push_back({name, bomb, crc, (60u << 20) + i, 8, 0});
  }
  for (int i = 0; i < 4; ++i) {
    model::Item item;
    item.icon = model::IconRef{"C:\\" + std::to_string(i) + ".ico", 0};
    config.library.tabs[0].items.push_back(item);
  }
  entries.push_back(test::CraftedEntry::deflated("config.json", test::bytes_of(model::config_to_json(config))));
  entries.push_back(test::CraftedEntry::deflated("manifest.json", test::bytes_of(backup::manifest_to_json(manifest))));
  const fs::path root = fs::temp_directory_path() / "vorlapan-backup-alloc";
  fs::remove_all(root);
  test::write_file(root / "bomb.zip", test::craft_zip(entries));

  test::NativePlatform platform;
  heap.peak = heap.live;
  const std::size_t before = heap.live;
  const auto restored = backup::read_backup(test::as_text(root / "bomb.zip"),
                                            test::as_text(root / "data"), platform);
  const std::size_t peak = heap.peak - before;
  ASSERT_TRUE(restored) << restored.error();
  for (const model::Item& item : restored->library.tabs[0].items)
    EXPECT_TRUE(item.icon->file.starts_with("C:\\")) << item.icon->file;
  // One entry's room at a time, with the vector's growth; the four entries
  // would inflate to 400 MiB.
  EXPECT_LT(peak, 140u << 20);
  fs::remove_all(root);
}

// Like a bomb's sizes, an end record's entry count is only claimed: a file
// of one end record that counts the most entries an archive can hold.
TEST(BackupAlloc, AClaimedEntryCountSetsNothingAside) {
  std::vector<std::uint8_t> end = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  end.resize(22, 0);
  struct Bytes final : zip::Source {
    std::span<const std::uint8_t> bytes;
    std::uint64_t size() const override { return bytes.size(); }
    bool read(std::uint64_t offset, std::span<std::uint8_t> out) override {
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
      return true;
    }
  } source;
  source.bytes = end;
  heap.peak = heap.live;
  const std::size_t before = heap.live;
  EXPECT_FALSE(zip::Archive::open(source));
  EXPECT_LT(heap.peak - before, 4096u);
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
  return operator new(n, tag);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
