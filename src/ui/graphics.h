// Colours, fonts and alignment as the controls describe their looks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "core/pixel_view.h"
#include "core/texts.h"
#include "win/unique.h"

namespace zandor::ui {

// A colour: red in bits 0-7, green 8-15, blue 16-23 (a COLORREF), or, with
// the top bit set, one of the system's colours by its GetSysColor index.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindowText = 0x80000000 | COLOR_WINDOWTEXT;
inline constexpr TColor clBtnFace = 0x80000000 | COLOR_BTNFACE;
inline constexpr TColor clBtnShadow = 0x80000000 | COLOR_BTNSHADOW;
inline constexpr TColor clBtnHighlight = 0x80000000 | COLOR_BTNHIGHLIGHT;

// The RGB value of a colour, a system colour as it is set now.
COLORREF ColorToRGB(TColor colour);
Rgb ColorToRgb(TColor colour);

enum TAlignment : std::uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

enum TFontStyle : std::uint8_t { fsBold = 1 << 0, fsItalic = 1 << 1, fsUnderline = 1 << 2, fsStrikeOut = 1 << 3 };
using TFontStyles = std::uint8_t;

// A font description; the handle is made where it is drawn with.
struct TFont {
  std::string Name = texts::kUiFontFace;  // code page 936
  int Height = -12;                       // pixels; negative: the characters' own height
  TColor Color = clWindowText;
  TFontStyles Style = 0;
  std::uint8_t Charset = DEFAULT_CHARSET;

  // The size in points at the layout's 96 pixels per inch.
  int Size() const;
  void SetSize(int points);

  bool operator==(const TFont&) const = default;
};

// Throws a Win32Error when the system cannot make the font.
win::UniqueGdiObject CreateFontHandle(const TFont& font);

}  // namespace zandor::ui
