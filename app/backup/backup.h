// The backup and restore threads that the settings dialog starts, what it
// hands them, and what they post back to it; and the Win32 file and system
// calls that backups and restores run over.
#pragma once

#include <windows.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "app/win/util.h"
#include "core/backup_archive.h"
#include "core/model.h"

namespace backup {

inline constexpr UINT WM_APP_BACKUP_DONE = WM_APP + 42;

// Where a worker's outcome goes: the dialog that started it, or, once that
// dialog has closed, the window it handed the work on to. Redirecting and
// posting exclude each other, so that no outcome goes to a window that was
// just left.
class ReplyTo {
 public:
  explicit ReplyTo(HWND window) : window_(window) {}
  ReplyTo(const ReplyTo&) = delete;
  ReplyTo& operator=(const ReplyTo&) = delete;
  // From now on to this window; outcomes posted to the old one and not yet
  // taken are moved over too. Called on the old window's thread, whose
  // queue holds them.
  void redirect(HWND window);
  template <class Done>
  bool post(UINT message, Done done);

 private:
  std::mutex mutex_;
  HWND window_;
};

struct BackupRequest {
  model::Config config;
  std::filesystem::path picture_folder;
  std::filesystem::path destination;
  std::string created;  // the manifest's creation time
  HWND dialog = nullptr;
  std::shared_ptr<ReplyTo> reply_to;  // when set, in place of `dialog`
};

struct RestoreRequest {
  std::filesystem::path archive;
  std::filesystem::path data_folder;
  HWND dialog = nullptr;
  std::shared_ptr<ReplyTo> reply_to;  // when set, in place of `dialog`
};

// Posted boxed as WM_APP_BACKUP_DONE (take it with util::take_boxed); the
// receiver owns it.
struct BackupOk {
  std::vector<std::string> skipped;  // source paths left out, as written
};
struct BackupFailed {
  std::string error;
};
struct RestoreResult {
  std::expected<model::Config, std::string> outcome;
};
using BackupDone = std::variant<BackupOk, BackupFailed, RestoreResult>;

template <class Done>
bool ReplyTo::post(UINT message, Done done) {
  const std::lock_guard lock(mutex_);
  return util::post_boxed(window_, message, std::move(done));
}

// Thread bodies: each initialises COM for itself, does its work and posts
// the outcome to the request's dialog (freed here when the post fails).
void backup_thread(BackupRequest request);
void restore_thread(RestoreRequest request);
// Start one of them on a thread of its own that nobody waits for; false
// when the system could not start it.
bool start_backup(BackupRequest request);
bool start_restore(RestoreRequest request);

// The calls of backups and restores with Win32; decoding and icon making go
// through WIC and the icon sources, so COM must be initialised on the thread.
class WinPlatform final : public Platform {
 public:
  std::string join(std::string_view folder, std::string_view name) const override;
  std::expected<std::unique_ptr<InputFile>, std::string> open(const std::string& path) override;
  std::expected<std::unique_ptr<OutputFile>, CreateError> create_new(
      const std::string& path) override;
  std::expected<std::unique_ptr<OutputFile>, std::string> create_always(
      const std::string& path) override;
  bool exists(const std::string& path) override;
  std::expected<void, std::string> copy(const std::string& from, const std::string& to) override;
  std::expected<void, std::string> rename(const std::string& from, const std::string& to) override;
  void remove(const std::string& path) override;
  std::expected<void, std::string> make_folder(const std::string& path) override;
  std::vector<std::string> list_pictures(const std::string& folder) override;
  bool decodes(std::span<const std::uint8_t> bytes) override;
  std::optional<std::vector<std::uint8_t>> icon_file(const std::string& path,
                                                     std::int32_t index) override;
  std::string expand(std::string_view path) override;
};

}  // namespace backup
