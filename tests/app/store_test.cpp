// The configuration store on a real file system: outcomes of a load, the
// .tmp and .bak files of a save, and the texts of every failure.
#include "app/store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "app/win/error.h"
#include "app/win/text.h"
#include "tests/app/support.h"

// Larger allocations fail on this thread, as they do when memory runs out.
// The library's operator delete frees with free(), which fits the malloc here.
thread_local std::size_t refuse_allocations_over = SIZE_MAX;

// Replaces the global operator new, so growth of strings and vectors goes through it as well. The
// limit is per thread: other threads keep SIZE_MAX, which no size exceeds, and are not refused
// here.
void* operator new(std::size_t size) {
  if (size > refuse_allocations_over) throw std::bad_alloc();
  // malloc(0) may return null, which would read as a failure; a zero-sized request must still give
  // a block, so it asks for one byte.
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

namespace {

namespace fs = std::filesystem;

// A fresh data folder of the test's own in the temporary folder.
class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    // fresh_temp_path only clears the place and returns its path. Without the next step the
    // streams in write() would fail to open, and they report nothing.
    dir_ = test::fresh_temp_path(L"store");
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The overload taking an error code keeps a file that is still held from throwing out of the
    // teardown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path file(const wchar_t* name) const { return dir_ / name; }
  std::string path_text(const wchar_t* name) const { return win::to_utf8(file(name).wstring()); }

  // Replaces what the file held. Binary mode keeps line ends as given, so read() can be compared
  // byte for byte, and the temporary stream closes at the end of the statement, before the store
  // opens the file.
  void write(const wchar_t* name, std::string_view bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, just like an empty one, so tests that care about the
  // difference ask fs::exists as well.
  std::string read(const wchar_t* name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

// Needs the first-run configuration to have at least one tab. Different names give different JSON,
// which is how the tests tell whose text a file holds.
model::Config config_with_tab(std::string name) {
  model::Config c = model::first_run_config();
  c.library.tabs[0].name = std::move(name);
  return c;
}

std::string missing_file_error() { return win::os_error_text(ERROR_FILE_NOT_FOUND); }

TEST_F(StoreTest, ReadErrorsAreTheSystemsWithTheirCode) {
  EXPECT_EQ(store::read_config_file(file(L"config.json")).error(), missing_file_error());
  // ERROR_FILE_NOT_FOUND is 2. Only the suffix is pinned, since the wording before it follows the
  // system's language.
  EXPECT_NE(missing_file_error().find(" (os error 2)"), std::string::npos);

  // The byte FF occurs nowhere in UTF-8. Apart from it the text is well-formed JSON, so the error
  // must come from the encoding check and not from the parser.
  write(L"config.json", "{\"version\":1,\"name\":\"\xFF\"}");
  EXPECT_EQ(store::read_config_file(file(L"config.json")).error(),
            "stream did not contain valid UTF-8");

  // Column 2 is the closing brace, where the object ends without the field.
  write(L"config.json", "{}");
  EXPECT_EQ(store::read_config_file(file(L"config.json")).error(),
            "missing field `version` at line 1 column 2");
}

TEST_F(StoreTest, NoFileIsAFirstRun) {
  EXPECT_TRUE(std::holds_alternative<store::FirstRun>(store::load(dir_)));
}

TEST_F(StoreTest, LoadedRestoredAndFailed) {
  const model::Config good = config_with_tab("good");
  write(L"config.json", model::config_to_json(good));
  auto outcome = store::load(dir_);
  ASSERT_TRUE(std::holds_alternative<store::Loaded>(outcome));
  EXPECT_EQ(std::get<store::Loaded>(outcome).config, good);

  write(L"config.json", "not json");
  write(L"config.json.bak", model::config_to_json(good));
  outcome = store::load(dir_);
  ASSERT_TRUE(std::holds_alternative<store::Restored>(outcome));
  EXPECT_EQ(std::get<store::Restored>(outcome).config, good);
  EXPECT_EQ(read(L"config.json"), "not json");  // a load writes nothing

  // With the .bak gone neither file can be used, and the message must give both reasons,
  // config.json's first.
  fs::remove(file(L"config.json.bak"));
  outcome = store::load(dir_);
  ASSERT_TRUE(std::holds_alternative<store::Failed>(outcome));
  // The n of "not json" begins like null, but the o in column 2 does not continue it, hence the
  // parser's position.
  EXPECT_EQ(std::get<store::Failed>(outcome).message,
            "設定ファイルを読み込めません。\n" + path_text(L"config.json") +
                ": expected ident at line 1 column 2\n" + path_text(L"config.json.bak") + ": " +
                missing_file_error());
}

// A missing config.json alone does not make a first run: as long as a .bak exists, the load must
// answer with it.
TEST_F(StoreTest, OnlyTheBackupLeftIsRestored) {
  const model::Config good = config_with_tab("bak");
  write(L"config.json.bak", model::config_to_json(good));
  auto outcome = store::load(dir_);
  ASSERT_TRUE(std::holds_alternative<store::Restored>(outcome));
  // The next save moves the new text in and leaves the .bak alone.
  ASSERT_TRUE(store::save(dir_, config_with_tab("new")));
  EXPECT_EQ(read(L"config.json"), model::config_to_json(config_with_tab("new")));
  EXPECT_EQ(read(L"config.json.bak"), model::config_to_json(good));
}

TEST_F(StoreTest, InvalidUtf8WithoutBackupFails) {
  // C3 opens a two-byte sequence, and 28, an opening parenthesis, cannot continue it.
  write(L"config.json", "\xC3\x28");
  const auto outcome = store::load(dir_);
  ASSERT_TRUE(std::holds_alternative<store::Failed>(outcome));
  EXPECT_EQ(std::get<store::Failed>(outcome).message,
            "設定ファイルを読み込めません。\n" + path_text(L"config.json") +
                ": stream did not contain valid UTF-8\n" + path_text(L"config.json.bak") + ": " +
                missing_file_error());
}

// Holds the limit for one scope, also when an ASSERT returns early. The end sets SIZE_MAX and not
// the value from before, so a nested limit would lift the outer one too; it must also end on the
// thread that made it.
struct AllocationLimit {
  explicit AllocationLimit(std::size_t bytes) { refuse_allocations_over = bytes; }
  ~AllocationLimit() { refuse_allocations_over = SIZE_MAX; }
};

TEST_F(StoreTest, RunningOutOfMemoryWhileReadingIsAReadError) {
  const std::string out_of_memory = win::os_error_text(ERROR_NOT_ENOUGH_MEMORY);
  const model::Config small = config_with_tab("small");
  // The name alone is 1,048,576 bytes, four times the limit of 262,144 set below. It has to be
  // built and written before the limit, or this thread's own allocation would be refused.
  write(L"config.json", model::config_to_json(config_with_tab(std::string(1 << 20, 'x'))));
  write(L"config.json.bak", model::config_to_json(small));
  const std::string failed = "設定ファイルを読み込めません。\n" + path_text(L"config.json") + ": " +
                             out_of_memory + "\n" + path_text(L"config.json.bak") + ": " +
                             missing_file_error();
  const AllocationLimit limit(256 * 1024);

  // The refused allocation must come back as an error text; a bad_alloc escaping from the read
  // would end the test here.
  EXPECT_EQ(store::read_config_file(file(L"config.json")).error(), out_of_memory);
  // The limit still holds, but the .bak is small enough to be read under it, so memory running out
  // on one file does not cost the other.
  auto outcome = store::load(dir_);
  ASSERT_TRUE(std::holds_alternative<store::Restored>(outcome));
  EXPECT_EQ(std::get<store::Restored>(outcome).config, small);

  fs::remove(file(L"config.json.bak"));
  outcome = store::load(dir_);
  ASSERT_TRUE(std::holds_alternative<store::Failed>(outcome));
  EXPECT_EQ(std::get<store::Failed>(outcome).message, failed);
}

TEST_F(StoreTest, ConfigJsonAsAFolderExistsButCannotBeRead) {
  // The name is taken, so this is not a first run, yet there is no file to read. Which system code
  // results is left open below; only the path and the form of the error are checked.
  fs::create_directory(file(L"config.json"));
  const auto outcome = store::load(dir_);
  ASSERT_TRUE(std::holds_alternative<store::Failed>(outcome));
  const std::string& message = std::get<store::Failed>(outcome).message;
  EXPECT_NE(message.find(path_text(L"config.json") + ": "), std::string::npos);
  EXPECT_NE(message.find("(os error "), std::string::npos);

  write(L"config.json.bak", model::config_to_json(config_with_tab("bak")));
  EXPECT_TRUE(std::holds_alternative<store::Restored>(store::load(dir_)));
}

TEST_F(StoreTest, SavesGoThroughTheTempFileAndKeepTheLastAsBackup) {
  const model::Config first = config_with_tab("one");
  const model::Config second = config_with_tab("two");
  ASSERT_TRUE(store::save(dir_, first));
  EXPECT_EQ(read(L"config.json"), model::config_to_json(first));
  EXPECT_FALSE(fs::exists(file(L"config.json.bak")));  // the first save only moves
  EXPECT_FALSE(fs::exists(file(L"config.json.tmp")));

  ASSERT_TRUE(store::save(dir_, second));
  EXPECT_EQ(read(L"config.json"), model::config_to_json(second));
  EXPECT_EQ(read(L"config.json.bak"), model::config_to_json(first));
  EXPECT_FALSE(fs::exists(file(L"config.json.tmp")));

  // Only one older text is kept: saving the same configuration twice pushes "one" out of the .bak
  // and leaves both files equal.
  ASSERT_TRUE(store::save(dir_, second));
  EXPECT_EQ(read(L"config.json.bak"), read(L"config.json"));
}

// A replace may be carried out as two renames, config.json to .bak and then
// .tmp to config.json; the .tmp is whole before either. A kill between them
// leaves the newest configuration only in the .tmp, which the next load
// makes config.json.
TEST_F(StoreTest, ALoadFinishesASaveKilledBetweenItsRenames) {
  const std::string older = model::config_to_json(config_with_tab("older"));
  const std::string newer = model::config_to_json(config_with_tab("newer"));
  // Half of the JSON lacks its closing brace and cannot be parsed, so a load must not take it for
  // a finished save.
  const std::string torn = newer.substr(0, newer.size() / 2);
  struct Case {
    const char* name;
    std::optional<std::string> config, backup, temp;
    std::optional<std::string> loaded;  // the configuration started with; none: restored
    std::optional<std::string> config_after, temp_after;
  };
  // In the first case config.json is gone and the .tmp is whole: newer is loaded, becomes
  // config.json and the .tmp disappears. In the third, config.json still exists, so older is
  // loaded and the whole .tmp stays where it is. In the last, the .tmp is torn, so the .bak is
  // used and nothing on disk changes.
  const Case cases[] = {
      {"between the renames", std::nullopt, older, newer, newer, newer, std::nullopt},
      {"in the first save after a restoring start", std::nullopt, "not json", newer, newer, newer,
       std::nullopt},
      {"before the replace", older, std::nullopt, newer, older, older, newer},
      {"while writing the .tmp, config.json gone", std::nullopt, older, torn, std::nullopt,
       std::nullopt, torn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An absent value writes no file, so a file left by the case before would otherwise count as
    // part of this one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (c.config) write(L"config.json", *c.config);
    if (c.backup) write(L"config.json.bak", *c.backup);
    if (c.temp) write(L"config.json.tmp", *c.temp);

    const store::LoadOutcome outcome = store::load(dir_);
    if (c.loaded) {
      ASSERT_TRUE(std::holds_alternative<store::Loaded>(outcome));
      EXPECT_EQ(model::config_to_json(std::get<store::Loaded>(outcome).config), *c.loaded);
    } else {
      ASSERT_TRUE(std::holds_alternative<store::Restored>(outcome));
      EXPECT_EQ(model::config_to_json(std::get<store::Restored>(outcome).config), older);
    }
    // Tells an absent file from an empty one, which read() alone cannot do.
    const auto contents = [&](const wchar_t* name) -> std::optional<std::string> {
      if (!fs::exists(file(name))) return std::nullopt;
      return read(name);
    };
    EXPECT_EQ(contents(L"config.json"), c.config_after);
    EXPECT_EQ(contents(L"config.json.tmp"), c.temp_after);
    EXPECT_EQ(contents(L"config.json.bak"), c.backup);  // the .bak is never touched
  }
}

// After a start restored from the .bak, the first save keeps the unreadable
// config.json as the .bak; only the save after it makes the .bak readable.
TEST_F(StoreTest, TheSaveAfterARestoreKeepsTheUnreadableFileAsBackup) {
  write(L"config.json", "not json");
  write(L"config.json.bak", model::config_to_json(config_with_tab("good")));
  auto outcome = store::load(dir_);
  ASSERT_TRUE(std::holds_alternative<store::Restored>(outcome));
  model::Config running = std::get<store::Restored>(outcome).config;
  running.library.tabs[0].name = "changed";

  ASSERT_TRUE(store::save(dir_, running));
  EXPECT_EQ(read(L"config.json"), model::config_to_json(running));
  EXPECT_EQ(read(L"config.json.bak"), "not json");
  // config.json is readable again, so the load is an ordinary one and the unreadable .bak does not
  // matter to it.
  outcome = store::load(dir_);
  ASSERT_TRUE(std::holds_alternative<store::Loaded>(outcome));
  EXPECT_EQ(std::get<store::Loaded>(outcome).config, running);

  ASSERT_TRUE(store::save(dir_, running));
  EXPECT_EQ(read(L"config.json.bak"), model::config_to_json(running));
}

// A folder named config.json is no configuration: moving it onto the .bak
// would destroy the only good copy, and every later save would fail anyway.
TEST_F(StoreTest, AFolderWhereConfigJsonShouldBeIsNeverMovedOntoTheBackup) {
  const std::string good = model::config_to_json(config_with_tab("good"));
  fs::create_directory(file(L"config.json"));
  write(L"config.json.bak", good);
  ASSERT_TRUE(std::holds_alternative<store::Restored>(store::load(dir_)));

  const model::Config next = config_with_tab("next");
  // The second round starts with the .tmp the first one left, and must overwrite it and be refused
  // in the same way.
  for (int save = 0; save < 2; ++save) {
    const auto saved = store::save(dir_, next);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(),
              path_text(L"config.json") + ": ファイルではないため置き換えられません。");
    EXPECT_TRUE(fs::is_directory(file(L"config.json")));
    EXPECT_EQ(read(L"config.json.bak"), good);
    // The new text is written out before the refusal, so it survives in the .tmp.
    EXPECT_EQ(read(L"config.json.tmp"), model::config_to_json(next));
  }
  // The whole .tmp now lying beside the folder does not change the outcome: it is still a restore,
  // not an ordinary load.
  EXPECT_TRUE(std::holds_alternative<store::Restored>(store::load(dir_)));
}

// The seam: one of the file calls fails as the system would.
BOOL WINAPI write_nothing(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
  *written = 0;
  // Success with no bytes written: a loop that looked only at the return value would repeat
  // forever. No system error is set, so the expected text carries no code.
  return TRUE;
}
BOOL WINAPI write_fails(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) {
  // The error has to be set by hand, because the expected text is the system's for this code.
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}
// Half of every write, so that the rest must be written again.
BOOL WINAPI write_half(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED o) {
  // Five bytes go out as 2, 1, 1 and 1. A single byte is passed on whole, since half of it would
  // be 0 and look like write_nothing.
  return WriteFile(file, data, size > 1 ? size / 2 : size, written, o);
}
BOOL WINAPI flush_fails(HANDLE) {
  SetLastError(ERROR_WRITE_FAULT);
  return FALSE;
}
HANDLE WINAPI create_fails(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
  SetLastError(ERROR_ACCESS_DENIED);
  // CreateFileW reports failure with this value and not with null.
  return INVALID_HANDLE_VALUE;
}
// Fails without touching either file, which lets the test check that config.json keeps the old
// text and the .tmp the new.
BOOL WINAPI replace_fails(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
  SetLastError(ERROR_SHARING_VIOLATION);
  return FALSE;
}

TEST_F(StoreTest, EveryFailedStepGivesItsText) {
  const model::Config old = config_with_tab("old");
  const model::Config next = config_with_tab("next");
  struct Case {
    store::SaveCalls calls;
    std::string expected;
  };
  // Each set changes one call and leaves the others at their defaults, so a failure can come only
  // from the step it names.
  store::SaveCalls no_bytes, disk_full, no_flush, no_create, no_replace;
  no_bytes.write_file = write_nothing;
  disk_full.write_file = write_fails;
  no_flush.flush = flush_fails;
  no_create.create_file = create_fails;
  no_replace.replace_file = replace_fails;
  // The refused replace must stay last: the check after the loop reads the .tmp that this case
  // leaves. It is also the one whose text names config.json and uses the HRESULT form.
  const Case cases[] = {
      {no_bytes, "failed to write whole buffer"},
      {disk_full, win::os_error_text(ERROR_DISK_FULL)},
      {no_flush, win::os_error_text(ERROR_WRITE_FAULT)},
      {no_create, win::os_error_text(ERROR_ACCESS_DENIED)},
      {no_replace,
       path_text(L"config.json") + ": " + win::hresult_error_text(ERROR_SHARING_VIOLATION)},
  };
  for (const Case& c : cases) {
    write(L"config.json", model::config_to_json(old));
    const auto saved = store::save(dir_, next, c.calls);
    ASSERT_FALSE(saved) << c.expected;
    EXPECT_EQ(saved.error(), c.expected);
    EXPECT_EQ(read(L"config.json"), model::config_to_json(old));  // untouched
  }
  // A refused replace leaves the whole new text in the temp file.
  EXPECT_EQ(read(L"config.json.tmp"), model::config_to_json(next));
  // ERROR_SHARING_VIOLATION is 32, hex 20; as an HRESULT it gets 8007 in the upper half.
  EXPECT_NE(win::hresult_error_text(ERROR_SHARING_VIOLATION).find("(0x80070020)"),
            std::string::npos);
}

TEST_F(StoreTest, PartialWritesAreWrittenAgain) {
  store::SaveCalls halves;
  halves.write_file = write_half;
  ASSERT_TRUE(store::save(dir_, config_with_tab("halves"), halves));
  // Equal texts show that each further write went on where the last one stopped; a repeated or
  // skipped part would differ.
  EXPECT_EQ(read(L"config.json"), model::config_to_json(config_with_tab("halves")));
}

TEST_F(StoreTest, AReplaceRefusedByTheSystemKeepsConfigJson) {
  write(L"config.json", model::config_to_json(config_with_tab("old")));
  // Held open without delete sharing, config.json cannot be replaced.
  const HANDLE held = CreateFileW(file(L"config.json").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto saved = store::save(dir_, config_with_tab("new"));
  // Closed before the first check that can return early, so that a failure does not leave the file
  // held when TearDown removes the folder.
  CloseHandle(held);
  ASSERT_FALSE(saved);
  // rfind from position 0 gives 0 only if the text starts with the path. The reason after it is
  // the system's own and is not pinned.
  EXPECT_EQ(saved.error().rfind(path_text(L"config.json") + ": ", 0), 0u) << saved.error();
  EXPECT_EQ(read(L"config.json"), model::config_to_json(config_with_tab("old")));
  EXPECT_EQ(read(L"config.json.tmp"), model::config_to_json(config_with_tab("new")));
}

// The folder itself is shared with the end-to-end tests, which prepare it
// their own way; only its place is checked here.
TEST(StoreConfigDir, IsVorlapanInRoamingAppData) {
  const fs::path dir = store::config_dir();
  EXPECT_EQ(dir.filename(), L"Vorlapan");
  EXPECT_EQ(dir.parent_path().filename(), L"Roaming");
}

}  // namespace
