#include "core/log_line.h"

#include <atomic>

namespace zandor {

namespace {

std::atomic<LogLineSink> g_sink{nullptr};

}  // namespace

void LogLine(std::string_view text) {
  if (const LogLineSink sink = g_sink.load(std::memory_order_acquire)) sink(text);
}

void SetLogLineSink(LogLineSink sink) { g_sink.store(sink, std::memory_order_release); }

}  // namespace zandor
