// How much one paint of a strip image button with a haloed caption costs, and
// how the cost grows with the button's area. Printed, never asserted: each
// figure is set against a lower bound measured in the same run (copying the
// button's pixels once, the least any paint has to do).
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/picture.h"
#include "core/texts.h"
#include "ui/qz_button.h"
#include "win/dib_buffer.h"

namespace {

using zandor::Picture;
namespace ui = zandor::ui;

double Now() {
  LARGE_INTEGER counter;
  LARGE_INTEGER frequency;
  ::QueryPerformanceCounter(&counter);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Microseconds per call: the median of several rounds, each long enough to time.
double MicrosecondsPerCall(const std::function<void()>& call) {
  int reps = 1;
  for (double took = 0; took < 0.02; reps *= 2) {
    const double start = Now();
    for (int i = 0; i < reps; ++i) call();
    took = Now() - start;
  }
  std::vector<double> rounds;
  for (int round = 0; round < 7; ++round) {
    const double start = Now();
    for (int i = 0; i < reps; ++i) call();
    rounds.push_back((Now() - start) * 1e6 / reps);
  }
  std::sort(rounds.begin(), rounds.end());
  return rounds[rounds.size() / 2];
}

Picture Strip(int width, int height) {
  Picture strip = Picture::Blank(width * 4, height + 4);
  for (std::size_t i = 0; i < strip.rgba.size(); i += 4) {
    strip.rgba[i] = static_cast<std::uint8_t>(i);
    strip.rgba[i + 1] = 160;
    strip.rgba[i + 2] = 90;
    strip.rgba[i + 3] = static_cast<std::uint8_t>(i >> 4);
  }
  return strip;
}

struct Row {
  int width;
  int height;
  double copy_us;
  double strip_us;
  double halo_us;
};

Row Measure(int width, int height) {
  zandor::win::DibBuffer target(width, height);
  zandor::win::DibBuffer source(width, height);
  ui::TQzButton button;
  const Picture strip = Strip(width, height);
  button.Load({.Width = width, .Height = height, .ButtonStyle = ui::bsFlat, .Image = &strip, .OneImage = true});
  Row row{width, height, 0, 0, 0};
  row.copy_us = MicrosecondsPerCall([&] {
    ::BitBlt(target.dc(), 0, 0, width, height, source.dc(), 0, 0, SRCCOPY);  // timed, not checked
    ::GdiFlush();
  });
  row.strip_us = MicrosecondsPerCall([&] { button.PaintTo(target, 0, 0); });
  button.Load({.TextShadow = true,
               .ShowCaption = true,
               .Alignment = ui::taCenter,
               .Font = ui::TFont{.Height = -16, .Color = ui::clWhite, .Style = ui::fsBold},
               .Caption = "\xD2\xBB\xBC\xFC\xB0\xB2\xD7\xB0"});  // the one-click install caption
  row.halo_us = MicrosecondsPerCall([&] {
    button.PaintTo(target, 0, 0);
    ::GdiFlush();
  });
  return row;
}

}  // namespace

int main() {
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  std::printf("Strip image button paint, one call of Paint into an off-screen buffer\n");
  std::printf("%-11s %6s %10s %10s %12s %12s %14s\n", "size", "area", "copy us", "strip us", "halo cap us",
              "halo / copy", "halo / 270x68");
  const Row base = Measure(270, 68);
  for (int scale : {1, 2, 4}) {
    const Row r = scale == 1 ? base : Measure(270 * scale, 68 * scale);
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", r.width, r.height);
    std::printf("%-11s %5dx %10.1f %10.1f %12.1f %12.1f %14.2f\n", size, scale * scale, r.copy_us, r.strip_us,
                r.halo_us, r.halo_us / r.copy_us, r.halo_us / base.halo_us);
  }
  ::CoUninitialize();
  return 0;
}
