/*
 * Runs a backup or a restore on a detached thread and posts its outcome as one boxed message. The
 * request moves into the thread, which sets up COM, works through WinPlatform and answers through
 * the shared ReplyTo or, without one, straight to the dialog. The lock in ReplyTo orders that post
 * against a redirect: an outcome is either already in the old window's queue, where the redirect
 * finds it, or goes to the new window.
 */
#include "app/backup/backup.h"

#include <objbase.h>

#include <utility>

#include "app/win/util.h"
#include "app/win/text.h"

namespace backup {
namespace {

std::string utf8(const std::filesystem::path& path) { return win::to_utf8(path.wstring()); }

// COM for the thread's WIC decoders and shell icons, released at its end.
struct Apartment {
  // Only a successful CoInitializeEx may be balanced by CoUninitialize, so the result is kept for
  // the destructor.
  const bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  Apartment() = default;
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
  ~Apartment() {
    if (initialised) CoUninitialize();
  }
};

// The outcome to the window the request names now.
void reply(const std::shared_ptr<ReplyTo>& reply_to, HWND dialog, BackupDone done) {
  if (reply_to)
    reply_to->post(WM_APP_BACKUP_DONE, std::move(done));
  else
    util::post_boxed(dialog, WM_APP_BACKUP_DONE, std::move(done));
}

}  // namespace

void ReplyTo::redirect(HWND window) {
  const std::lock_guard lock(mutex_);
  const HWND old = window_;
  window_ = window;
  // A window that is destroyed drops what is queued for it, boxes and all.
  MSG msg;
  // The box is passed on by its pointer. When the repost fails nobody would receive it, so it is
  // taken back and freed here.
  while (PeekMessageW(&msg, old, WM_APP_BACKUP_DONE, WM_APP_BACKUP_DONE, PM_REMOVE))
    if (!PostMessageW(window, msg.message, msg.wParam, msg.lParam))
      util::take_boxed<BackupDone>(msg.message, msg.lParam);
}

void backup_thread(BackupRequest request) {
  // Declared before the platform and the outcome, so that COM is released after both are gone.
  const Apartment apartment;
  const HWND dialog = request.dialog;
  WinPlatform platform;
  BackupOutcome outcome = write_backup(request.config, utf8(request.picture_folder),
                                       utf8(request.destination), request.created, platform);
  BackupDone done = outcome ? BackupDone{BackupOk{std::move(*outcome)}}
                            : BackupDone{BackupFailed{std::move(outcome.error())}};
  // Taken out before the request is cleared, so that the configuration and paths are already freed
  // when the window hears of the end.
  const std::shared_ptr<ReplyTo> reply_to = std::move(request.reply_to);
  request = {};
  reply(reply_to, dialog, std::move(done));
}

void restore_thread(RestoreRequest request) {
  const Apartment apartment;
  const HWND dialog = request.dialog;
  WinPlatform platform;
  RestoreOutcome outcome =
      read_backup(utf8(request.archive), utf8(request.data_folder), platform);
  const std::shared_ptr<ReplyTo> reply_to = std::move(request.reply_to);
  request = {};
  reply(reply_to, dialog, BackupDone{RestoreResult{std::move(outcome)}});
}

bool start_backup(BackupRequest request) {
  return util::start_detached(backup_thread, std::move(request));
}

bool start_restore(RestoreRequest request) {
  return util::start_detached(restore_thread, std::move(request));
}

}  // namespace backup
