// The picture folder: which entries count as pictures and in what order,
// storing without duplicating content, importing, the Recycle Bin, and the
// nine pictures built into Vorlapan.exe.
#include "app/render/pictures.h"

#include <wincodec.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <expected>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/win/handle.h"
#include "app/win/text.h"
#include "tests/app/support.h"

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using Bytes = std::vector<std::uint8_t>;

// Copies the characters alone, without a closing zero, so "abcd" gives exactly four bytes and the
// lengths compared by the tests are those of the literals.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Replaces whatever the file held. The stream is a temporary, destroyed at the end of the
// statement, so the content is flushed and the file closed before the caller goes on to import,
// store or delete it.
void write_file(const fs::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string, not as an error. Binary mode keeps
// line-end bytes as they are, which the comparisons with picture bytes need.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names directly in a folder, whatever they are.
std::set<std::wstring> names_in(const fs::path& folder) {
  // A set makes the comparison independent of the order in which the file system lists entries. A
  // folder that is missing makes the iterator throw, which fails the test.
  std::set<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().wstring());
  return names;
}

// Each test gets its own root_, with the picture folder two levels below it. Files that must lie
// outside the picture folder go directly under root_ and are still removed with it. The aliases of
// this class further down only give groups of tests their own suite name.
class PictureFolder : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test::fresh_temp_path(L"pictures");
    folder_ = root_ / L"Vorlapan" / L"pictures";
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a leftover that cannot be removed does
    // not fail a test that has passed.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
  fs::path folder_;
};

// Builds what a directory search would report, so entries such as mount points can be tested
// without making them on disk. Windows gives the reparse tag in dwReserved0, and it means
// something only together with FILE_ATTRIBUTE_REPARSE_POINT.
WIN32_FIND_DATAW find_data(const wchar_t* name, DWORD attributes, DWORD reparse_tag = 0) {
  WIN32_FIND_DATAW data{};
  wcscpy_s(data.cFileName, name);
  data.dwFileAttributes = attributes;
  data.dwReserved0 = reparse_tag;
  return data;
}

// Only the last extension counts, in any case, and a name needs something before it: "a.png.txt"
// and ".png" are both refused. Read-only and hidden files are kept. Lower-casing goes beyond
// ASCII, as "Ä Bild.PNG" with the key "ä bild.png" shows.
TEST(PictureEntry, KeepsPlainFilesWithAPictureExtension) {
  struct Case {
    WIN32_FIND_DATAW entry;
    const char* key;  // null: not a picture file
  };
  const Case cases[] = {
      {find_data(L"a.jpg", FILE_ATTRIBUTE_ARCHIVE), "a.jpg"},
      {find_data(L"Ä Bild.PNG", FILE_ATTRIBUTE_NORMAL), "ä bild.png"},
      {find_data(L"ねこ.Jpeg", FILE_ATTRIBUTE_READONLY), "ねこ.jpeg"},
      {find_data(L"x.bmp", FILE_ATTRIBUTE_HIDDEN), "x.bmp"},
      {find_data(L"a.txt", FILE_ATTRIBUTE_NORMAL), nullptr},
      {find_data(L"a.png.txt", FILE_ATTRIBUTE_NORMAL), nullptr},
      {find_data(L".png", FILE_ATTRIBUTE_NORMAL), nullptr},
      {find_data(L"x.jpg", FILE_ATTRIBUTE_DIRECTORY), nullptr},
      {find_data(L"link.jpg", FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK), nullptr},
      {find_data(L"mount.jpg", FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_MOUNT_POINT), nullptr},
      // A reparse point that does not stand for another name is a file.
      {find_data(L"dedup.gif", FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_DEDUP), "dedup.gif"},
  };
  // The key is lower-cased but the path must keep the name's own spelling, so the two expectations
  // below differ for names such as "ねこ.Jpeg".
  const fs::path folder = L"C:\\Data\\pictures";
  for (const Case& c : cases) {
    SCOPED_TRACE(win::to_utf8(c.entry.cFileName));
    const auto file = pictures::entry_of(folder, c.entry);
    if (!c.key) {
      EXPECT_EQ(file, std::nullopt);
      continue;
    }
    // Stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(file);
    EXPECT_EQ(file->key, c.key);
    EXPECT_EQ(file->path, "C:\\Data\\pictures\\" + win::to_utf8(c.entry.cFileName));
  }
}

