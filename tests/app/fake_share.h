// A network share that Wine serves from its prefix: \\host\share is the
// folder dosdevices\unc\host\share of the prefix. Tests make one to see
// whether the program reads a network path; on Windows there is none.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace test {

class FakeShare {
 public:
  FakeShare(std::wstring host, std::wstring share) : unc_(L"\\\\" + host + L"\\" + share) {
    wchar_t prefix[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH)) return;
    std::wstring unix_prefix(prefix);
    for (wchar_t& c : unix_prefix)
      if (c == L'/') c = L'\\';
    host_ = std::filesystem::path(L"Z:" + unix_prefix) / L"dosdevices" / L"unc" / host;
    std::error_code error;
    std::filesystem::create_directories(host_ / share, error);
    if (error) host_.clear();
    local_ = host_ / share;
  }
  FakeShare(const FakeShare&) = delete;
  FakeShare& operator=(const FakeShare&) = delete;
  ~FakeShare() {
    std::error_code ignored;
    if (!host_.empty()) std::filesystem::remove_all(host_, ignored);
  }

  explicit operator bool() const { return !host_.empty(); }
  // \\host\share, as the program is given it.
  const std::wstring& unc() const { return unc_; }
  // The same folder by its local name, for the test to fill.
  const std::filesystem::path& local() const { return local_; }

 private:
  std::wstring unc_;
  std::filesystem::path host_;
  std::filesystem::path local_;
};

}  // namespace test
