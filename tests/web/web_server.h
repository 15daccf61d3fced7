// The page-information tests' server (serve.py, started by ctest before
// them): sites of each test's own on 127.0.0.1, the requests each site got,
// and what an icon file written by the program holds.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/web/http.h"

namespace webtest {

inline std::filesystem::path state_dir() { return VORLAPAN_WEB_SERVER_STATE; }

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every byte but the unreserved ones as %XX, for texts put into a query.
inline std::string query_encode(std::string_view text) {
  constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += {'%', HEX[c >> 4], HEX[c & 15]};
    }
  }
  return out;
}

// The server's certificate for localhost among the trusted roots of the
// test prefix, so that the program's requests over https reach its sites.
inline bool trust_server_certificate() {
  static const bool trusted = [] {
    const std::string der = read_file(state_dir() / "cert.der");
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                                     CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!store || der.empty()) return false;
    const BOOL added = CertAddEncodedCertificateToStore(
        store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
        static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(store, 0);
    return added != FALSE;
  }();
  return trusted;
}

// A listener of one test's own: fixed paths mapped to the server's routes
// (see serve.py), every other path naming its route.
class Site {
 public:
  enum class Scheme { http, https };
  using Mapping = std::initializer_list<std::pair<std::string_view, std::string_view>>;

  explicit Site(Mapping mapping = {}, Scheme scheme = Scheme::http) : scheme_(scheme) {
    const std::string control = read_file(state_dir() / "port");
    std::string request = "http://127.0.0.1:" + control.substr(0, control.find('\n')) + "/site?tls=";
    request += scheme == Scheme::https ? "1" : "0";
    for (const auto& [path, route] : mapping)
      request += "&map=" + query_encode(std::string(path) + "=" + std::string(route));
    const auto answer = web::http_get(request, 64);
    if (answer) port_ = std::string(answer->body.begin(), answer->body.end());
    if (scheme == Scheme::https) trust_server_certificate();
  }

  bool ready() const { return !port_.empty(); }
  const std::string& port() const { return port_; }
  // The address as the program sees it: https sites by their certificate's
  // name, localhost.
  std::string host() const {
    return (scheme_ == Scheme::https ? "localhost:" : "127.0.0.1:") + port_;
  }
  std::string url(std::string_view path) const {
    return (scheme_ == Scheme::https ? "https://" : "http://") + host() + std::string(path);
  }
  // A page of this site whose body the test writes in UTF-8, sent encoded
  // with a Python codec and with a Content-Type of its own.
  std::string page(std::string_view html, std::string_view codec = "utf-8",
                   std::string_view content_type = "text/html") const {
    return url("/html?body=" + query_encode(html) + "&cs=" + std::string(codec) +
               "&ct=" + query_encode(content_type));
  }
  // Request lines in the order they came, each path with its query.
  std::vector<std::string> requests() const {
    std::istringstream log(read_file(state_dir() / "requests" / port_));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

 private:
  Scheme scheme_;
  std::string port_;
};

// One image of an icon file: its side and the colour (0xRRGGBB) and alpha of
// its centre pixel.
struct IcoImage {
  std::uint32_t side = 0;
  std::uint32_t centre_rgb = 0;
  std::uint8_t centre_alpha = 0;
  bool operator==(const IcoImage&) const = default;
};

inline std::vector<IcoImage> read_ico(const std::filesystem::path& path) {
  const std::string file = read_file(path);
  const auto at = [&file](std::size_t offset, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(file.at(offset + i));
    return value;
  };
  std::vector<IcoImage> images;
  if (file.size() < 6) return images;
  for (std::uint32_t i = 0; i < at(4, 2); ++i) {
    const std::size_t entry = 6 + 16 * std::size_t{i};
    const std::uint32_t side = at(entry, 1) == 0 ? 256 : at(entry, 1);
    // 32-bit rows bottom-up after the 40-byte bitmap header.
    const std::size_t centre_row = side - 1 - side / 2;
    const std::size_t pixel = at(entry + 12, 4) + 40 + (centre_row * side + side / 2) * 4;
    images.push_back({side, at(pixel, 3), static_cast<std::uint8_t>(at(pixel + 3, 1))});
  }
  return images;
}

inline std::vector<std::uint32_t> ico_sides(const std::filesystem::path& path) {
  std::vector<std::uint32_t> sides;
  for (const IcoImage& image : read_ico(path)) sides.push_back(image.side);
  return sides;
}

}  // namespace webtest
