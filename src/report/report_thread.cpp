#include "report/report_thread.h"

#include <exception>
#include <memory>
#include <utility>

#include "core/report_url.h"
#include "report/winhttp_library.h"
#include "win/detached_threads.h"
#include "win/text.h"

namespace zandor::report {

namespace {

// The reports in flight. Plain Win32 primitives with constant initialisers:
// nothing here is destroyed at exit while a report thread may still use it.
SRWLOCK in_flight_lock = SRWLOCK_INIT;
CONDITION_VARIABLE in_flight_changed = CONDITION_VARIABLE_INIT;
long in_flight = 0;

class ExclusiveLock {
 public:
  explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { ::AcquireSRWLockExclusive(&lock_); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;
  ~ExclusiveLock() { ::ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK& lock_;
};

void ReportBegins() {
  ExclusiveLock hold(in_flight_lock);
  ++in_flight;
}

void ReportEnds() {
  {
    ExclusiveLock hold(in_flight_lock);
    --in_flight;
  }
  ::WakeAllConditionVariable(&in_flight_changed);
}

// Any failure ends the exchange where it happens: a report that cannot be
// sent is dropped, and nobody is told.
void GetAndDropReply(const std::wstring& url) {
  const WinHttpLibrary http;
  if (!http) return;
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!http->CrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return;
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  const std::wstring object = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

  // The server can tell the installer and its version by the User-Agent; no
  // proxy, the library's own time-outs.
  const InternetHandle session(http, http->Open(kReportUserAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                                WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return;
  const InternetHandle connection(http, http->Connect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection) return;
  const InternetHandle request(http, http->OpenRequest(connection.get(), L"GET", object.c_str(), nullptr,
                                                       WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0));
  if (!request) return;
  DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
  if (!http->SetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects)) return;
  if (!http->SendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) return;
  if (!http->ReceiveResponse(request.get(), nullptr)) return;
  // The reply holds nothing the installer uses: read to its end and dropped.
  char buffer[4096];
  DWORD got = 0;
  while (http->ReadData(request.get(), buffer, sizeof buffer, &got) && got > 0) {
  }
}

}  // namespace

TReportDataThd::TReportDataThd(int event_code, std::string value1, std::string value2, std::string area_id)
    : FEventCode(event_code), FValue1(std::move(value1)), FValue2(std::move(value2)), FAreaId(std::move(area_id)) {}

void TReportDataThd::Start(int event_code, std::string value1, std::string value2, std::string area_id) {
  try {
    std::unique_ptr<TReportDataThd> report(
        new TReportDataThd(event_code, std::move(value1), std::move(value2), std::move(area_id)));
    ReportBegins();
    // Nobody joins a report; the program's end waits for its thread
    // (win/detached_threads.h).
    if (!win::StartDetachedThread(&ThreadProc, report.get())) {
      ReportEnds();
      return;
    }
    report.release();  // the thread owns it now
  } catch (const std::exception&) {
    // A report that cannot even be set up is dropped like one that fails.
  }
}

DWORD WINAPI TReportDataThd::ThreadProc(void* self) {
  try {
    const std::unique_ptr<const TReportDataThd> report(static_cast<const TReportDataThd*>(self));
    report->Execute();
  } catch (...) {
    // No exception leaves a thread procedure. Building the URL can only fail
    // for want of memory; the report is dropped.
  }
  ReportEnds();
  return 0;
}

void TReportDataThd::Execute() const {
  const std::string path = ReportPathAndQuery(FEventCode, FValue1, FValue2, FAreaId);
  if (path.empty()) return;
  SendReport(ReportUrl(ZANDOR_REPORT_HOST, path));
}

void TReportDataThd::SendReport(const std::string& url) {
  ::OutputDebugStringA(url.c_str());
  try {
    GetAndDropReply(win::Wide936(url));
  } catch (const std::exception&) {
    // Only the URL's conversion can throw; a report that cannot be sent is dropped.
  }
}

bool WaitForReportsInFlight(DWORD total_ms) {
  const ULONGLONG deadline = ::GetTickCount64() + total_ms;
  ExclusiveLock hold(in_flight_lock);
  while (in_flight > 0) {
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) break;
    // A time-out or a wake without change just goes round again.
    ::SleepConditionVariableSRW(&in_flight_changed, &in_flight_lock, static_cast<DWORD>(deadline - now), 0);
  }
  return in_flight == 0;
}

}  // namespace zandor::report
