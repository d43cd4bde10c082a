// An open file or folder of the operating system that closes itself when its
// owner goes, moved rather than copied.
#ifndef KESTREL_PLATFORM_OWNED_HANDLE_H_
#define KESTREL_PLATFORM_OWNED_HANDLE_H_

#include <utility>

#include "platform/close_handle.h"
#include "platform/native_handle.h"

namespace kestrel {

class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(NativeHandle handle) : handle_(handle) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { Close(); }

  NativeHandle get() const { return handle_; }
  bool is_open() const { return handle_ != kNoHandle; }

 private:
  void Close() noexcept {
    if (handle_ != kNoHandle) CloseQuietly(std::exchange(handle_, kNoHandle));
  }

  NativeHandle handle_ = kNoHandle;
};

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_OWNED_HANDLE_H_
