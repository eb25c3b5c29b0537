#pragma once
// Colours, fonts and icons. A colour is either a plain RGB value or one of the
// system colours; a system colour is resolved through the active visual style,
// so a control painted in clBtnFace follows the style while an explicit colour
// (clBlue, a warning red) stays what it was set to.
#include <windows.h>

#include <cstdint>

#include "rtl/String.h"
#include "ui/toolkit/Classes.h"

using TColor = std::uint32_t;

constexpr TColor RGBColor(int R, int G, int B) {
  return static_cast<TColor>(R) | (static_cast<TColor>(G) << 8) | (static_cast<TColor>(B) << 16);
}

constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clMenu = clSystemColor | COLOR_MENU;
constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;

constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clWhite = RGBColor(255, 255, 255);
constexpr TColor clRed = RGBColor(255, 0, 0);
constexpr TColor clMaroon = RGBColor(128, 0, 0);
constexpr TColor clGreen = RGBColor(0, 128, 0);
constexpr TColor clBlue = RGBColor(0, 0, 255);
constexpr TColor clNavy = RGBColor(0, 0, 128);
constexpr TColor clGray = RGBColor(128, 128, 128);

// The COLORREF to paint with.
COLORREF ColorToRGB(TColor Color);

enum : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType };

class TFont {
public:
  TFont();
  ~TFont();
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  // Copies every setting (not the handle) and reports one change.
  void Assign(const TFont& Source);

  const String& Name() const { return FName; }
  void SetName(const String& Value);
  // As in a LOGFONT: a negative height is the character height in pixels
  // (-13 gives a 13-pixel font), a positive one the cell height.
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality Value);

  // Made on first use after each change; the font keeps it.
  HFONT Handle() const;

  TNotifyEvent OnChange;

private:
  void Changed();
  void FreeHandle() const;

  String FName;
  int FHeight;
  TFontStyles FStyle = 0;
  TColor FColor = clWindowText;
  TFontQuality FQuality = fqDefault;
  mutable HFONT FHandle = nullptr;
};

// An icon that owns its handle and destroys it when freed or replaced.
class TIcon {
public:
  TIcon() = default;
  ~TIcon();
  TIcon(const TIcon&) = delete;
  TIcon& operator=(const TIcon&) = delete;

  HICON Handle() const { return FHandle; }
  // Takes ownership of Value; the previous icon is destroyed.
  void SetHandle(HICON Value);
  // Gives the handle up without destroying it.
  HICON ReleaseHandle();
  bool Empty() const { return FHandle == nullptr; }
  int Width() const;
  int Height() const;

private:
  HICON FHandle = nullptr;
};
