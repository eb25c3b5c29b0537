/*
 * Turns TColor values into paintable COLORREFs and wraps GDI fonts and icons with ownership. TFont
 * keeps its settings and builds its HFONT lazily in Handle; each setter that really changes a
 * value drops the handle and fires OnChange, so the next Handle call builds a fresh one. TIcon
 * owns one HICON and destroys it when replaced or destroyed, unless ReleaseHandle gave it up
 * first.
 */
#include "ui/toolkit/Graphics.h"

#include "ui/toolkit/Themes.h"

namespace {
// String's characters are read as wchar_t, which is 16 bits on Windows.
const wchar_t* W(const String& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }
}  // namespace

COLORREF ColorToRGB(TColor Color) {
  // A top byte of 0xFF marks a system colour whose low byte is the index: clBtnFace becomes
  // SystemColor(COLOR_BTNFACE) of the active style.
  if ((Color & 0xFF000000) == clSystemColor)
    return TStyleManager::ActiveStyle().SystemColor(static_cast<int>(Color & 0xFF));
  // clNone and clDefault both paint black.
  if (Color == clNone || Color == clDefault) return RGB(0, 0, 0);
  // RGBColor uses the COLORREF byte order, so masking off the top byte is enough.
  return Color & 0x00FFFFFF;
}

// Tahoma, as Windows and Wine both carry it; a system without it gets the
// font mapper's nearest match.
TFont::TFont() : FName(u"Tahoma"), FHeight(-11) {}

TFont::~TFont() { FreeHandle(); }

void TFont::Assign(const TFont& Source) {
  FName = Source.FName;
  FHeight = Source.FHeight;
  FStyle = Source.FStyle;
  FColor = Source.FColor;
  FQuality = Source.FQuality;
  Changed();
}

void TFont::SetName(const String& Value) {
  // An unchanged value neither frees the handle nor fires OnChange.
  if (Value == FName) return;
  FName = Value;
  Changed();
}

void TFont::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TFont::SetQuality(TFontQuality Value) {
  if (Value == FQuality) return;
  FQuality = Value;
  Changed();
}

void TFont::Changed() {
  FreeHandle();
  // OnChange gets nullptr as its sender.
  if (auto Handler = OnChange) Handler(nullptr);
}

void TFont::FreeHandle() const {
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
}

HFONT TFont::Handle() const {
  if (FHandle) return FHandle;
  static const BYTE Qualities[] = {DEFAULT_QUALITY, DRAFT_QUALITY, PROOF_QUALITY,
                                   NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY,
                                   CLEARTYPE_QUALITY};
  LOGFONTW Font{};
  Font.lfHeight = FHeight;
  Font.lfWeight = (FStyle & fsBold) ? FW_BOLD : FW_NORMAL;
  Font.lfItalic = (FStyle & fsItalic) != 0;
  Font.lfUnderline = (FStyle & fsUnderline) != 0;
  Font.lfStrikeOut = (FStyle & fsStrikeOut) != 0;
  Font.lfCharSet = DEFAULT_CHARSET;
  Font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  Font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  // Indexed by the TFontQuality order, so fqClearType maps to CLEARTYPE_QUALITY.
  Font.lfQuality = Qualities[FQuality];
  Font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  // Names longer than LF_FACESIZE - 1 characters are cut to fit with their terminator.
  lstrcpynW(Font.lfFaceName, W(FName), LF_FACESIZE);
  // If creation fails, FHandle stays null and the next call tries again.
  FHandle = CreateFontIndirectW(&Font);
  return FHandle;
}

TIcon::~TIcon() { SetHandle(nullptr); }

void TIcon::SetHandle(HICON Value) {
  // Setting the handle already held does not destroy it.
  if (FHandle && FHandle != Value) DestroyIcon(FHandle);
  FHandle = Value;
}

HICON TIcon::ReleaseHandle() {
  HICON Result = FHandle;
  FHandle = nullptr;
  return Result;
}

namespace {
SIZE IconSize(HICON Icon) {
  SIZE Size{0, 0};
  ICONINFO Info{};
  if (!Icon || !GetIconInfo(Icon, &Info)) return Size;
  BITMAP Bitmap{};
  if (GetObjectW(Info.hbmMask, sizeof Bitmap, &Bitmap)) {
    Size.cx = Bitmap.bmWidth;
    // A monochrome icon keeps its AND and XOR masks one above the other.
    Size.cy = Info.hbmColor ? Bitmap.bmHeight : Bitmap.bmHeight / 2;
  }
  // GetIconInfo hands over its bitmaps, and they are deleted here.
  if (Info.hbmMask) DeleteObject(Info.hbmMask);
  if (Info.hbmColor) DeleteObject(Info.hbmColor);
  return Size;
}
}  // namespace

int TIcon::Width() const { return IconSize(FHandle).cx; }
int TIcon::Height() const { return IconSize(FHandle).cy; }
