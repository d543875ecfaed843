/*
 * Builds a report URL in two steps: ReportPathAndQuery encodes the three values and puts them into
 * the event's fixed pattern, and ReportUrl sets the scheme, host and port in front. Only the
 * values pass through PercentEncodeValue; ReportUrl adds host and path_and_query as they are, so
 * the query has to be encoded by then.
 */
#include "core/report_url.h"

namespace zandor {

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string PercentEncodeValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (const char ch : value) {
    // Where char is signed, a byte such as 0xB0 would be negative and index before the start of
    // kHex; as unsigned it gives "%B0".
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string ReportPathAndQuery(int event_code, std::string_view temp_user, std::string_view version,
                               std::string_view area_id) {
  const std::string user = PercentEncodeValue(temp_user);
  const std::string pid = PercentEncodeValue(area_id);
  const std::string softversion = PercentEncodeValue(version);
  // The two events name the same keys in a different order; the report
  // server has always received them so.
  switch (event_code) {
    case kStartEvent:
      return "/soft/start?softid=100&tempUser=" + user + "&pid=" + pid + "&softversion=" + softversion;
    case kInstallEvent:
      return "/soft/install?softid=100&tempUser=" + user + "&softversion=" + softversion + "&pid=" + pid;
    default:
      return {};
  }
}

std::string ReportUrl(std::string_view host, std::string_view path_and_query) {
  return "http://" + std::string(host) + ":" + std::to_string(kReportPort) + std::string(path_and_query);
}

}  // namespace zandor
