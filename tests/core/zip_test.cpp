#include "core/zip.h"

#include <gtest/gtest.h>

#include <random>

#include "core/zip_format.h"
#include "tests/core/zip_craft.h"

namespace {

using test::bytes_of;
using test::craft_zip;
using test::CraftedEntry;
using test::MemoryArchive;
using test::MemorySink;
using zip::format::get16;
using zip::format::get32;

std::vector<std::uint8_t> noise(std::size_t n, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

std::optional<zip::Archive> open(MemoryArchive& source, zip::ReadLimits limits = {}) {
  return zip::Archive::open(source, limits);
}

// --- Writing -------------------------------------------------------------------

TEST(ZipWriter, WritesEveryEntryWithTheFixedFieldsAndReadsBack) {
  const std::vector<std::uint8_t> picture = noise(5000);
  const std::string text(3000, 'a');
  MemorySink sink;
  zip::Writer writer(sink);
  ASSERT_TRUE(writer.add("files/001_\u591C.jpg", picture));
  ASSERT_TRUE(writer.add("config.json", bytes_of(text)));
  ASSERT_TRUE(writer.add("empty", {}));
  ASSERT_TRUE(writer.finish());

  const std::vector<std::uint8_t> archive = sink.bytes();
  MemoryArchive source(archive);
  auto read = open(source);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->entries().size(), 3u);
  EXPECT_EQ(read->read("files/001_\u591C.jpg"), picture);
  EXPECT_EQ(read->read("config.json"), bytes_of(text));
  EXPECT_EQ(read->read("empty"), std::vector<std::uint8_t>{});
  EXPECT_LT(read->entries()[1].compressed, 100u);  // deflated

  // The central directory, field by field.
  const std::span<const std::uint8_t> all(archive);
  const std::size_t end = archive.size() - 22;
  EXPECT_EQ(get32(all, end), 0x06054B50u);
  EXPECT_EQ(get16(all, end + 20), 0);  // no archive comment
  std::size_t at = get32(all, end + 16);
  for (const zip::Entry& entry : read->entries()) {
    const bool ascii = entry.name != "files/001_\u591C.jpg";
    EXPECT_EQ(get16(all, at + 4), 20) << "made by MS-DOS";
    EXPECT_EQ(get16(all, at + 8), ascii ? 0 : 0x800) << entry.name;
    EXPECT_EQ(get16(all, at + 10), 8) << "deflate";
    EXPECT_EQ(get16(all, at + 12), 0x0000) << "00:00:00";
    EXPECT_EQ(get16(all, at + 14), 0x0021) << "1980-01-01";
    EXPECT_EQ(get16(all, at + 30), 0) << "no extra field";
    EXPECT_EQ(get16(all, at + 32), 0) << "no file comment";
    EXPECT_EQ(get32(all, at + 38), 0x81A40000u);
    // The local header agrees.
    const std::size_t local = get32(all, at + 42);
    EXPECT_EQ(get32(all, local), 0x04034B50u);
    EXPECT_EQ(get16(all, local + 6), get16(all, at + 8));
    EXPECT_EQ(get32(all, local + 14), get32(all, at + 16)) << "crc";
    at += 46 + get16(all, at + 28);
  }
}

TEST(ZipWriter, RefusesTheEntryPastTheClassicCountAndFinishesNothingAfter) {
  MemorySink sink;
  zip::Writer writer(sink);
  for (std::size_t i = 0; i < 0xFFFF; ++i) ASSERT_TRUE(writer.add(std::to_string(i), {}));
  const std::size_t written = sink.bytes().size();
  const auto refused = writer.add("one more", {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "ZIP ファイルに入れられるのは 65535 個までです");
  EXPECT_EQ(sink.bytes().size(), written);
  EXPECT_FALSE(writer.finish());
  EXPECT_EQ(sink.bytes().size(), written) << "no directory that would count 0 entries";
}

TEST(ZipWriter, RefusesBeforeWritingWhatWouldPassTheSizeLimit) {
  struct Case {
    const char* what;
    std::size_t first;   // bytes of a first entry that fits
    std::size_t second;  // bytes of the entry that passes the limit
  };
  const Case cases[] = {
      {"content beyond the limit", 10, 5000},
      {"an archive that would grow past it", 2500, 2500},
  };
  for (const Case& c : cases) {
    MemorySink sink;
    zip::Writer writer(sink, zip::WriteLimits{4000, 0xFFFF});
    ASSERT_TRUE(writer.add("a", noise(c.first))) << c.what;
    const std::size_t written = sink.bytes().size();
    EXPECT_FALSE(writer.add("b", noise(c.second, 2))) << c.what;
    EXPECT_EQ(sink.bytes().size(), written) << c.what;
    EXPECT_FALSE(writer.add("c", {})) << c.what;
    EXPECT_FALSE(writer.finish()) << c.what;
  }
  // At the limit exactly, the archive is whole.
  MemorySink sink;
  zip::Writer probe(sink);
  ASSERT_TRUE(probe.add("a", noise(100)));
  ASSERT_TRUE(probe.finish());
  MemorySink exact;
  zip::Writer writer(exact, zip::WriteLimits{sink.bytes().size(), 0xFFFF});
  EXPECT_TRUE(writer.add("a", noise(100)));
  EXPECT_TRUE(writer.finish());
}

TEST(ZipWriter, ASinkErrorEndsTheArchive) {
  MemorySink sink;
  sink.fail_after = 100;
  zip::Writer writer(sink);
  const auto failed = writer.add("a", noise(500));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "disk full");
  sink.fail_after.reset();
  EXPECT_FALSE(writer.add("b", {}));
  EXPECT_FALSE(writer.finish());
}

// --- Reading -------------------------------------------------------------------

std::vector<std::uint8_t> content(std::size_t n = 300) { return noise(n, 7); }

TEST(ZipReader, RefusesWhatIsNoClassicArchiveOrNamesAnEntryTwice) {
  const auto good = craft_zip({CraftedEntry::deflated("a", content())});
  auto with_comment_past_end = good;
  with_comment_past_end[with_comment_past_end.size() - 2] = 5;
  auto directory_past_end = good;
  directory_past_end[directory_past_end.size() - 6] = 0xF0;
  auto on_two_disks = good;
  on_two_disks[on_two_disks.size() - 18] = 1;
  auto zip64 = good;
  {
    std::vector<std::uint8_t> locator;
    test::put32(locator, 0x07064B50);
    locator.resize(20);
    zip64.insert(zip64.end() - 22, locator.begin(), locator.end());
  }
  auto bad_directory_signature = good;
  bad_directory_signature[good.size() - 22 - 46 - 1] ^= 0xFF;

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"text", bytes_of("not a zip file at all, but long enough to hold an end record")},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"comment length past the end", with_comment_past_end},
      {"directory past the end", directory_past_end},
      {"on two disks", on_two_disks},
      {"ZIP64", zip64},
      {"bad directory signature", bad_directory_signature},
      {"one name twice", craft_zip({CraftedEntry::deflated("manifest.json", content()),
                                    CraftedEntry::deflated("manifest.json", content(10))})},
      {"two names alike once decoded",
       craft_zip({CraftedEntry::deflated("\x80", content()),
                  CraftedEntry::deflated("\xC3\x87", content(), 0x800)})},
  };
  for (const Case& c : cases) {
    MemoryArchive source(c.bytes);
    EXPECT_FALSE(open(source)) << c.what;
  }
  MemoryArchive source(good);
  EXPECT_TRUE(open(source));
}

