// Saves two large configurations in turn into the data folder, forever, so
// that the end-to-end test can kill a save at any point of it. It has no
// window and no console; a failed save (there should be none) goes to stderr.
#include <cstdio>

#include "app/store.h"
#include "tests/e2e/big_config.h"

int main() {
  const model::Config configs[] = {e2e::save_killer_config(0), e2e::save_killer_config(1)};
  const std::filesystem::path data_dir = store::config_dir();
  for (unsigned long round = 0;; ++round) {
    const auto saved = store::save(data_dir, configs[round % 2]);
    if (!saved) std::fprintf(stderr, "save %lu: %s\n", round, saved.error().c_str());
  }
}
