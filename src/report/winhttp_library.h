// WinHTTP for the reports, mapped only while a report is in flight. Only the
// reports speak HTTP, so the installer does not import the library: it is
// loaded from the system folder (never from the folder the installer was
// started from) when a report begins and let go when the last report in
// flight ends, which returns its pages and those of the libraries it pulls in.
#pragma once

#include <windows.h>
#include <winhttp.h>

namespace zandor::report {

class WinHttpLibrary {
 public:
  // Maps the library, or shares the mapping of a report already in flight.
  // Without it (a system that lacks it) the object is empty.
  WinHttpLibrary();
  ~WinHttpLibrary();
  WinHttpLibrary(const WinHttpLibrary&) = delete;
  WinHttpLibrary& operator=(const WinHttpLibrary&) = delete;

  explicit operator bool() const { return functions_ != nullptr; }

  // The library's functions; only on a library that is there.
  struct Functions {
    decltype(&::WinHttpCrackUrl) CrackUrl;
    decltype(&::WinHttpOpen) Open;
    decltype(&::WinHttpConnect) Connect;
    decltype(&::WinHttpOpenRequest) OpenRequest;
    decltype(&::WinHttpSetOption) SetOption;
    decltype(&::WinHttpSendRequest) SendRequest;
    decltype(&::WinHttpReceiveResponse) ReceiveResponse;
    decltype(&::WinHttpReadData) ReadData;
    decltype(&::WinHttpCloseHandle) CloseHandle;
  };
  const Functions* operator->() const { return functions_; }

 private:
  const Functions* functions_;
};

// One WinHTTP handle (session, connection or request), closed through the
// library that made it; the library outlives it.
class InternetHandle {
 public:
  InternetHandle(const WinHttpLibrary& library, HINTERNET handle) : library_(library), handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) library_->CloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;

  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  const WinHttpLibrary& library_;
  HINTERNET handle_;
};

}  // namespace zandor::report
