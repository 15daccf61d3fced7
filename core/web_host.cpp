#include "core/web_host.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"

namespace web {

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t MAX_NAME = 253;
constexpr std::size_t MAX_LABEL = 63;

using Ipv4 = std::array<std::uint8_t, 4>;
using Ipv6 = std::array<std::uint8_t, 16>;

struct Block {
  Ipv4 start;
  unsigned prefix_bits;
};

// Addresses that lead nowhere on the public internet, or only to the
// user's own machine or network.
constexpr Block NON_PUBLIC_IPV4[] = {
    {{0, 0, 0, 0}, 8},        // this network
    {{10, 0, 0, 0}, 8},       // private
    {{100, 64, 0, 0}, 10},    // shared address space (carrier NAT)
    {{127, 0, 0, 0}, 8},      // loopback
    {{169, 254, 0, 0}, 16},   // link-local
    {{172, 16, 0, 0}, 12},    // private
    {{192, 0, 0, 0}, 24},     // protocol assignments
    {{192, 0, 2, 0}, 24},     // documentation
    {{192, 168, 0, 0}, 16},   // private
    {{198, 18, 0, 0}, 15},    // benchmarking
    {{198, 51, 100, 0}, 24},  // documentation
    {{203, 0, 113, 0}, 24},   // documentation
    {{224, 0, 0, 0}, 4},      // multicast
    {{240, 0, 0, 0}, 4},      // reserved, broadcast
};

// Top-level names that are private by use or by standard: a host under
// them exists only inside some network.
constexpr std::string_view NON_PUBLIC_TOP_LABELS[] = {
    "localhost", "localdomain", "local", "lan",     "home",    "corp",  "internal",
    "intranet",  "private",     "test",  "invalid", "example", "onion", "arpa",
};

std::uint32_t as_number(const Ipv4& a) {
  return std::uint32_t{a[0]} << 24 | std::uint32_t{a[1]} << 16 | std::uint32_t{a[2]} << 8 | a[3];
}

bool is_public_ipv4(const Ipv4& address) {
  const std::uint32_t a = as_number(address);
  return std::ranges::none_of(NON_PUBLIC_IPV4, [a](const Block& block) {
    const std::uint32_t mask = ~std::uint32_t{0} << (32 - block.prefix_bits);
    return (a & mask) == as_number(block.start);
  });
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) {
  const char lower = text::ascii_lower(c);
  return is_digit(c) || (lower >= 'a' && lower <= 'f');
}

std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = s.find(separator, start);
    parts.push_back(s.substr(start, end == npos ? npos : end - start));
    if (end == npos) return parts;
    start = end + 1;
  }
}

// Only the plain dotted form: "127.1", "0x7f.0.0.1" and "0177.0.0.1" are
// loopback to some resolvers and so are not read as anything else here.
std::optional<Ipv4> parse_ipv4(std::string_view s) {
  const std::vector<std::string_view> parts = split(s, '.');
  if (parts.size() != 4) return std::nullopt;
  Ipv4 address{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string_view part = parts[i];
    if (part.empty() || part.size() > 3 || !std::ranges::all_of(part, is_digit)) return std::nullopt;
    if (part.size() > 1 && part[0] == '0') return std::nullopt;
    const int value = std::stoi(std::string(part));
    if (value > 255) return std::nullopt;
    address[i] = static_cast<std::uint8_t>(value);
  }
  return address;
}

// The 16-bit groups of one side of a "::"; an IPv4 tail counts as two.
std::optional<std::vector<std::uint16_t>> parse_groups(std::string_view s, bool ipv4_tail_allowed) {
  std::vector<std::uint16_t> groups;
  if (s.empty()) return groups;
  const std::vector<std::string_view> parts = split(s, ':');
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    if (i + 1 == parts.size() && ipv4_tail_allowed && part.find('.') != npos) {
      const auto v4 = parse_ipv4(part);
      if (!v4) return std::nullopt;
      groups.push_back(static_cast<std::uint16_t>((*v4)[0] << 8 | (*v4)[1]));
      groups.push_back(static_cast<std::uint16_t>((*v4)[2] << 8 | (*v4)[3]));
      continue;
    }
    if (part.empty() || part.size() > 4 || !std::ranges::all_of(part, is_hex_digit))
      return std::nullopt;
    groups.push_back(static_cast<std::uint16_t>(std::stoul(std::string(part), nullptr, 16)));
  }
  return groups;
}

