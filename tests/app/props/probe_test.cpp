// What the properties dialog's path probe finds: files and folders, a bare
// program name on the search path, and %VAR% references expanded as the
// launcher expands them.
#include <gtest/gtest.h>

#include <fstream>

#include "app/props/props_state.h"
#include "tests/app/support.h"

namespace {

using props::Probe;

TEST(PathProbe, FindsFilesFoldersAndProgramsAsTheLauncherWouldOpenThem) {
  const std::filesystem::path folder = test::fresh_temp_path(L"probe");
  std::filesystem::create_directories(folder / L"フォルダ");
  std::ofstream(folder / L"メモ.txt") << "x";
  const std::string base = win::to_utf8(folder.wstring());
  ASSERT_TRUE(SetEnvironmentVariableW(L"VORLAPAN_PROBE_DIR", folder.c_str()));

  const struct {
    std::string path;
    Probe found;
  } cases[] = {
      {base + "\\メモ.txt", Probe::file},
      {base + "/メモ.txt", Probe::file},
      {base + "\\フォルダ", Probe::folder},
      {base + "\\ない.txt", Probe::missing},
      {"%VORLAPAN_PROBE_DIR%\\メモ.txt", Probe::file},
      {"%VORLAPAN_PROBE_DIR%\\フォルダ", Probe::folder},
      {"%VORLAPAN_PROBE_UNSET%\\メモ.txt", Probe::missing},
      {"%SystemRoot%", Probe::folder},
      {"notepad", Probe::file},
      {"notepad.exe", Probe::file},
      {"vorlapan-no-such-program", Probe::missing},
  };
  for (const auto& c : cases) EXPECT_EQ(props::probe_path(c.path), c.found) << c.path;
  SetEnvironmentVariableW(L"VORLAPAN_PROBE_DIR", nullptr);
  std::filesystem::remove_all(folder);
}

}  // namespace
