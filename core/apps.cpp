#include "core/apps.h"

#include <algorithm>

#include "core/text.h"

namespace apps {

std::string_view exe_file_name(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::vector<AppEntry> list_entries(std::span<const AppEntry> windows,
                                   const std::optional<std::string>& current) {
  std::vector<AppEntry> kept;
  for (const AppEntry& entry : windows) {
    const bool seen = std::any_of(kept.begin(), kept.end(), [&](const AppEntry& k) {
      return text::equals_ignoring_ascii_case(k.exe, entry.exe);
    });
    if (!seen) kept.push_back(entry);
  }
  std::vector<std::string> keys;
  std::vector<std::size_t> order(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    keys.push_back(text::to_lower(kept[i].exe));
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<AppEntry> entries;
  if (current) {
    const bool running = std::any_of(kept.begin(), kept.end(), [&](const AppEntry& k) {
      return text::equals_ignoring_ascii_case(k.exe, *current);
    });
    if (!running) entries.push_back(AppEntry{*current, {}});
  }
  for (std::size_t i : order) entries.push_back(std::move(kept[i]));
  return entries;
}

std::string line_text(const AppEntry& entry) {
  if (entry.title.empty()) return entry.exe + "(実行していません)";
  return entry.exe + " \u2014 " + entry.title;
}

std::size_t initial_line(std::span<const AppEntry> entries,
                         const std::optional<std::string>& current) {
  if (current) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (text::equals_ignoring_ascii_case(entries[i].exe, *current)) return i;
  }
  return 0;
}

}  // namespace apps
