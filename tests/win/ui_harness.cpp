/*
 * Drives a real form with mouse messages and reads back the events it fires and the pixels it
 * paints. Messages go out through Send, which adds the button state that Press, Release and
 * DoubleClick keep current, so calls must follow the order a real mouse would produce. An EventLog
 * hooks a control's handlers and gathers words until Take hands them over, which lets a test
 * compare one step at a time. The free functions make solid buffers and pictures, and find what
 * differs from a known colour.
 */
#include "ui_harness.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <sstream>

#include "ui/application.h"
#include "ui/control.h"
#include "win/text.h"

namespace zandor::test {

namespace {

const char* ButtonName(ui::TMouseButton b) { return b == ui::mbLeft ? "L" : b == ui::mbRight ? "R" : "M"; }

WPARAM ButtonFlag(ui::TMouseButton b) {
  return b == ui::mbLeft ? MK_LBUTTON : b == ui::mbRight ? MK_RBUTTON : MK_MBUTTON;
}

}  // namespace

void EnsureCom() {
  // S_FALSE, the answer on a thread that already has COM in this mode, also passes SUCCEEDED.
  static const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ASSERT_TRUE(SUCCEEDED(com));
}

FormHarness::FormHarness() {
  EnsureCom();
  ui::Application().OnException = [](const std::exception& e) { ADD_FAILURE() << "escaped a handler: " << e.what(); };
  // The form is centred; the cursor waits in the screen's corner.
  ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
  form_ = std::make_unique<ui::TForm>();
  form_->SetSize(400, 200);
  form_->SetColor(RGB(kBackground.r, kBackground.g, kBackground.b));
  form_->CreateHandle();
  // Shown without activation: Wine then leaves the window to itself rather
  // than to a window manager, and destroying it does not wait for one.
  ::ShowWindow(window(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(window());
}

// The handler sits on the shared application object, not on the form, so it must be taken back
// here; form_ is destroyed only after this body.
FormHarness::~FormHarness() { ui::Application().OnException = nullptr; }

// SendMessageW returns once the window has handled the message, so the handlers have run when a
// test reads its log.
void FormHarness::Send(UINT message, int x, int y) { ::SendMessageW(window(), message, buttons_, MAKELPARAM(x, y)); }

void FormHarness::Move(int x, int y) { Send(WM_MOUSEMOVE, x, y); }

void FormHarness::Press(ui::TMouseButton button, int x, int y) {
  // The flag is set before sending because a button-down message counts its own button as held,
  // while Release clears it first because a button-up message does not. Left then right down sends
  // MK_LBUTTON, then both flags; releasing left sends MK_RBUTTON alone.
  buttons_ |= ButtonFlag(button);
  Send(button == ui::mbLeft ? WM_LBUTTONDOWN : button == ui::mbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN, x, y);
}

void FormHarness::Release(ui::TMouseButton button, int x, int y) {
  buttons_ &= ~ButtonFlag(button);
  Send(button == ui::mbLeft ? WM_LBUTTONUP : button == ui::mbRight ? WM_RBUTTONUP : WM_MBUTTONUP, x, y);
}

// Sends only the second press, and the left button stays held until Release. The system's full
// sequence is Click, DoubleClick, Release.
void FormHarness::DoubleClick(int x, int y) {
  buttons_ |= MK_LBUTTON;
  Send(WM_LBUTTONDBLCLK, x, y);
}

void FormHarness::Click(int x, int y) {
  Press(ui::mbLeft, x, y);
  Release(ui::mbLeft, x, y);
}

const PixelView& FormHarness::Painted() {
  form_->Repaint();
  return form_->BackBuffer()->Pixels();
}

// The handlers capture this log, so it must outlive any event of the control, and they replace
// handlers set earlier.
void EventLog::WatchCommon(ui::TControl* control) {
  control->OnClick = [this](ui::TObject*) { entries_.push_back("click"); };
  control->OnDblClick = [this](ui::TObject*) { entries_.push_back("dblclick"); };
  control->OnMouseDown = [this](ui::TObject*, ui::TMouseButton b, ui::TShiftState s, int, int) {
    entries_.push_back(std::string("down ") + ButtonName(b) + ((s & ui::ssDouble) ? " double" : ""));
  };
  control->OnMouseUp = [this](ui::TObject*, ui::TMouseButton b, ui::TShiftState, int, int) {
    entries_.push_back(std::string("up ") + ButtonName(b));
  };
}

std::string EventLog::Take() {
  std::string out;
  for (const std::string& e : entries_) out += (out.empty() ? "" : ", ") + e;
  entries_.clear();
  return out;
}

std::unique_ptr<win::DibBuffer> FilledBuffer(int width, int height, Rgb colour) {
  auto buffer = std::make_unique<win::DibBuffer>(width, height);
  FillPixels(buffer->Pixels(), buffer->Pixels().Bounds(), colour);
  return buffer;
}

Rgb PixelAt(const PixelView& view, int x, int y) {
  const std::uint8_t* p = view.Pixel(x, y);
  // The buffer stores blue first, so the indices run backwards.
  return Rgb{p[2], p[1], p[0]};
}

bool SameColour(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

PixelRect BoundsOfOther(const PixelView& view, const PixelRect& area, Rgb colour) {
  // The box starts inside out, so the first differing pixel sets all four sides. In a 10 x 10 area
  // it starts as (10,10)-(0,0), and a lone pixel at (3,4) makes it (3,4)-(4,5), right and bottom
  // being exclusive. With no such pixel it stays inverted and becomes the default rectangle.
  PixelRect box{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (SameColour(PixelAt(view, x, y), colour)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box.Empty() ? PixelRect{} : box;
}

std::string Describe(const PixelRect& r) {
  std::ostringstream out;
  out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  return out.str();
}

Picture SolidPicture(int width, int height, Rgb colour, std::uint8_t alpha) {
  Picture p = Picture::Blank(width, height);
  for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
    p.rgba[i] = colour.r;
    p.rgba[i + 1] = colour.g;
    p.rgba[i + 2] = colour.b;
    p.rgba[i + 3] = alpha;
  }
  return p;
}

Picture Strip(int frame_width, int height, const Rgb (&colours)[4], std::uint8_t alpha) {
  Picture strip = Picture::Blank(frame_width * 4, height);
  for (int f = 0; f < 4; ++f) {
    const Picture frame = SolidPicture(frame_width, height, colours[f], alpha);
    CopyFrame(frame, strip, 0, 0, f * frame_width, 0, frame_width, height);
  }
  return strip;
}

PixelRect GlyphBounds(const std::string& text936, HFONT font, UINT draw_text_format, const RECT& rect) {
  // The 8 spare pixels catch glyphs that reach past the rectangle, as DT_NOCLIP allows.
  auto buffer = FilledBuffer(rect.right + 8, rect.bottom + 8, Rgb{0, 0, 0});
  HGDIOBJ old = ::SelectObject(buffer->dc(), font);
  ::SetTextColor(buffer->dc(), RGB(255, 255, 255));
  ::SetBkMode(buffer->dc(), TRANSPARENT);
  std::wstring text = win::Wide936(text936);
  RECT r = rect;
  ::DrawTextW(buffer->dc(), text.data(), static_cast<int>(text.size()), &r, draw_text_format);
  ::SelectObject(buffer->dc(), old);
  // Anything not pure black counts, so the faint pixels of smoothed edges widen the box.
  return BoundsOfOther(buffer->Pixels(), buffer->Pixels().Bounds(), Rgb{0, 0, 0});
}

}  // namespace zandor::test