TEST(ZipReader, AnEntryThatCannotBeReadInFullIsAbsentAndTheOthersStayReadable) {
  const auto data = content();
  auto with = [&](auto change) {
    CraftedEntry entry = CraftedEntry::deflated("x", data);
    change(entry);
    return entry;
  };
  struct Case {
    const char* what;
    CraftedEntry entry;
  };
  const std::vector<Case> cases = {
      {"checksum", with([](CraftedEntry& e) { e.crc ^= 1; })},
      {"inflates past its stated size", with([](CraftedEntry& e) { e.size -= 1; })},
      {"inflates to less than its stated size", with([](CraftedEntry& e) { e.size += 1; })},
      {"bad deflate data", with([](CraftedEntry& e) { e.stored.assign(e.stored.size(), 0xFF); })},
      {"deflate stream cut short", with([](CraftedEntry& e) { e.stored.resize(e.stored.size() / 2); })},
      {"encrypted", with([](CraftedEntry& e) { e.flags |= 1; })},
      {"another method", with([](CraftedEntry& e) { e.method = 12; })},
      {"stored, size differs", [&] {
         CraftedEntry e = CraftedEntry::stored_as_is("x", data);
         e.size += 1;
         return e;
       }()},
  };
  for (const Case& c : cases) {
    MemoryArchive source(craft_zip({c.entry, CraftedEntry::stored_as_is("ok", data)}));
    auto archive = open(source);
    ASSERT_TRUE(archive) << c.what;
    EXPECT_EQ(archive->read("x"), std::nullopt) << c.what;
    EXPECT_EQ(archive->read("ok"), data) << c.what;
    EXPECT_EQ(archive->read("missing"), std::nullopt);
  }

  auto local_moved = craft_zip({CraftedEntry::deflated("x", data)});
  local_moved[0] = 'Q';  // the local header's signature
  MemoryArchive source(local_moved);
  auto archive = open(source);
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->read("x"), std::nullopt);
}

