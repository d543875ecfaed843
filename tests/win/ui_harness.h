// What the tests of the controls share: a real, shown form that receives
// real mouse messages, a log of the events controls fire, off-screen buffers
// and ways to read their pixels.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/picture.h"
#include "core/pixel_view.h"
#include "ui/events.h"
#include "ui/form.h"
#include "win/dib_buffer.h"

namespace zandor::test {

// COM for the calling thread (pictures are decoded through WIC).
void EnsureCom();

// A 400 x 200 form, shown on the screen in a known background colour, with
// the cursor parked away from it so only the test's messages reach it.
// Errors escaping a handler fail the test.
class FormHarness {
 public:
  static constexpr Rgb kBackground{10, 20, 30};

  FormHarness();
  ~FormHarness();

  ui::TForm& form() { return *form_; }
  HWND window() const { return form_->Handle(); }

  // Mouse messages as the system sends them, in client coordinates; the
  // button state travels in wParam as it would.
  void Move(int x, int y);
  void Press(ui::TMouseButton button, int x, int y);
  void Release(ui::TMouseButton button, int x, int y);
  void DoubleClick(int x, int y);  // the second press of a double click
  void Click(int x, int y);        // press and release

  // The form's off-screen buffer after a full paint.
  const PixelView& Painted();

 private:
  void Send(UINT message, int x, int y);

  std::unique_ptr<ui::TForm> form_;
  WPARAM buttons_ = 0;
};

// Records the events of controls as short words: "enter", "exit", "down L",
// "down L double", "up R", "click", "dblclick".
class EventLog {
 public:
  template <typename Control>
  void Watch(Control* control) {
    control->OnMouseEnter = [this](ui::TObject*) { entries_.push_back("enter"); };
    control->OnMouseExit = [this](ui::TObject*) { entries_.push_back("exit"); };
    WatchCommon(control);
  }
  void WatchCommon(ui::TControl* control);
  void Add(const std::string& entry) { entries_.push_back(entry); }

  // The entries so far, joined by ", ", and forgotten.
  std::string Take();

 private:
  std::vector<std::string> entries_;
};

// A buffer filled with one colour.
std::unique_ptr<win::DibBuffer> FilledBuffer(int width, int height, Rgb colour);
Rgb PixelAt(const PixelView& view, int x, int y);
bool SameColour(Rgb a, Rgb b);

// The smallest rectangle around the pixels of area that are not `colour`
// (empty when there are none).
PixelRect BoundsOfOther(const PixelView& view, const PixelRect& area, Rgb colour);
std::string Describe(const PixelRect& r);

// A picture of one colour and alpha.
Picture SolidPicture(int width, int height, Rgb colour, std::uint8_t alpha);
// A four-frame strip, each frame solid in its own colour.
Picture Strip(int frame_width, int height, const Rgb (&colours)[4], std::uint8_t alpha);

// The text's glyph pixels when drawn white on black at (0, 0) with the font:
// their bounding box, for placing captions drawn elsewhere.
PixelRect GlyphBounds(const std::string& text936, HFONT font, UINT draw_text_format, const RECT& rect);

}  // namespace zandor::test