using PictureList = PictureFolder;

TEST_F(PictureList, ListsPictureFilesByLowerCasedName) {
  for (const wchar_t* name : {L"c.GIF", L"B.png", L"a.jpg", L"a.txt", L"readme"})
    write_file(folder_ / name, "x");
  fs::create_directory(folder_ / L"x.jpg");
  fs::create_directory(folder_ / L"sub");
  write_file(folder_ / L"sub" / L"deeper.png", "x");
  EXPECT_THAT(pictures::list(folder_),
              ElementsAre(folder_ / L"a.jpg", folder_ / L"B.png", folder_ / L"c.GIF"));
}

// Two ways of failing: the path does not exist, or it names a file where a folder is expected.
// Both give an empty list and no error.
TEST_F(PictureList, AnUnreadableFolderListsAsEmpty) {
  EXPECT_THAT(pictures::list(folder_ / L"missing"), IsEmpty());
  write_file(root_ / L"file.jpg", "x");
  EXPECT_THAT(pictures::list(root_ / L"file.jpg"), IsEmpty());
}

using PictureStore = PictureFolder;

// Neither the name nor the extension has to match. The path returned is that of the existing file,
// so a caller must use the result and not the name it asked for.
TEST_F(PictureStore, ReusesAPictureWithTheSameBytesUnderAnyName) {
  write_file(folder_ / L"old name.png", "same bytes");
  const auto stored = pictures::store(folder_, L"new.jpg", bytes_of("same bytes"));
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(*stored, folder_ / L"old name.png");
  EXPECT_EQ(names_in(folder_), std::set<std::wstring>{L"old name.png"});
}

