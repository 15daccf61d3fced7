// What a dialog's workers post their answers through. A dialog's window
// handle outlives the dialog only as a number that the system may give to
// the next window, perhaps the same dialog opened again with its
// generations counting from 0 once more; and an answer posted just before
// the dialog closed would stay in the queue of a window that no longer
// exists, never freed. So workers post only while the dialog lives, under a
// lock that the dialog's end takes too, and the dialog frees at its end the
// answers that were posted but not yet received.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <utility>

#include "app/win/util.h"

namespace dialog {

class Link {
 public:
  explicit Link(HWND dialog) : window_(dialog) {}
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // False, the payload freed here, once the dialog has ended.
  template <class T>
  bool post(UINT message, T payload) {
    std::lock_guard lock(mutex_);
    return window_ && util::post_boxed(window_, message, std::move(payload));
  }

  // From the dialog's end on, nothing more reaches it.
  void close() {
    std::lock_guard lock(mutex_);
    window_ = nullptr;
  }

 private:
  std::mutex mutex_;
  HWND window_;
};

// A dialog's end of its link: made when the dialog opens, shared with each
// worker it starts.
using SharedLink = std::shared_ptr<Link>;

// Frees the answers of that message still waiting in the dialog's queue,
// each seen before it is freed; call after closing the link.
template <class T, class Seen>
void drop_pending(HWND dialog, UINT message, Seen seen) {
  MSG pending;
  while (PeekMessageW(&pending, dialog, message, message, PM_REMOVE))
    if (const auto answer = util::take_boxed<T>(message, pending.lParam)) seen(*answer);
}

template <class T>
void drop_pending(HWND dialog, UINT message) {
  drop_pending<T>(dialog, message, [](const T&) {});
}

}  // namespace dialog
