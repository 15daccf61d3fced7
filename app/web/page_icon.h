// A web page's icon as the program keeps it: the fetched picture made into a
// multi-size ICO file in which each image holds the whole picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace web {

struct PageIcon {
  std::vector<std::uint8_t> ico;
  std::uint32_t source_size = 0;  // the larger side of the picture it was made from
};

// None when the bytes are no picture the system can decode. Needs COM on the
// calling thread.
std::optional<PageIcon> page_icon(std::span<const std::uint8_t> bytes);

}  // namespace web
