// A save killed at any point must never cost the configuration: the next
// start comes up without any box, from a config.json that holds one of the
// saved configurations whole, or, when the kill fell between the two renames
// of a replace, from the whole config.json.tmp, which it makes config.json.
#include <cstdio>
#include <random>
#include <string>

#include "tests/e2e/big_config.h"
#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

constexpr int ROUNDS = 50;
constexpr int MAX_DELAY_MS = 300;

using E2eSaveKill = E2eTest;

// Which of the two configurations the file holds whole: 0, 1, or -1 for
// neither (unreadable, torn or mixed).
int saved_config_in(const std::filesystem::path& path, const model::Config (&configs)[2]) {
  const auto bytes = read_file(path);
  if (!bytes) return -1;
  const auto config = model::config_from_json(*bytes);
  if (!config) return -1;
  for (int which = 0; which < 2; ++which)
    if (*config == configs[which]) return which;
  return -1;
}

// The data folder as a failure message shows it: each file's size and
// which configuration it holds.
std::string describe_folder(const model::Config (&configs)[2]) {
  std::string text;
  for (const FolderEntry& entry : snapshot(data_dir())) {
    const int which = saved_config_in(data_dir() / entry.name, configs);
    text += "\n  " + to_utf8(entry.name) + ": " + std::to_string(entry.bytes.size()) + " bytes, " +
            (which < 0 ? std::string("no whole configuration")
                       : "configuration " + std::to_string(which));
  }
  return text.empty() ? "\n  (empty)" : text;
}

TEST_F(E2eSaveKill, StartAfterAKilledSaveFindsAWholeConfiguration) {
  const model::Config configs[2] = {save_killer_config(0), save_killer_config(1)};
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_ms(0, MAX_DELAY_MS);
  int finished_rounds = 0;

  for (int round = 0; round < ROUNDS; ++round) {
    const int delay = delay_ms(random);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed " + std::to_string(delay) +
                 " ms after the first save");
    fresh_data_dir();
    {
      Process& killer = start(save_killer_path());
      // Kill during a later save, not before the first one has ended.
      // A big save can take long while the machine is busy.
      ASSERT_TRUE(wait_until([] { return path_exists(data_file(L"config.json")); }, 20s))
          << "save_killer wrote nothing";
      pump_for(Millis(delay));
      killer.kill();
    }
    const bool between_renames = !path_exists(data_file(L"config.json"));
    const int expected =
        saved_config_in(data_file(between_renames ? L"config.json.tmp" : L"config.json"), configs);
    const std::string folder = describe_folder(configs);
    SCOPED_TRACE("data folder after the kill:" + folder);
    EXPECT_GE(expected, 0) << "no whole configuration to start with";

    Process& program = start_program();
    HWND window = nullptr;
    std::optional<MessageBoxInfo> box;
    ASSERT_TRUE(wait_until(
        [&] {
          window = find_main_window(program.id());
          const auto boxes = message_boxes(program.id());
          if (!boxes.empty() && !boxes.front().text.empty()) box = boxes.front();
          return window || box;
        },
        20s))
        << "neither a window nor a box";
    ASSERT_FALSE(box) << box->text;
    EXPECT_EQ(saved_config_in(data_file(L"config.json"), configs), expected)
        << "config.json after the start is not the last whole configuration";
    if (between_renames) ++finished_rounds;
    program.kill();
  }
  std::printf("%d of %d rounds finished the killed save from config.json.tmp\n", finished_rounds,
              ROUNDS);
}

}  // namespace
}  // namespace e2e
