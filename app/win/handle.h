// Owners of Windows handles and COM pointers: one owner per resource, released
// when the owner goes out of scope.
#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace win {

template <class T>
using ComPtr = Microsoft::WRL::ComPtr<T>;

// A kernel handle; both null and INVALID_HANDLE_VALUE mean "none".
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE h = nullptr) {
    if (*this) CloseHandle(h_);
    h_ = h;
  }
  // Closes now and reports the close, for handles whose close can fail.
  bool close() {
    const bool ok = !*this || CloseHandle(h_);
    h_ = nullptr;
    return ok;
  }

 private:
  HANDLE h_ = nullptr;
};

// A windows hook, removed when the owner goes.
class UniqueHook {
 public:
  UniqueHook() = default;
  explicit UniqueHook(HHOOK h) : h_(h) {}
  UniqueHook(UniqueHook&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  UniqueHook& operator=(UniqueHook&& other) noexcept {
    if (this != &other) reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  UniqueHook(const UniqueHook&) = delete;
  UniqueHook& operator=(const UniqueHook&) = delete;
  ~UniqueHook() { reset(); }

  HHOOK get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void reset(HHOOK h = nullptr) {
    if (h_) UnhookWindowsHookEx(h_);
    h_ = h;
  }

 private:
  HHOOK h_ = nullptr;
};

// A GDI object (a region, a bitmap, a brush), deleted when the owner goes.
struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
template <class H>
using UniqueGdi = std::unique_ptr<std::remove_pointer_t<H>, GdiObjectDeleter>;

// Text the shell allocated with CoTaskMemAlloc.
class CoTaskString {
 public:
  CoTaskString() = default;
  CoTaskString(const CoTaskString&) = delete;
  CoTaskString& operator=(const CoTaskString&) = delete;
  ~CoTaskString() { CoTaskMemFree(p_); }

  PWSTR* put() {
    CoTaskMemFree(p_);
    p_ = nullptr;
    return &p_;
  }
  PCWSTR get() const { return p_; }

 private:
  PWSTR p_ = nullptr;
};

}  // namespace win
