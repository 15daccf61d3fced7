// Any text: reading never crashes, and whatever reads writes back to a text
// that reads to the same records and writes the same text again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto first = model::config_from_json(text);
  if (!first) return 0;
  const std::string written = model::config_to_json(*first);
  const auto second = model::config_from_json(written);
  if (!second || !(*second == *first)) std::abort();
  if (model::config_to_json(*second) != written) std::abort();
  return 0;
}
