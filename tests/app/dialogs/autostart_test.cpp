// Start with Windows against the prefix's real registry: the Run value
// written with the quoted program path, deleted, and both done twice.
#include "app/dialogs/autostart.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

namespace {

// Turns the autostart entry on and off through autostart::set and reads the Run value back from
// HKEY_CURRENT_USER after each switch. The fixture deletes the value before and after each test,
// so a test starts without it and leaves none behind. Type, text and byte count are read together,
// or nullopt stands for a failed read.
struct RunValue {
  DWORD type = 0;
  std::wstring data;
  DWORD bytes = 0;
};

std::optional<RunValue> read_run_value() {
  RunValue value;
  wchar_t data[2048] = {};
  // Goes in as the buffer's size in bytes and comes back as the size of the data read, terminating
  // zero included.
  value.bytes = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, autostart::RUN_KEY, autostart::VALUE_NAME, RRF_RT_ANY,
                   &value.type, data, &value.bytes) != ERROR_SUCCESS)
    return std::nullopt;
  value.data = data;
  return value;
}

class Autostart : public testing::Test {
 protected:
  void SetUp() override { TearDown(); }
  void TearDown() override {
    // Deleting a value that is not there only returns an error, which is ignored here.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, autostart::RUN_KEY, autostart::VALUE_NAME);
  }
};

TEST_F(Autostart, OnWritesTheQuotedProgramPathAndOffDeletesIt) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring quoted = L"\"" + std::wstring(path) + L"\"";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first time" : "again");
    ASSERT_TRUE(autostart::set(true));
    const auto value = read_run_value();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value->data, quoted);
    EXPECT_EQ(value->bytes, (quoted.size() + 1) * sizeof(wchar_t)) << "with its terminating zero";
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "deleted" : "deleting what is not there");
    EXPECT_TRUE(autostart::set(false));
    EXPECT_FALSE(read_run_value());
  }
}

}  // namespace