std::optional<Ipv6> parse_ipv6(std::string_view s) {
  const std::size_t gap = s.find("::");
  if (gap != npos && s.find("::", gap + 1) != npos) return std::nullopt;
  const std::string_view head = gap == npos ? s : s.substr(0, gap);
  const std::string_view tail = gap == npos ? std::string_view() : s.substr(gap + 2);
  const auto front = parse_groups(head, gap == npos);
  const auto back = parse_groups(tail, true);
  if (!front || !back) return std::nullopt;
  const std::size_t count = front->size() + back->size();
  if (gap == npos ? count != 8 : count > 7) return std::nullopt;

  std::array<std::uint16_t, 8> groups{};
  std::ranges::copy(*front, groups.begin());
  std::ranges::copy(*back, groups.end() - static_cast<std::ptrdiff_t>(back->size()));
  Ipv6 address{};
  for (std::size_t i = 0; i < 8; ++i) {
    address[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
    address[2 * i + 1] = static_cast<std::uint8_t>(groups[i] & 0xFF);
  }
  return address;
}

Ipv4 ipv4_at(const Ipv6& a, std::size_t offset) {
  return {a[offset], a[offset + 1], a[offset + 2], a[offset + 3]};
}

// Global unicast is 2000::/3; an IPv4 address carried inside (mapped, or
// 6to4) is judged as itself.
bool is_public_ipv6(const Ipv6& a) {
  const bool mapped = std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
                      a[10] == 0xFF && a[11] == 0xFF;
  if (mapped) return is_public_ipv4(ipv4_at(a, 12));
  if (a[0] == 0x20 && a[1] == 0x02) return is_public_ipv4(ipv4_at(a, 2));
  const bool documentation = a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x0D && a[3] == 0xB8;
  return (a[0] & 0xE0) == 0x20 && !documentation;
}

bool is_ipv6_literal_public(std::string_view host) {
  if (host.size() < 2 || host.back() != ']') return false;
  const auto address = parse_ipv6(host.substr(1, host.size() - 2));
  return address && is_public_ipv6(*address);
}

bool is_label(std::string_view label) {
  return !label.empty() && label.size() <= MAX_LABEL && label.front() != '-' && label.back() != '-';
}

// A last label of numerals (or of hexadecimal after "0x") makes resolvers
// read the whole name as an address.
bool looks_numeric(std::string_view label) {
  if (std::ranges::all_of(label, is_digit)) return true;
  return label.size() >= 2 && label[0] == '0' && text::ascii_lower(label[1]) == 'x' &&
         std::ranges::all_of(label.substr(2), is_hex_digit);
}

bool is_public_name(std::string_view host) {
  const bool plain = std::ranges::all_of(
      host, [](char c) { return text::is_ascii_alnum(c) || c == '.' || c == '-'; });
  if (!plain) return false;
  if (host.ends_with('.')) host.remove_suffix(1);  // the root, as in "example.com."
  if (host.size() > MAX_NAME) return false;
  const std::string name = text::to_ascii_lower(host);
  const std::vector<std::string_view> labels = split(name, '.');
  if (labels.size() < 2 || !std::ranges::all_of(labels, is_label)) return false;
  if (looks_numeric(labels.back())) {
    const auto address = parse_ipv4(name);
    return address && is_public_ipv4(*address);
  }
  return std::ranges::find(NON_PUBLIC_TOP_LABELS, labels.back()) == std::end(NON_PUBLIC_TOP_LABELS);
}

}  // namespace

bool is_public_host(std::string_view host) {
  if (host.starts_with('[')) return is_ipv6_literal_public(host);
  return is_public_name(host);
}

}  // namespace web