TEST(ZipReader, NamesWithoutTheUtf8FlagAreCodePage437) {
  EXPECT_EQ(zip::cp437_to_utf8("plain.txt"), "plain.txt");
  EXPECT_EQ(zip::cp437_to_utf8("\x80\x81\xE1\xE4\xFB\xFF"), "ÇüßΣ√\u00A0");
  MemoryArchive source(craft_zip({
      CraftedEntry::deflated("files/\x8E.ico", content()),
      CraftedEntry::deflated("files/\xC3\x84.jpg", content(), 0x800),
      CraftedEntry::deflated("bad\xFF", content(), 0x800),
      CraftedEntry::deflated("cut\xE3\x81", content(), 0x800),
  }));
  auto archive = open(source);
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->entries()[0].name, "files/Ä.ico");
  EXPECT_EQ(archive->entries()[1].name, "files/Ä.jpg");
  EXPECT_EQ(archive->entries()[2].name, "bad\uFFFD");
  EXPECT_EQ(archive->entries()[3].name, "cut\uFFFD");  // a cut sequence is one character
  EXPECT_TRUE(archive->read("files/Ä.ico"));
}

// Bytes stated are never taken on trust: an entry is read only as far as the
// limit whatever it claims, and a lie about its size is found by inflating.
TEST(ZipReader, ABombStopsAtTheEntryLimit) {
  const std::vector<std::uint8_t> zeros(80u << 20, 0);
  const std::vector<std::uint8_t> deflated = test::raw_deflate(zeros, 9);
  const std::uint32_t crc = test::crc_of(zeros);
  MemoryArchive source(craft_zip({
      {"claims its size", deflated, crc, static_cast<std::uint32_t>(zeros.size()), 8, 0},
      {"claims a kilobyte", deflated, crc, 1024, 8, 0},
      {"claims just under the limit", deflated, crc, (64u << 20) - 1, 8, 0},
      {"claims 4 GiB", deflated, crc, 0xFFFFFFF0, 8, 0},
  }));
  auto archive = open(source);
  ASSERT_TRUE(archive);
  for (const zip::Entry& entry : archive->entries())
    EXPECT_EQ(archive->read(entry.name), std::nullopt) << entry.name;
}

