/*
 * Decides what a folder menu displays for the cached state of its listing, and which child folders
 * to read ahead. content_for turns the cache entry and the time into a display state, for which
 * grey_text gives the line when there are no entries. Apart from that, prefetch_children walks a
 * finished listing and collects paths. The time is passed in, so results depend on the arguments
 * alone.
 */
#include "core/foldermenu.h"

#include "core/text.h"

namespace foldermenu {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// \\?\ and \\.\ name local files and devices, unless what follows is UNC\.
bool is_local_device_prefix(std::string_view path) {
  if (path.size() < 4 || (path[2] != '?' && path[2] != '.') || !is_separator(path[3]))
    return false;
  // "\\?\UNC\host\share" leaves "UNC\host\share" and is not local; "\\?\C:\x" leaves "C:\x" and
  // is.
  const std::string_view rest = path.substr(4);
  return !(rest.size() >= 4 && text::equals_ignoring_ascii_case(rest.substr(0, 3), "unc") &&
           is_separator(rest[3]));
}

}  // namespace

bool timed_out(const CachedListing& cached, Clock::time_point now) {
  const auto* pending = std::get_if<Pending>(&cached);
  return pending && now - pending->since >= PENDING_TIMEOUT;
}

MenuContent content_for(const CachedListing* cached, Clock::time_point now) {
  if (!cached) return {Shows::loading, false};
  if (std::holds_alternative<Pending>(*cached))
    return timed_out(*cached, now) ? MenuContent{Shows::no_answer, true}
                                   : MenuContent{Shows::loading, false};
  if (std::holds_alternative<Failed>(*cached)) return {Shows::no_answer, true};
  // std::get cannot throw here, since the other two alternatives have already returned.
  const bool empty = std::get<Loaded>(*cached).listing.entries.empty();
  return {empty ? Shows::empty : Shows::entries, true};
}

std::string_view grey_text(Shows shows) {
  switch (shows) {
    case Shows::loading:
      return "読み込み中…";
    case Shows::no_answer:
      return "(応答なし)";
    case Shows::empty:
      return "(空)";
    case Shows::entries:
      break;
  }
  return {};
}

bool is_network_path(std::string_view path) {
  if (path.size() < 2 || !is_separator(path[0]) || !is_separator(path[1])) return false;
  return !is_local_device_prefix(path);
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !is_separator(path.back())) path += '\\';
  path += name;
  return path;
}

std::vector<std::string> prefetch_children(std::string_view folder,
                                           const folder::FolderListing& listing) {
  std::vector<std::string> children;
  // A chain of one, so is_same_or_ancestor tests each path against the listed folder itself.
  const std::string parent[] = {std::string(folder)};
  for (const folder::FolderEntry& entry : listing.entries) {
    // Counts accepted paths, so files and skipped folders do not use up the limit.
    if (children.size() == PREFETCH_LIMIT) break;
    if (!entry.is_folder) continue;
    std::string path = entry.folder_target ? *entry.folder_target : join_path(folder, entry.name);
    if (folder::is_same_or_ancestor(path, parent) || is_network_path(path)) continue;
    children.push_back(std::move(path));
  }
  return children;
}

}  // namespace foldermenu
