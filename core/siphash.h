#pragma once

// SipHash-1-3 with both keys zero: a fast 64-bit hash of bytes for telling
// equal contents apart, not a guard against chosen collisions.

#include <cstdint>
#include <span>

namespace siphash {

std::uint64_t hash13(std::span<const std::uint8_t> bytes);

}  // namespace siphash
