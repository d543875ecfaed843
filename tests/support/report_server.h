// A real HTTP server on 127.0.0.1:15577 inside the test process, standing in
// for the report server: it records the request line of every request and
// answers each with a reply of the test's choosing.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zandor::test {

class ReportServer {
 public:
  enum class Mode {
    kListening,
    // The port is held but nobody listens: every connection is refused.
    kDown,
  };

  static constexpr char kOkReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";

  // Binds 127.0.0.1:15577 for exclusive use. Other programs on this machine
  // use the port too, so a busy port is tried again for up to a minute before
  // a std::runtime_error says so.
  explicit ReportServer(Mode mode = Mode::kListening, std::string reply = kOkReply);
  ReportServer(const ReportServer&) = delete;
  ReportServer& operator=(const ReportServer&) = delete;
  ~ReportServer();

  // Requests read from now on are recorded but not answered until Release
  // (or for 20 seconds at most).
  void Hold();
  void Release();

  // The request lines ("GET /path?query HTTP/1.1") received so far, once
  // there are at least `count` of them or timeout_ms has passed.
  std::vector<std::string> WaitForRequests(std::size_t count, DWORD timeout_ms);
  // The whole head (request line and header lines) of every request so far.
  std::vector<std::string> RequestHeads();

 private:
  void Serve();
  void Answer(SOCKET client);

  SOCKET listener_ = INVALID_SOCKET;
  std::string reply_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> requests_;
  std::vector<std::string> heads_;
  bool hold_ = false;
  std::thread thread_;
};

}  // namespace zandor::test
