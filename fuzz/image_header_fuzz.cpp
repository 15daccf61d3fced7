// Any bytes, read as a picture file's headers: the checks never read outside
// the file, however its sizes and offsets lie, and they end.
#include <cstdint>
#include <span>

#include "core/image_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  icons::MemorySource source(std::span<const std::uint8_t>(data, size));
  (void)icons::header_claims_fit(source);
  // The budget of a JPEG decoder that decodes at an eighth of the sides.
  if (icons::is_jpeg(source)) (void)icons::header_claims_fit(source, icons::MAX_SCALED_JPEG_PIXELS);
  return 0;
}
