#include "report_server.h"

#include <ws2tcpip.h>

#include <chrono>
#include <stdexcept>
#include <utility>

namespace zandor::test {

namespace {

constexpr u_short kPort = 15577;
constexpr DWORD kBusyRetryMs = 60000;
constexpr DWORD kBusyPauseMs = 250;

// Winsock is started once for the test process and left up until it ends.
struct Winsock {
  Winsock() {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
  }
};

// Waits up to timeout_ms for a socket to become readable.
bool Readable(SOCKET s, long timeout_ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  return ::select(0, &set, nullptr, nullptr, &tv) == 1;
}

// Reset rather than a graceful close: the port must be free for the next
// test at once, with no connection left waiting out its close on it.
void CloseAbortively(SOCKET s) {
  linger abort{1, 0};
  ::setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
  ::closesocket(s);
}

SOCKET BindExclusively() {
  const DWORD start = ::GetTickCount();
  for (;;) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) throw std::runtime_error("cannot make a socket: " + std::to_string(::WSAGetLastError()));
    BOOL exclusive = TRUE;
    if (::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive) !=
        0) {
      const int error = ::WSAGetLastError();
      ::closesocket(s);
      throw std::runtime_error("cannot ask for exclusive use of the port: " + std::to_string(error));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(kPort);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return s;
    const int error = ::WSAGetLastError();
    ::closesocket(s);
    if (error != WSAEADDRINUSE && error != WSAEACCES)
      throw std::runtime_error("cannot bind 127.0.0.1:15577: " + std::to_string(error));
    if (::GetTickCount() - start > kBusyRetryMs)
      throw std::runtime_error("127.0.0.1:15577 stayed busy for a minute: another program holds the report port");
    ::Sleep(kBusyPauseMs);
  }
}

}  // namespace

ReportServer::ReportServer(Mode mode, std::string reply) : reply_(std::move(reply)) {
  static Winsock winsock;
  listener_ = BindExclusively();
  if (mode == Mode::kDown) return;
  if (::listen(listener_, SOMAXCONN) != 0) {
    const int error = ::WSAGetLastError();
    ::closesocket(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1:15577: " + std::to_string(error));
  }
  thread_ = std::thread([this] { Serve(); });
}

ReportServer::~ReportServer() {
  stop_ = true;
  Release();
  if (thread_.joinable()) thread_.join();
  ::closesocket(listener_);
}

void ReportServer::Hold() {
  std::lock_guard<std::mutex> lock(mutex_);
  hold_ = true;
}

void ReportServer::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = false;
  }
  changed_.notify_all();
}

std::vector<std::string> ReportServer::WaitForRequests(std::size_t count, DWORD timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return requests_.size() >= count; });
  return requests_;
}

std::vector<std::string> ReportServer::RequestHeads() {
  std::lock_guard<std::mutex> lock(mutex_);
  return heads_;
}

void ReportServer::Serve() {
  while (!stop_) {
    if (!Readable(listener_, 100)) continue;
    const SOCKET client = ::accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) continue;
    Answer(client);
    CloseAbortively(client);
  }
}

void ReportServer::Answer(SOCKET client) {
  std::string head;
  char buffer[2048];
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (stop_) return;
    if (!Readable(client, 100)) continue;
    const int got = ::recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    requests_.push_back(head.substr(0, head.find("\r\n")));
    heads_.push_back(head.substr(0, head.find("\r\n\r\n") + 2));
    changed_.notify_all();
    // A held reply goes out after a while in any case, so a caller that
    // wrongly waits for it fails its test instead of hanging it.
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return !hold_ || stop_; });
  }
  if (stop_) return;
  ::send(client, reply_.data(), static_cast<int>(reply_.size()), 0);
  // Let the client read the reply and close first.
  ::shutdown(client, SD_SEND);
  while (Readable(client, 2000) && ::recv(client, buffer, sizeof buffer, 0) > 0) {
  }
}

}  // namespace zandor::test
