// Shell shortcuts made by the tests, as a user's would be.
#pragma once

#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/win/handle.h"

namespace test {

// What a test shortcut holds; empty texts are left unset.
struct LinkSpec {
  std::wstring target{};
  std::wstring arguments{};
  std::wstring work_dir{};
  std::wstring description{};
  int show = SW_SHOWNORMAL;
  std::wstring icon_file{};
  int icon_index = 0;
};

// Needs COM on the calling thread.
inline bool write_link(const std::filesystem::path& at, const LinkSpec& spec) {
  win::ComPtr<IShellLinkW> link;
  win::ComPtr<IPersistFile> file;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&link))) ||
      FAILED(link.As(&file)))
    return false;
  link->SetPath(spec.target.c_str());
  if (!spec.arguments.empty()) link->SetArguments(spec.arguments.c_str());
  if (!spec.work_dir.empty()) link->SetWorkingDirectory(spec.work_dir.c_str());
  if (!spec.description.empty()) link->SetDescription(spec.description.c_str());
  link->SetShowCmd(spec.show);
  if (!spec.icon_file.empty()) link->SetIconLocation(spec.icon_file.c_str(), spec.icon_index);
  return SUCCEEDED(file->Save(at.c_str(), TRUE));
}

// Windows stores the target's attributes in the shortcut's header (Wine
// stores none): afterwards the shortcut says that its target is a folder.
inline bool store_folder_attribute(const std::filesystem::path& link) {
  std::fstream file(link, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(0x18);
  const char directory[4] = {0x10, 0, 0, 0};
  file.write(directory, 4);
  return static_cast<bool>(file);
}

}  // namespace test
