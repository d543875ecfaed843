// Move-only owners of Win32 resources. Each closes its resource exactly once
// and keeps the thread's last-error value intact while doing so, so a caller
// can still read GetLastError after an owner went out of scope.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace zandor::win {

template <typename Traits>
class Unique {
 public:
  using Type = typename Traits::Type;

  Unique() noexcept : value_(Traits::Invalid()) {}
  explicit Unique(Type value) noexcept : value_(value) {}
  Unique(Unique&& other) noexcept : value_(other.release()) {}
  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  ~Unique() { reset(); }

  Type get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return Traits::IsValid(value_); }

  Type release() noexcept { return std::exchange(value_, Traits::Invalid()); }

  void reset(Type value = Traits::Invalid()) noexcept {
    if (Traits::IsValid(value_)) {
      const DWORD error = GetLastError();
      Traits::Close(value_);
      SetLastError(error);
    }
    value_ = value;
  }

  // Closes what is held and hands out the address for an API to fill.
  Type* put() noexcept {
    reset();
    return &value_;
  }

 private:
  Type value_;
};

struct HandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return nullptr; }
  // Kernel objects say "none" with either value, depending on the call.
  static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};

struct RegKeyTraits {
  using Type = HKEY;
  static HKEY Invalid() { return nullptr; }
  static bool IsValid(HKEY k) { return k != nullptr; }
  static void Close(HKEY k) { ::RegCloseKey(k); }
};

struct FindTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(HANDLE h) { ::FindClose(h); }
};

struct GdiObjectTraits {
  using Type = HGDIOBJ;
  static HGDIOBJ Invalid() { return nullptr; }
  static bool IsValid(HGDIOBJ o) { return o != nullptr; }
  static void Close(HGDIOBJ o) { ::DeleteObject(o); }
};

struct MemoryDcTraits {
  using Type = HDC;
  static HDC Invalid() { return nullptr; }
  static bool IsValid(HDC dc) { return dc != nullptr; }
  static void Close(HDC dc) { ::DeleteDC(dc); }
};

// Memory the shell or COM allocated for the caller (SHGetKnownFolderPath's
// path and the like).
template <typename T>
struct TaskMemoryTraits {
  using Type = T*;
  static T* Invalid() { return nullptr; }
  static bool IsValid(T* p) { return p != nullptr; }
  static void Close(T* p) { ::CoTaskMemFree(p); }
};

// Memory a system call allocated with LocalAlloc for the caller
// (FormatMessage's text with FORMAT_MESSAGE_ALLOCATE_BUFFER and the like).
template <typename T>
struct LocalMemoryTraits {
  using Type = T*;
  static T* Invalid() { return nullptr; }
  static bool IsValid(T* p) { return p != nullptr; }
  static void Close(T* p) { ::LocalFree(p); }
};

using UniqueHandle = Unique<HandleTraits>;
using UniqueRegKey = Unique<RegKeyTraits>;
using UniqueFind = Unique<FindTraits>;
using UniqueGdiObject = Unique<GdiObjectTraits>;
using UniqueMemoryDc = Unique<MemoryDcTraits>;
// Both hold a T*: put() is the out-parameter a call fills in (PWSTR* for
// UniqueTaskMemory<wchar_t>).
template <typename T>
using UniqueTaskMemory = Unique<TaskMemoryTraits<T>>;
template <typename T>
using UniqueLocalMemory = Unique<LocalMemoryTraits<T>>;

// A window's device context from GetDC (null: the screen's), released with
// ReleaseDC for the same window. Keeps the last error as the owners above.
class UniqueWindowDc {
 public:
  explicit UniqueWindowDc(HWND window) noexcept : window_(window), dc_(::GetDC(window)) {}
  UniqueWindowDc(const UniqueWindowDc&) = delete;
  UniqueWindowDc& operator=(const UniqueWindowDc&) = delete;
  ~UniqueWindowDc() {
    if (dc_ == nullptr) return;
    const DWORD error = GetLastError();
    ::ReleaseDC(window_, dc_);
    SetLastError(error);
  }

  HDC get() const noexcept { return dc_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects an object into a device context and puts the previous one back.
class DcSelection {
 public:
  DcSelection(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(::SelectObject(dc, object)) {}
  DcSelection(const DcSelection&) = delete;
  DcSelection& operator=(const DcSelection&) = delete;
  ~DcSelection() {
    if (previous_ != nullptr && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A COM interface pointer; put() releases the old object before handing out
// the address, so reusing one owner never leaks.
template <typename T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  void reset() noexcept {
    if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
  }
  T** put() noexcept {
    reset();
    return &p_;
  }
  void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

  template <typename U>
  HRESULT As(ComPtr<U>& out) const noexcept {
    return p_->QueryInterface(__uuidof(U), out.put_void());
  }

 private:
  T* p_ = nullptr;
};

// A new COM object of the program's own, which starts with one reference:
// the owner takes that one, and the last Release deletes the object.
template <typename T, typename... Args>
ComPtr<T> MakeComObject(Args&&... args) {
  ComPtr<T> object;
  *object.put() = new T(std::forward<Args>(args)...);
  return object;
}

}  // namespace zandor::win