TEST(ZipReader, StopsAtTheTotalReadAcrossEntries) {
  // Incompressible, so that each entry costs its size twice: read, then
  // inflated.
  const auto data = content(100'000);
  MemoryArchive source(craft_zip({CraftedEntry::deflated("a", data),
                                  CraftedEntry::deflated("b", data),
                                  CraftedEntry::deflated("c", data)}));
  auto archive = open(source, zip::ReadLimits{64u << 20, 400'000});
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->read("a"), data);
  EXPECT_FALSE(archive->read("b"));
  EXPECT_FALSE(archive->read("c"));
  EXPECT_FALSE(archive->read("a")) << "nothing more once the total is spent";
}

// One bomb behind many directory records is many bombs for the price of
// one; entries sharing bytes are refused before any of them is inflated.
TEST(ZipReader, RefusesEntriesThatShareBytesBeforeInflatingAny) {
  const std::vector<std::uint8_t> zeros(64u << 20, 0);
  CraftedEntry bomb{"bomb", test::raw_deflate(zeros, 9), test::crc_of(zeros),
                    static_cast<std::uint32_t>(zeros.size()), 8, 0};
  std::vector<CraftedEntry> shared = {bomb};
  for (int i = 1; i < 200; ++i) {
    CraftedEntry copy = bomb;
    copy.name = "bomb" + std::to_string(i);
    copy.at = 0;
    shared.push_back(std::move(copy));
  }
  // An entry whose header and data lie inside the (stored) data of another.
  const std::vector<std::uint8_t> inner = craft_zip({CraftedEntry::deflated("inner", content(10))});
  const std::size_t inner_bytes = 30 + 5 + test::raw_deflate(content(10)).size();
  std::vector<std::uint8_t> outer = content(100);
  outer.insert(outer.end(), inner.begin(), inner.begin() + inner_bytes);
  CraftedEntry inside = CraftedEntry::deflated("inner", content(10));
  inside.at = 30 + 5 + 100;
  const auto nested = craft_zip({CraftedEntry::stored_as_is("outer", outer), inside});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"200 entries at one bomb", craft_zip(shared)},
      {"an entry inside another", nested},
  };
  for (const Case& c : cases) {
    MemoryArchive source(c.bytes);
    EXPECT_FALSE(open(source)) << c.what;
  }
  MemoryArchive one(craft_zip({bomb, CraftedEntry::stored_as_is("outer", outer)}));
  auto archive = open(one);
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->read("bomb"), zeros) << "each alone is an entry like any other";
  EXPECT_EQ(archive->read("outer"), outer);
}

// What an entry that fails inflated still counts: a checksum found wrong at
// its end does not give its bytes back, and the total once spent stays so.
TEST(ZipReader, ChargesWhatFailingEntriesInflated) {
  const std::vector<std::uint8_t> zeros(8u << 20, 0);
  std::vector<CraftedEntry> entries;
  for (int i = 0; i < 3; ++i)
    entries.push_back({"bad" + std::to_string(i), test::raw_deflate(zeros, 9), test::crc_of(zeros) ^ 1,
                       static_cast<std::uint32_t>(zeros.size()), 8, 0});
  entries.push_back(CraftedEntry::deflated("ok", content()));
  MemoryArchive source(craft_zip(entries));
  auto archive = open(source, zip::ReadLimits{64u << 20, 20u << 20});
  ASSERT_TRUE(archive);
  EXPECT_TRUE(archive->read("ok"));
  EXPECT_FALSE(archive->exhausted());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(archive->read("bad" + std::to_string(i)));
  EXPECT_TRUE(archive->exhausted());
  EXPECT_FALSE(archive->read("ok")) << "nothing more once the total is spent";
}

// The writer's reckoning of what its entries cost a reader holds.
TEST(ZipReader, AnArchiveOfTheWriterCostsNoMoreThanItsReckoning) {
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries = {
      {"files/001_a.ico", content(70'000)}, {"files/002_夜.jpg", content(3)}, {"config.json", {}}};
  MemorySink sink;
  zip::Writer writer(sink);
  std::uint64_t reckoned = zip::OPEN_COST;
  for (const auto& [name, bytes] : entries) {
    ASSERT_TRUE(writer.add(name, bytes));
    reckoned += zip::read_cost(name.size(), bytes.size());
  }
  ASSERT_TRUE(writer.finish());
  MemoryArchive source(sink.bytes());
  auto archive = open(source, zip::ReadLimits{64u << 20, reckoned});
  ASSERT_TRUE(archive);
  for (const auto& [name, bytes] : entries) EXPECT_EQ(archive->read(name), bytes) << name;
  EXPECT_FALSE(archive->exhausted());
}

}  // namespace
