// The usage reports: one short-lived thread per event sends one HTTP GET to
// the report server and frees itself. Nothing of the outcome reaches the
// caller; every failure is swallowed on the report's own thread.
#pragma once

#include <windows.h>

#include <string>

namespace zandor::report {

// How long the program waits at its end for reports still in flight, in all.
inline constexpr DWORD kReportWaitAtExitMs = 3000;

// The User-Agent of every report: the product and the installer's version.
inline constexpr wchar_t kReportUserAgent[] = L"ZandorSetup/" ZANDOR_VERSION_TEXT;

class TReportDataThd {
 public:
  // Starts the report of an event on a thread of its own and returns at once.
  // All four texts are copied, the area id included, so the thread reads no
  // shared state. The thread owns the object and frees it when Execute ends.
  static void Start(int event_code, std::string value1, std::string value2, std::string area_id);

  // Builds the URL of the event (nothing for a code that is not a report
  // event) and sends it.
  void Execute() const;

  // One GET of url: the URL goes to the debugger output, then the request is
  // sent with kReportUserAgent, no proxy and without following redirects, and the reply is read
  // and dropped. Returns when the exchange is over; never throws.
  static void SendReport(const std::string& url);

 private:
  TReportDataThd(int event_code, std::string value1, std::string value2, std::string area_id);
  static DWORD WINAPI ThreadProc(void* self);

  const int FEventCode;
  const std::string FValue1;
  const std::string FValue2;
  const std::string FAreaId;
};

// Waits until no report is in flight, at most total_ms in all. True when none
// is left. Called once at the program's end, so a report raised just before a
// hidden install ends still reaches the server.
bool WaitForReportsInFlight(DWORD total_ms);

}  // namespace zandor::report
