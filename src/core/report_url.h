// The URLs of the usage reports: which event goes to which path, the order of
// its query keys, and how a value is written into the query.
#pragma once

#include <string>
#include <string_view>

namespace zandor {

inline constexpr int kReportPort = 15577;

// The installer's start (the wizard form was made) and a finished install.
inline constexpr int kStartEvent = 21;
inline constexpr int kInstallEvent = 22;

// A query value made safe to send: every byte outside A-Z a-z 0-9 - . _ ~
// becomes %XX (upper-case hex) of that byte, so a value holding "&", "=", "#",
// a space or a double-byte character cannot change what the request says.
// Values made only of those characters come out unchanged.
std::string PercentEncodeValue(std::string_view value);

// The path and query of an event's report, for example
// "/soft/start?softid=100&tempUser=U&pid=A&softversion=V"; empty for a code
// that is not a report event.
std::string ReportPathAndQuery(int event_code, std::string_view temp_user, std::string_view version,
                               std::string_view area_id);

// "http://" + host + ":15577" + path_and_query.
std::string ReportUrl(std::string_view host, std::string_view path_and_query);

}  // namespace zandor