TEST_F(PictureStore, WritesNewContentUnderAFreeName) {
  struct Case {
    const char* content;
    const wchar_t* expected;
  };
  // Equal length, other bytes: a new file beside the one holding the name.
  write_file(folder_ / L"photo.jpg", "aaaa");
  // Neither a text file nor a folder is a picture that could be reused.
  write_file(folder_ / L"note.txt", "bbbb");
  fs::create_directory(folder_ / L"cccc.jpg");
  // The rows share one folder, so their order matters. "abcd" finds photo.jpg taken and becomes
  // photo_2; "bbbb" is only in note.txt, so it is written as photo_3; the second "abcd" finds
  // photo_2 and adds nothing; the empty content therefore gets photo_4, not photo_5.
  const Case cases[] = {
      {"abcd", L"photo_2.jpg"},
      {"bbbb", L"photo_3.jpg"},
      {"abcd", L"photo_2.jpg"},  // now it is there
      {"", L"photo_4.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const auto stored = pictures::store(folder_, L"photo.jpg", bytes_of(c.content));
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(*stored, folder_ / c.expected);
    EXPECT_EQ(read_file(*stored), c.content);
  }
  // The file that held the name first must come through all four calls unchanged.
  EXPECT_EQ(read_file(folder_ / L"photo.jpg"), "aaaa");
}

// Picture loaders of one name run at the same time: each takes its name by
// making its file, so none writes over another's picture.
TEST_F(PictureStore, PicturesOfOneNameStoredAtOnceEachKeepTheirOwnFile) {
  constexpr int kLoaders = 16;
  // Each loader writes 64 KiB of one letter, 'A' for 0 up to 'P' for 15. Any two contents differ
  // in every byte, so none can be reused for another and a file mixed from two writers would show.
  const auto content = [](int i) { return std::string(64 * 1024, static_cast<char>('A' + i)); };
  // One slot per loader, sized beforehand, so the loaders write to separate elements and need no
  // lock.
  std::vector<std::expected<fs::path, std::string>> stored(kLoaders);
  test::at_once(kLoaders, [&](int i) {
    stored[i] = pictures::store(folder_, L"同じ名前.png", bytes_of(content(i)));
  });
  std::set<fs::path> paths;
  for (int i = 0; i < kLoaders; ++i) {
    ASSERT_TRUE(stored[i]) << stored[i].error();
    EXPECT_EQ(read_file(*stored[i]), content(i)) << i;
    paths.insert(*stored[i]);
  }
  // Sixteen different paths prove that no two loaders were given the same file. Sixteen names in
  // the folder prove in addition that nothing else, such as a half-written file, was left behind.
  EXPECT_EQ(paths.size(), std::size_t{kLoaders});
  EXPECT_EQ(names_in(folder_).size(), std::size_t{kLoaders});
}

TEST_F(PictureStore, CreatesTheFolderOrGivesTheSystemError) {
  const fs::path deep = root_ / L"new" / L"deeper" / L"pictures";
  const auto stored = pictures::store(deep, L"ねこ.jpg", bytes_of("cat"));
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(*stored, deep / L"ねこ.jpg");
  EXPECT_EQ(read_file(*stored), "cat");

  // A file stands where a parent folder would have to be, so the folder cannot be created. The
  // call must then return the system's message, recognised by its "(os error " part, instead of
  // throwing.
  write_file(root_ / L"blocker", "x");
  const auto blocked = pictures::store(root_ / L"blocker" / L"pictures", L"a.jpg", bytes_of("a"));
  ASSERT_FALSE(blocked);
  EXPECT_THAT(blocked.error(), HasSubstr("(os error "));
}

using PictureImport = PictureFolder;

TEST_F(PictureImport, APictureInTheFolderStaysWhereItIs) {
  write_file(folder_ / L"Kot.png", "k");
  // The same folder spelt in another case. The result is compared as a path, which is
  // case-sensitive, so this also checks that the caller's own spelling comes back and not that of
  // the disk.
  const fs::path named_otherwise = root_ / L"VORLAPAN" / L"Pictures" / L"Kot.png";
  EXPECT_EQ(pictures::import(named_otherwise, folder_), named_otherwise);
  // Not even read: one that is not there is given back all the same.
  EXPECT_EQ(pictures::import(folder_ / L"gone.png", folder_ / L""), folder_ / L"gone.png");
  EXPECT_EQ(names_in(folder_), std::set<std::wstring>{L"Kot.png"});
}

// The name is already taken by other content, so the first import is numbered. The second must
// compare against 海_2.jpg, find equal bytes and return it; otherwise each import of one picture
// would add a copy.
TEST_F(PictureImport, CopiesAPictureFromElsewhereOnce) {
  fs::create_directories(root_ / L"elsewhere");
  const fs::path outside = root_ / L"elsewhere" / L"海.jpg";
  write_file(outside, "sea");
  write_file(folder_ / L"海.jpg", "another sea");
  const auto first = pictures::import(outside, folder_);
  const auto second = pictures::import(outside, folder_);
  EXPECT_EQ(first, folder_ / L"海_2.jpg");
  EXPECT_EQ(second, first);
  EXPECT_EQ(read_file(folder_ / L"海_2.jpg"), "sea");
  EXPECT_EQ(names_in(folder_), (std::set<std::wstring>{L"海.jpg", L"海_2.jpg"}));
}

// Three causes: the source is missing, the source is a folder path with no file name, and the
// target folder cannot be created because a file is in its way. None may leave anything in the
// picture folder.
TEST_F(PictureImport, GivesNothingWhenItCannotReadOrStore) {
  write_file(root_ / L"a.png", "a");
  write_file(root_ / L"blocker", "x");
  EXPECT_EQ(pictures::import(root_ / L"missing.png", folder_), std::nullopt);
  EXPECT_EQ(pictures::import(root_ / L"", folder_), std::nullopt);
  EXPECT_EQ(pictures::import(root_ / L"a.png", root_ / L"blocker" / L"pictures"), std::nullopt);
  EXPECT_THAT(names_in(folder_), IsEmpty());
}

// A file of `length` bytes, holding nothing but its length: the file system
// keeps it without writing it out.
fs::path sized_file(const fs::path& path, std::uint64_t length) {
  // Resizing needs a file that exists, so an empty one is made first. The bytes added by the
  // resize read as zeros.
  write_file(path, "");
  fs::resize_file(path, length);
  return path;
}

// A file of exactly the limit is taken; one byte more and it is refused,
// whatever it holds and without a byte of it being read.
TEST_F(PictureImport, AFileLongerThanTheLimitIsRefusedBeforeItIsRead) {
  fs::create_directories(root_ / L"elsewhere");
  const fs::path at_limit = root_ / L"elsewhere" / L"limit.png";
  write_file(at_limit, "12345");
  // The third argument replaces the default limit, so the edge can be tested with tiny files: five
  // bytes pass a limit of 5, six do not.
  EXPECT_EQ(pictures::import(at_limit, folder_, 5), folder_ / L"limit.png");
  write_file(at_limit, "123456");
  EXPECT_EQ(pictures::import(at_limit, folder_, 5), std::nullopt);

  const fs::path huge =
      sized_file(root_ / L"elsewhere" / L"huge.png", pictures::MAX_FILE_BYTES + 1);
  const test::PeakMemory before = test::peak_memory();
  // If the measurement failed and gave zeros, the difference below would be zero and the bound
  // would hold without proving anything.
  ASSERT_GT(before.working_set, 0u);
  EXPECT_EQ(pictures::import(huge, folder_), std::nullopt);
  const test::PeakMemory after = test::peak_memory();
  // Loading the file would add more than MAX_FILE_BYTES, over four times this bound, while the
  // normal small allocations of an import stay well below it.
  EXPECT_LT(after.committed - before.committed, pictures::MAX_FILE_BYTES / 4);
  EXPECT_EQ(names_in(folder_), std::set<std::wstring>{L"limit.png"});
}

// Importing a large picture, and importing it again (compared with the copy
// already there), never holds the whole of it in memory.
TEST_F(PictureImport, ALargePictureIsCopiedAndComparedAPieceAtATime) {
  fs::create_directories(root_ / L"elsewhere");
  constexpr std::uint64_t length = 48ull << 20;
  const fs::path large = sized_file(root_ / L"elsewhere" / L"large.bmp", length);
  {
    // Opening for reading and writing keeps the existing content; writing alone would cut the file
    // to nothing. The four bytes land at the very end, so the length stays 48 MiB. The block
    // closes the stream, so the tail is in the file before the import starts.
    std::fstream end(large, std::ios::binary | std::ios::in | std::ios::out);
    end.seekp(static_cast<std::streamoff>(length - 4));
    end << "tail";
  }
  const test::PeakMemory before = test::peak_memory();
  ASSERT_GT(before.working_set, 0u);
  const auto first = pictures::import(large, folder_);
  const auto second = pictures::import(large, folder_);
  // Must be taken before the checks below: read_file loads the whole 48 MiB copy and would raise
  // the peak itself.
  const test::PeakMemory after = test::peak_memory();
  EXPECT_EQ(first, folder_ / L"large.bmp");
  EXPECT_EQ(second, first);
  EXPECT_EQ(fs::file_size(folder_ / L"large.bmp"), length);
  EXPECT_EQ(read_file(folder_ / L"large.bmp").substr(length - 4), "tail");
  // A quarter of the length is 12 MiB. Holding the file whole, even once and in either of the two
  // imports, would need 48 MiB and break the bound.
  EXPECT_LT(after.committed - before.committed, length / 4);
  EXPECT_LT(after.working_set - before.working_set, length / 4);
}

using RecycleBin = PictureFolder;

TEST_F(RecycleBin, AnswersYesOnlyWhenTheFileIsGone) {
  const fs::path picture = folder_ / L"捨てる.png";
  write_file(picture, "x");
  EXPECT_TRUE(pictures::delete_to_recycle_bin(picture));
  EXPECT_FALSE(fs::exists(picture));
  // The file is already gone, so the second call has moved nothing and must answer no.
  EXPECT_FALSE(pictures::delete_to_recycle_bin(picture));
}

TEST_F(RecycleBin, APictureOpenInAnotherProgramStays) {
  const fs::path picture = folder_ / L"open.png";
  write_file(picture, "x");
  // A share mode of 0 refuses every other open, including one for deleting, as long as the handle
  // lives. It is closed at the end of the test body, before TearDown removes the folder.
  const win::UniqueHandle held(
      CreateFileW(picture.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  EXPECT_FALSE(pictures::delete_to_recycle_bin(picture));
  EXPECT_TRUE(fs::exists(picture));
}

// What came of deleting a file the Recycle Bin cannot take, with the shell's
// question answered by the button `answer` (IDYES or IDNO).
enum Outcome { kAsked = 1, kMoved = 2, kStillThere = 4 };
// Returns the Outcome flags combined, to be used as a process exit code. The deletion runs on its
// own thread because it blocks while the shell's question is open; this thread looks for that
// question and presses the button.
int delete_answering(const fs::path& picture, int answer) {
  std::atomic<bool> done = false;
  std::atomic<DWORD> thread_id = 0;
  bool moved = false;
  std::thread deleting([&] {
    thread_id = GetCurrentThreadId();
    moved = pictures::delete_to_recycle_bin(picture);
    done = true;
  });
  while (!thread_id) Sleep(1);
  bool asked = false;
  // Looks about every 10 ms, for some ten seconds at most, and ends early once a question is
  // answered or the deletion returns without asking.
  for (int i = 0; i < 1000 && !done && !asked; ++i) {
    HWND question = nullptr;
    EnumThreadWindows(
        thread_id,
        [](HWND window, LPARAM found) -> BOOL {
          // #32770 is the window class of system dialog boxes. The lambda captures nothing, as a
          // Windows callback must, so the found window goes out through the LPARAM.
          wchar_t name[16] = {};
          GetClassNameW(window, name, 16);
          if (IsWindowVisible(window) && std::wstring_view(name) == L"#32770")
            *reinterpret_cast<HWND*>(found) = window;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&question));
    if (question) {
      asked = true;
      // Posted, not sent, so this thread does not wait for whatever the click sets off in the
      // deleting thread.
      PostMessageW(GetDlgItem(question, answer), BM_CLICK, 0, 0);
    }
    Sleep(10);
  }
  // `moved` is a plain bool written by the other thread; joining first is what makes it valid to
  // read below.
  deleting.join();
  return (asked ? kAsked : 0) | (moved ? kMoved : 0) |
         (GetFileAttributesW(picture.c_str()) != INVALID_FILE_ATTRIBUTES ? kStillThere : 0);
}

// The user agreed to a move into the Recycle Bin, not to losing the file:
// where the bin cannot take it, the shell asks before destroying it. Wine
// keeps its bin in the folder XDG_DATA_HOME names, read once per process,
// so each case runs in a process of its own with a folder that cannot be.
TEST_F(RecycleBin, AFileTheBinCannotTakeIsDestroyedOnlyWhenTheUserSaysSo) {
  struct Case {
    const char* what;
    int answer;
    int outcome;
  };
  // The flags add up to the exit code expected of each process: asked and still there is 1 | 4 =
  // 5, asked and moved is 1 | 2 = 3.
  const Case cases[] = {
      {"no: it stays", IDNO, kAsked | kStillThere},
      {"yes: it is gone", IDYES, kAsked | kMoved},
  };
  const fs::path picture = folder_ / L"消せない.png";
  for (const Case& c : cases) {
    // Written for each case, since an answer of yes takes the file away.
    write_file(picture, "x");
    EXPECT_EXIT(
        {
          SetEnvironmentVariableW(L"XDG_DATA_HOME", L"/dev/null/no-bin");
          std::exit(delete_answering(picture, c.answer));
        },
        testing::ExitedWithCode(c.outcome), "")
        << c.what;
  }
}

// --- The built-in pictures --------------------------------------------------

using Rgb = std::array<int, 3>;

struct BuiltinRow {
  const char* name;
  model::Fit fit;
  std::uint32_t width;
  std::uint32_t height;
  Rgb mean;  // tells pictures of one size apart: cork is brown, grass green
};

// The order is part of the expectation: results are compared with this table by index, and a later
// test takes entry 0 as the cork board and entry 8 as the cat. The first six pictures are tiles,
// the last three fill the screen.
const BuiltinRow BUILTIN_TABLE[] = {
    {"コルク板.jpg", model::Fit::tile, 512, 512, {150, 104, 61}},
    {"畳.jpg", model::Fit::tile, 512, 512, {183, 184, 123}},
    {"アルミ板.jpg", model::Fit::tile, 512, 512, {196, 199, 204}},
    {"砂.jpg", model::Fit::tile, 512, 512, {215, 194, 152}},
    {"芝.jpg", model::Fit::tile, 512, 512, {88, 144, 52}},
    {"犬.jpg", model::Fit::tile, 512, 512, {228, 213, 188}},
    {"ひまわり畑.jpg", model::Fit::fill, 1920, 1047, {131, 147, 105}},
    {"氷の海.jpg", model::Fit::fill, 1920, 1047, {142, 173, 199}},
    {"ねこ.jpg", model::Fit::fill, 1920, 1072, {186, 140, 111}},
};

// The program's own resources, read from the Vorlapan.exe built beside the
// tests.
class ProgramModule {
 public:
  ProgramModule() {
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    path_ = fs::path(own).parent_path() / L"Vorlapan.exe";
    // Loaded as data only: no code of the program runs and its imports are not resolved, but its
    // resources can be read. On failure the handle stays null, which Builtins::SetUp checks.
    module_ = LoadLibraryExW(path_.c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  }
  // The destructor frees the module, so a copy would free it twice.
  ProgramModule(const ProgramModule&) = delete;
  ProgramModule& operator=(const ProgramModule&) = delete;
  ~ProgramModule() {
    if (module_) FreeLibrary(module_);
  }
  HMODULE get() const { return module_; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  HMODULE module_ = nullptr;
};

// The defaults are what is reported for bytes that are no JPEG or whose walk ends before a frame
// header: a size of 0 x 0 and no components.
struct JpegHeader {
  bool jfif = false;
  bool baseline = false;
  int components = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Walks the marker segments up to the first frame header.
JpegHeader jpeg_header(std::span<const std::uint8_t> b) {
  JpegHeader header;
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return header;
  for (std::size_t i = 2; i + 4 <= b.size() && b[i] == 0xFF;) {
    const std::uint8_t marker = b[i + 1];
    // Big-endian, and it counts its own two bytes but not the marker's two. A segment at 2 with
    // length 16 therefore ends at 2 + 2 + 16 = 20, where the next marker starts.
    const std::size_t length = std::size_t{b[i + 2]} << 8 | b[i + 3];
    if (i + 2 + length > b.size()) break;
    // Only an APP0 segment directly after the start marker counts. A length of 7 covers the length
    // field and the five identifier bytes. The explicit 5 keeps the identifier's zero byte in the
    // comparison.
    if (marker == 0xE0 && i == 2 && length >= 7)
      header.jfif = std::string_view(reinterpret_cast<const char*>(&b[i + 4]), 5) ==
                    std::string_view("JFIF\0", 5);
    // C0 to CF are frame headers except C4, C8 and CC, which hold Huffman tables, a reserved code
    // and arithmetic coding settings.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      header.baseline = marker == 0xC0;
      // Byte i + 4 is the sample precision and is passed over. The height comes before the width.
      header.height = std::uint32_t{b[i + 5]} << 8 | b[i + 6];
      header.width = std::uint32_t{b[i + 7]} << 8 | b[i + 8];
      header.components = b[i + 9];
      break;
    }
    i += 2 + length;
  }
  return header;
}

struct Decoded {
  UINT width = 0;
  UINT height = 0;
  Rgb mean{};
};

// The size and mean colour of the bytes decoded by WIC; none when it cannot.
std::optional<Decoded> decode(std::span<const std::uint8_t> bytes) {
  win::ComPtr<IWICImagingFactory> factory;
  win::ComPtr<IWICStream> stream;
  win::ComPtr<IWICBitmapDecoder> decoder;
  win::ComPtr<IWICBitmapFrameDecode> frame;
  win::ComPtr<IWICFormatConverter> converter;
  // Each step uses the object made by the one before, and || stops at the first failure, so no
  // null pointer is called. COM must already be initialised on this thread, which Builtins::SetUp
  // does. The stream reads the caller's bytes in place, so they must outlive it.
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&factory))) ||
      FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                          static_cast<DWORD>(bytes.size()))) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom)))
    return std::nullopt;
  Decoded decoded;
  if (FAILED(converter->GetSize(&decoded.width, &decoded.height))) return std::nullopt;
  std::vector<BYTE> pixels(std::size_t{decoded.width} * decoded.height * 4);
  // A picture without pixels counts as undecodable, which also keeps the division by the pixel
  // count below from dividing by zero.
  if (pixels.empty() ||
      FAILED(converter->CopyPixels(nullptr, decoded.width * 4, static_cast<UINT>(pixels.size()),
                                   pixels.data())))
    return std::nullopt;
  std::array<std::uint64_t, 3> sums{};
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    // The converter gives blue, green, red, alpha, while Rgb starts with red, so offsets 2, 1, 0
    // go to sums 0, 1, 2.
    sums[0] += pixels[i + 2];
    sums[1] += pixels[i + 1];
    sums[2] += pixels[i];
  }
  // Half the count is added to round to the nearest value: a sum of 10 over 4 pixels gives (10 +
  // 2) / 4 = 3, where plain division would give 2.
  const std::uint64_t count = pixels.size() / 4;
  for (std::size_t c = 0; c < 3; ++c)
    decoded.mean[c] = static_cast<int>((sums[c] + count / 2) / count);
  return decoded;
}

