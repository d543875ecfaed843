// The usage reports against a real HTTP server on 127.0.0.1:15577 in the test
// process: what each event's request line says, and that the raising caller
// neither waits for nor learns of the outcome.
#include <gtest/gtest.h>

#include <string>

#include "core/report_url.h"
#include "report/report_thread.h"
#include "report_server.h"

namespace zandor {
namespace {

using report::TReportDataThd;
using test::ReportServer;

constexpr DWORD kLongWaitMs = 30000;

class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(ZANDOR_REPORT_HOST) != "127.0.0.1")
      GTEST_SKIP() << "this build reports to " << ZANDOR_REPORT_HOST << ", not to the test's server";
  }
  // No report of one test may reach the server of the next.
  void TearDown() override { EXPECT_TRUE(report::WaitForReportsInFlight(kLongWaitMs)); }
};

TEST_F(Reports, EachEventSendsItsKeysInItsOrder) {
  ReportServer server;
  const struct {
    int code;
    const char* user;
    const char* version;
    const char* area_id;
    const char* request_line;
  } cases[] = {
      {kStartEvent, "0123456789abcdef0123456789abcdef", "1.0.0.5", "160",
       "GET /soft/start?softid=100&tempUser=0123456789abcdef0123456789abcdef&pid=160&softversion=1.0.0.5 HTTP/1.1"},
      {kInstallEvent, "0123456789abcdef0123456789abcdef", "2.3.4.5", "160",
       "GET /soft/install?softid=100&tempUser=0123456789abcdef0123456789abcdef&softversion=2.3.4.5&pid=160 HTTP/1.1"},
      {kStartEvent, "u", "1.0.0.5", "", "GET /soft/start?softid=100&tempUser=u&pid=&softversion=1.0.0.5 HTTP/1.1"},
      {kInstallEvent, "u", "0", "", "GET /soft/install?softid=100&tempUser=u&softversion=0&pid= HTTP/1.1"},
      // Values that would otherwise add keys or end the request line early.
      {kStartEvent, "a&pid=9", "1 0", "16 0",
       "GET /soft/start?softid=100&tempUser=a%26pid%3D9&pid=16%200&softversion=1%200 HTTP/1.1"},
  };
  std::size_t sent = 0;
  for (const auto& c : cases) {
    // One at a time, so the lines arrive in the order of the table.
    TReportDataThd::Start(c.code, c.user, c.version, c.area_id);
    const auto lines = server.WaitForRequests(++sent, kLongWaitMs);
    ASSERT_EQ(lines.size(), sent) << "no request for " << c.request_line;
    EXPECT_EQ(lines.back(), c.request_line);
  }
}

TEST_F(Reports, NameTheProductAndItsVersionAsUserAgent) {
  ReportServer server;
  TReportDataThd::Start(kStartEvent, "u", "1.0.0.5", "160");
  ASSERT_EQ(server.WaitForRequests(1, kLongWaitMs).size(), 1u);
  const std::string head = server.RequestHeads().at(0);
  EXPECT_NE(head.find("\r\nUser-Agent: ZandorSetup/" ZANDOR_VERSION_TEXT "\r\n"), std::string::npos) << head;
}

TEST_F(Reports, RaisingReturnsWhileTheRequestIsStillUnanswered) {
  ReportServer server;
  server.Hold();
  TReportDataThd::Start(kInstallEvent, "u", "1.0.0.5", "160");
  // Back with the caller while the server holds the request unanswered.
  ASSERT_EQ(server.WaitForRequests(1, kLongWaitMs).size(), 1u);
  EXPECT_FALSE(report::WaitForReportsInFlight(0));
  EXPECT_FALSE(report::WaitForReportsInFlight(200)) << "the bounded wait must give up on a held report";
  // WinHTTP is mapped, from the system folder, only while a report is in flight.
  const HMODULE http = ::GetModuleHandleW(L"winhttp.dll");
  ASSERT_NE(http, nullptr);
  wchar_t path[MAX_PATH], system[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(http, path, MAX_PATH), 0u);
  const UINT system_length = ::GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_EQ(
      ::CompareStringOrdinal(path, static_cast<int>(system_length), system, static_cast<int>(system_length), TRUE),
      CSTR_EQUAL);
  server.Release();
  EXPECT_TRUE(report::WaitForReportsInFlight(kLongWaitMs)) << "the answered report must end";
  EXPECT_EQ(::GetModuleHandleW(L"winhttp.dll"), nullptr) << "the library stays mapped after the last report";
}

TEST_F(Reports, AnUnreachableServerIsSwallowed) {
  ReportServer down(ReportServer::Mode::kDown);
  TReportDataThd::Start(kStartEvent, "u", "1.0.0.5", "160");
  TReportDataThd::Start(kInstallEvent, "u", "1.0.0.5", "160");
  EXPECT_TRUE(report::WaitForReportsInFlight(kLongWaitMs));
  TReportDataThd::SendReport("http://127.0.0.1:15577/soft/start?softid=100");
  TReportDataThd::SendReport("not a url");
}

TEST_F(Reports, SendReportDoesNotFollowRedirectsAndIgnoresErrorReplies) {
  for (const char* reply : {"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:15577/moved\r\nContent-Length: 0\r\n"
                            "Connection: close\r\n\r\n",
                            "HTTP/1.1 500 Oops\r\nContent-Length: 4\r\nConnection: close\r\n\r\noops"}) {
    ReportServer server(ReportServer::Mode::kListening, reply);
    // Synchronous: every request it made has reached the server on return.
    TReportDataThd::SendReport("http://127.0.0.1:15577/soft/install?softid=100");
    const auto lines = server.WaitForRequests(1, 0);
    ASSERT_EQ(lines.size(), 1u) << reply;
    EXPECT_EQ(lines[0], "GET /soft/install?softid=100 HTTP/1.1");
  }
}

}  // namespace
}  // namespace zandor
