// Where the About box finds the licence list: beside the program, and
// nowhere when the program's own path is not known (never in whatever the
// current folder happens to be).
#include "app/dialogs/about.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(AboutNoticesPath, BesideTheProgramOrNone) {
  struct Case {
    std::optional<std::wstring> program;
    std::optional<std::wstring> notices;
  };
  const Case cases[] = {
      {L"C:\\Program Files\\Vorlapan\\Vorlapan.exe",
       L"C:\\Program Files\\Vorlapan\\THIRD-PARTY-NOTICES.txt"},
      {L"Z:/build/win/Vorlapan.exe", L"Z:/build/win/THIRD-PARTY-NOTICES.txt"},
      {L"\\\\server\\share\\v.exe", L"\\\\server\\share\\THIRD-PARTY-NOTICES.txt"},
      {L"Vorlapan.exe", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program ? std::string(c.program->begin(), c.program->end()) : "unknown");
    EXPECT_EQ(about::notices_path_beside(c.program), c.notices);
  }
}

TEST(AboutNoticesPath, TheRunningProgramsFolder) {
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  std::wstring expected(path);
  expected = expected.substr(0, expected.find_last_of(L'\\') + 1) + L"THIRD-PARTY-NOTICES.txt";
  EXPECT_EQ(about::notices_path(), expected);
}

}  // namespace