class Builtins : public PictureFolder {
 protected:
  void SetUp() override {
    PictureFolder::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the module
    // without checking it again.
    ASSERT_TRUE(program_.get()) << win::to_utf8(program_.path().wstring())
                                << " is built with the tests and holds the pictures";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  void TearDown() override {
    CoUninitialize();
    PictureFolder::TearDown();
  }
  // A member of the fixture, so the module stays loaded from before SetUp until after TearDown and
  // its resources can be read during the whole test.
  ProgramModule program_;
};

TEST_F(Builtins, TheProgramHoldsNineDecodableJpegFilesInTableOrder) {
  const auto builtins = pictures::builtin_pictures(program_.get());
  // Fatal, because the loop indexes BUILTIN_TABLE by the position in the result.
  ASSERT_EQ(builtins.size(), std::size(BUILTIN_TABLE));
  std::set<std::string> distinct;  // strings: GCC misreads a set of byte vectors
  for (std::size_t i = 0; i < builtins.size(); ++i) {
    const BuiltinRow& row = BUILTIN_TABLE[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(builtins[i].name, row.name);
    EXPECT_EQ(builtins[i].fit, row.fit);
    const JpegHeader header = jpeg_header(builtins[i].bytes);
    EXPECT_TRUE(header.jfif);
    EXPECT_TRUE(header.baseline);
    EXPECT_EQ(header.components, 3);
    const auto decoded = decode(builtins[i].bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, row.width);
    EXPECT_EQ(decoded->height, row.height);
    // A tolerance of 6 allows for small differences between decoders and still separates the
    // pictures: sand may have a red of 209 to 221, the dog 222 to 234.
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(decoded->mean[c], row.mean[c], 6) << c;
    distinct.emplace(builtins[i].bytes.begin(), builtins[i].bytes.end());
  }
  // Storing reuses equal bytes, so two equal pictures would share one file.
  EXPECT_EQ(distinct.size(), builtins.size());
}

TEST_F(Builtins, AModuleWithoutThePicturesHasTheirRowsButNoBytes) {
  // The test program itself carries no pictures.
  const auto builtins = pictures::builtin_pictures(GetModuleHandleW(nullptr));
  for (std::size_t i = 0; i < builtins.size(); ++i) {
    EXPECT_EQ(builtins[i].name, BUILTIN_TABLE[i].name);
    EXPECT_TRUE(builtins[i].bytes.empty());
  }
  // Called without a module it must also find no bytes here, and a row without bytes must not
  // become an empty file.
  pictures::install_builtins(folder_);
  EXPECT_THAT(names_in(folder_), IsEmpty());
}

TEST_F(Builtins, InstallingWritesOnlyWhatIsMissing) {
  const auto builtins = pictures::builtin_pictures(program_.get());
  std::set<std::wstring> all;
  for (const BuiltinRow& row : BUILTIN_TABLE) all.insert(win::to_utf16(row.name));

  pictures::install_builtins(folder_, program_.get());
  EXPECT_EQ(names_in(folder_), all);
  for (const auto& builtin : builtins) {
    const std::string content = read_file(folder_ / win::to_utf16(builtin.name));
    // Where char is signed, the first JPEG byte 0xFF reads as -1 and would never equal 255, so it
    // is cast before comparing.
    EXPECT_TRUE(std::ranges::equal(content, builtin.bytes, [](char a, std::uint8_t b) {
      return std::uint8_t(a) == b;
    })) << builtin.name;
  }

  // A built-in under another name stays the only copy; a deleted one comes
  // back; a foreign file holding a built-in's name makes it arrive numbered.
  fs::rename(folder_ / L"ねこ.jpg", folder_ / L"うちの猫.jpg");
  fs::remove(folder_ / L"犬.jpg");
  write_file(folder_ / L"畳.jpg", "a foreign picture");
  pictures::install_builtins(folder_, program_.get());
  // Ten names result: the nine, less ねこ.jpg, plus うちの猫.jpg and 畳_2.jpg. 犬.jpg needs no line of its
  // own, as it is already among the nine and must have come back.
  std::set<std::wstring> expected = all;
  expected.erase(L"ねこ.jpg");
  expected.insert(L"うちの猫.jpg");
  expected.insert(L"畳_2.jpg");
  EXPECT_EQ(names_in(folder_), expected);
  EXPECT_EQ(read_file(folder_ / L"畳.jpg"), "a foreign picture");
}

// The folder filled by single store calls is the reference. Of the eleven kinds of outcome none is
// spelt out; the bulk installation only has to end with the same names and contents.
TEST_F(Builtins, InstallingWithOneListingEndsAsStoringEachInTurn) {
  const auto builtins = pictures::builtin_pictures(program_.get());
  // The same start in two folders: a built-in under another name, a file as
  // long as a built-in but not it, a foreign file under a built-in's name,
  // and unrelated pictures.
  const fs::path by_store = root_ / L"by store";
  auto prepare = [&](const fs::path& folder) {
    fs::create_directories(folder);
    const auto& cat = builtins[8].bytes;
    write_file(folder / L"うちの猫.jpg", std::string(cat.begin(), cat.end()));
    std::string lookalike(builtins[0].bytes.begin(), builtins[0].bytes.end());
    // Flipping one bit of the last byte keeps the length, so a comparison by size, or one that
    // stops before the end, would wrongly take this file for the cork board.
    lookalike.back() ^= 1;
    write_file(folder / L"a_lookalike.jpg", lookalike);
    write_file(folder / L"砂.jpg", "a foreign picture");
    for (int i = 0; i < 20; ++i) write_file(folder / (L"p" + std::to_wstring(i) + L".png"), "x");
  };
  prepare(folder_);
  prepare(by_store);

  pictures::install_builtins(folder_, program_.get());
  // In table order, the order in which the installation must appear to have worked, since
  // numbering depends on which names are already taken.
  for (const auto& builtin : builtins)
    ASSERT_TRUE(pictures::store(by_store, win::to_utf16(builtin.name), builtin.bytes));

  const std::set<std::wstring> names = names_in(by_store);
  EXPECT_EQ(names_in(folder_), names);
  // The name sets were just compared, so going through one of them covers both folders.
  for (const std::wstring& name : names)
    EXPECT_EQ(read_file(folder_ / name), read_file(by_store / name)) << win::to_utf8(name);
}

TEST(BuiltinByName, MatchesTheFileNameInAnyFolderIgnoringAsciiCase) {
  struct Case {
    std::string_view path;
    const char* name;  // null: no built-in
  };
  // Both separators are accepted, even mixed. The whole last component must match: "子ねこ.jpg"
  // merely ends in a built-in's name, ".jpeg" is another name than ".jpg", and a path with a
  // trailing backslash has no file name left.
  const Case cases[] = {
      {"D:\\Photos\\ねこ.jpg", "ねこ.jpg"},
      {"C:/Users/me/畳.JPG", "畳.jpg"},
      {"ひまわり畑.Jpg", "ひまわり畑.jpg"},
      {"C:\\a/b\\犬.jpg", "犬.jpg"},
      {"D:\\ねこ.jpeg", nullptr},
      {"D:\\ねこ.jpg\\", nullptr},
      {"D:\\ねこ.jpg\\other.png", nullptr},
      {"D:\\子ねこ.jpg", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto found = pictures::builtin_by_name(c.path);
    if (!c.name) {
      EXPECT_EQ(found, std::nullopt);
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, c.name);
  }
  // The fit must belong to the picture found and not be one fixed value, so one picture of each
  // kind is looked up.
  const auto cat = pictures::builtin_by_name("E:\\x\\ねこ.jpg");
  ASSERT_TRUE(cat);
  EXPECT_EQ(cat->fit, model::Fit::fill);
  EXPECT_EQ(pictures::builtin_by_name("芝.jpg")->fit, model::Fit::tile);
}

}  // namespace
