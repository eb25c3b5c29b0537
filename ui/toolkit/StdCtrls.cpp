/*
 * Paints panels, labels and owner-drawn buttons itself, using the active style's colours and
 * metrics. Labels measure text on a screen DC with the flags they paint with, and cut text that
 * does not fit a fixed width. Buttons track hover, focus and split-part presses in HandleMessage.
 * They paint into a memory bitmap on WM_DRAWITEM and dispatch clicks on WM_COMMAND, both in
 * HandleNotification.
 */
#include "ui/toolkit/StdCtrls.h"

#include <algorithm>
#include <cwctype>

#include "ui/toolkit/Forms.h"
#include "ui/toolkit/Themes.h"

namespace {

const wchar_t* W(const String& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }

void FillSolid(HDC DC, const RECT& Rect, COLORREF Color) {
  SetBkColor(DC, Color);
  // ETO_OPAQUE with no text fills Rect with the background colour without creating a brush. The
  // DC's background colour stays changed afterwards.
  ExtTextOutW(DC, 0, 0, ETO_OPAQUE, &Rect, nullptr, 0, nullptr);
}

void Frame(HDC DC, const RECT& Rect, COLORREF Color) {
  HBRUSH Brush = CreateSolidBrush(Color);
  FrameRect(DC, &Rect, Brush);
  DeleteObject(Brush);
}

// Selects a font into a DC for the length of a scope.
class TSelectFont {
public:
  TSelectFont(HDC DC, HFONT Font) : FDC(DC), FOld(SelectObject(DC, Font)) {}
  ~TSelectFont() { SelectObject(FDC, FOld); }
  TSelectFont(const TSelectFont&) = delete;
  TSelectFont& operator=(const TSelectFont&) = delete;

private:
  HDC FDC;
  HGDIOBJ FOld;
};

// A screen DC with the given font, for measuring text of a window that may not exist yet.
class TMeasureDC {
public:
  // FDC is declared before FFont, so the screen DC exists when the font is selected into it.
  explicit TMeasureDC(HFONT Font) : FDC(GetDC(nullptr)), FFont(FDC, Font) {}
  ~TMeasureDC() { ReleaseDC(nullptr, FDC); }
  HDC Handle() const { return FDC; }

private:
  HDC FDC;
  TSelectFont FFont;
};

SIZE TextExtent(HDC DC, const String& Text, UINT Flags) {
  RECT Rect{0, 0, 0, 0};
  DrawTextW(DC, W(Text), static_cast<int>(Text.size()), &Rect, Flags | DT_CALCRECT | DT_SINGLELINE);
  // For empty text the height comes from the font's metrics, so an empty label still gets one
  // line's height while its width stays 0.
  if (Text.empty()) {
    TEXTMETRICW Metrics;
    GetTextMetricsW(DC, &Metrics);
    Rect.bottom = Metrics.tmHeight;
  }
  return SIZE{Rect.right - Rect.left, Rect.bottom - Rect.top};
}

}  // namespace

// --- TPanel ---------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
  SetParentColor(false);
  SetColor(clBtnFace);
}

void TPanel::SetBevelOuter(TBevelCut Value) {
  FBevelOuter = Value;
  Invalidate();
}

void TPanel::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = L"TPanel";
  Params.Style |= WS_CLIPCHILDREN;
  Params.ExStyle |= WS_EX_CONTROLPARENT;
}

void TPanel::Paint(HDC DC, const RECT& ClientRect) {
  FillSolid(DC, ClientRect, BackgroundColor());
  // With seBorder the bevel becomes a flat frame in the style's panel-border colour. Without it, a
  // raised or lowered 3D edge is drawn, and bvNone draws neither.
  if (FBevelOuter != bvNone && (StyleElements() & seBorder))
    Frame(DC, ClientRect, TStyleManager::ActiveStyle().Color(scPanelBorder));
  else if (FBevelOuter != bvNone)
    DrawEdge(DC, const_cast<RECT*>(&ClientRect),
             FBevelOuter == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
}

// --- TLabel ---------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) { AdjustSize(); }

void TLabel::CreateParams(TCreateParams& Params) {
  TControl::CreateParams(Params);
  Params.WinClassName = L"TLabel";
}

void TLabel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  AdjustSize();
  Invalidate();
}

void TLabel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TLabel::SetEllipsisPosition(TEllipsisPosition Value) {
  FEllipsisPosition = Value;
  Invalidate();
}

void TLabel::SetShowAccelChar(bool Value) {
  FShowAccelChar = Value;
  AdjustSize();
  Invalidate();
}

void TLabel::FontChanged() {
  TControl::FontChanged();
  AdjustSize();
}

void TLabel::TextChanged() {
  AdjustSize();
  TControl::TextChanged();
}

UINT TLabel::DrawFlags() const {
  UINT Flags = DT_SINGLELINE | DT_NOCLIP;
  // Without DT_NOPREFIX, "&x" draws an underlined x and "&&" draws one ampersand. Measuring and
  // painting share these flags, so sizes match.
  if (!FShowAccelChar) Flags |= DT_NOPREFIX;
  if (FAlignment == taCenter) Flags |= DT_CENTER;
  if (FAlignment == taRightJustify) Flags |= DT_RIGHT;
  return Flags;
}

void TLabel::AdjustSize() {
  if (!FAutoSize) return;
  TMeasureDC DC(Font().Handle());
  SIZE Size = TextExtent(DC.Handle(), Caption(), DrawFlags());
  // The alignment decides which dimensions follow the text. alClient keeps both, alTop and
  // alBottom take only the height, alLeft and alRight only the width, and anything else takes
  // both.
  switch (Align()) {
    case alClient:
      return;
    case alTop:
    case alBottom:
      SetBounds(Left(), Top(), Width(), Size.cy);
      return;
    case alLeft:
    case alRight:
      SetBounds(Left(), Top(), Size.cx, Height());
      return;
    default:
      SetBounds(Left(), Top(), Size.cx, Size.cy);
  }
}

String TLabel::DisplayText() const {
  const String& Text = Caption();
  if (FEllipsisPosition == epNone || FAutoSize) return Text;
  TMeasureDC DC(Font().Handle());
  UINT Flags = DrawFlags();
  auto Fits = [&](const String& S) { return TextExtent(DC.Handle(), S, Flags).cx <= Width(); };
  if (Fits(Text)) return Text;
  const String Dots = u"...";
  auto Cut = [&](size_t Length) {
    String Head = Text.substr(0, Length);
    while (!Head.empty() && Head.back() == u' ') Head.pop_back();
    return Head + Dots;
  };
  if (FEllipsisPosition == epWordEllipsis) {
    // The longest run of whole words that fits with the dots.
    for (size_t Space = Text.rfind(u' '); Space != String::npos && Space > 0;
         Space = Text.rfind(u' ', Space - 1)) {
      // Each space, from the last backwards, gives a candidate ending before it. For "one two
      // three" the candidates are first "one two...", then "one...". A space at index 0 is never
      // tried.
      String Candidate = Cut(Space);
      // A candidate that is only the dots, as for text beginning with spaces, is rejected here and
      // left to the character loop.
      if (Candidate.size() > Dots.size() && Fits(Candidate)) return Candidate;
    }
  }
  // No word fits whole (or the end is cut anywhere): cut between characters.
  for (size_t Length = Text.size(); Length-- > 0;) {
    // Lengths run from one less than the text's length down to 0, and Cut(0) yields just the dots.
    String Candidate = Cut(Length);
    if (Fits(Candidate)) return Candidate;
  }
  // Reached only when even "..." is wider than the label; the dots are returned anyway.
  return Dots;
}

void TLabel::Paint(HDC DC, const RECT& ClientRect) {
  FillSolid(DC, ClientRect, BackgroundColor());
  TSelectFont Font(DC, this->Font().Handle());
  SetTextColor(DC, TextColor());
  SetBkMode(DC, TRANSPARENT);
  String Text = DisplayText();
  RECT Rect = ClientRect;
  DrawTextW(DC, W(Text), static_cast<int>(Text.size()), &Rect, DrawFlags());
}

// --- TButton --------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TControl(AOwner) {
  SetTabStop(true);
  SetParentColor(false);
  SetBounds(0, 0, 75, 25);
}

void TButton::CreateParams(TCreateParams& Params) {
  TControl::CreateParams(Params);
  Params.WinClassName = L"BUTTON";
  Params.SystemClass = true;
  // BS_OWNERDRAW makes the button send WM_DRAWITEM for each paint, which HandleNotification turns
  // into DrawButton.
  Params.Style |= BS_OWNERDRAW;
}

void TButton::SetStyle(TButtonStyle Value) {
  FStyle = Value;
  Invalidate();
}

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  Invalidate();
}

wchar_t TButton::Accelerator() const {
  const String& Text = Caption();
  // A '&' as the last character has nothing after it and is ignored. "Save &As" gives 'A'. "&&x"
  // gives 0, because the pair is skipped and the loop ends before x.
  for (size_t I = 0; I + 1 < Text.size(); ++I) {
    if (Text[I] != u'&') continue;
    if (Text[I + 1] == u'&') {  // "&&" is a plain ampersand
      ++I;
      continue;
    }
    return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(Text[I + 1])));
  }
  return 0;
}

void TButton::Press() {
  if (Enabled()) Click();
}

void TButton::EnabledChanged() {
  if (!Enabled()) FHot = false;
  TControl::EnabledChanged();
}

LRESULT TButton::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Records whether the press landed in the drop-down part, reading the client x as signed.
      // With width 75 and drop-down width 18, x from 57 on counts.
      FDropDownHit = FStyle == bsSplitButton &&
                     static_cast<short>(LOWORD(LParam)) >=
                         Width() - TStyleManager::ActiveStyle().Metric(smButtonDropDownWidth);
      break;
    case WM_KEYDOWN:
      // A keyboard click (Space, Enter) always means the main part.
      FDropDownHit = false;
      break;
    case WM_SYSKEYDOWN:
      // Alt+Down opens the drop-down part, as on a system split button.
      if (FStyle == bsSplitButton && WParam == VK_DOWN && Enabled()) {
        if (auto Handler = OnDropDownClick) Handler(this);
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      // TrackMouseEvent reports one leave per request, so a new request is made on the first move
      // after each leave.
      if (!FHot) {
        FHot = true;
        TrackMouseLeave();
        Invalidate();
      }
      break;
    case WM_MOUSELEAVE:
      FHot = false;
      Invalidate();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // The base handler runs first. Sibling buttons then repaint, because whether the default
      // button shows its mark depends on which button has the focus.
      LRESULT Result = TControl::HandleMessage(Msg, WParam, LParam);
      InvalidateSiblingButtons();
      return Result;
    }
    case WM_ERASEBKGND:
      return 1;
  }
  return TControl::HandleMessage(Msg, WParam, LParam);
}

void TButton::TrackMouseLeave() {
  TRACKMOUSEEVENT Track{sizeof Track, TME_LEAVE, Handle(), 0};
  TrackMouseEvent(&Track);
}

void TButton::InvalidateSiblingButtons() {
  if (!Parent()) return;
  for (int I = 0; I < Parent()->ControlCount(); ++I)
    if (auto* Button = dynamic_cast<TButton*>(Parent()->Controls(I))) Button->Invalidate();
}

bool TButton::HandleNotification(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
  if (Msg == WM_DRAWITEM) {
    DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(LParam));
    Result = TRUE;
    return true;
  }
  if (Msg == WM_COMMAND &&
      (HIWORD(WParam) == BN_CLICKED || HIWORD(WParam) == BN_DOUBLECLICKED)) {
    // The flag is read and cleared before dispatch, so a later keyboard or BM_CLICK click is not
    // routed to the drop-down part.
    bool DropDown = FDropDownHit;
    FDropDownHit = false;
    Result = 0;
    // A click that reaches a disabled button (BM_CLICK sent from outside) does nothing.
    if (!Enabled()) return true;
    if (DropDown) {
      if (auto Handler = OnDropDownClick) Handler(this);
    } else {
      Click();
    }
    return true;
  }
  return false;
}

bool TButton::ShowsAsDefault(UINT State) const {
  if (State & ODS_FOCUS) return true;
  if (!FDefault) return false;
  // The default button gives up its mark while another button has the focus.
  TControl* Focus = TControl::FromHandle(GetFocus());
  // True when the focus is not in a TButton, including when FromHandle yields null.
  return !dynamic_cast<TButton*>(Focus);
}

void TButton::DrawButton(const DRAWITEMSTRUCT& Item) {
  const RECT& Rect = Item.rcItem;
  int Width = Rect.right - Rect.left, Height = Rect.bottom - Rect.top;
  HDC Memory = CreateCompatibleDC(Item.hDC);
  // At least 1 x 1, so an empty item rectangle still gets a bitmap. Painting happens off-screen at
  // the origin and is copied to rcItem in one BitBlt.
  HBITMAP Bitmap = CreateCompatibleBitmap(Item.hDC, std::max(Width, 1), std::max(Height, 1));
  HGDIOBJ OldBitmap = SelectObject(Memory, Bitmap);
  PaintButton(Memory, RECT{0, 0, Width, Height}, Item.itemState);
  BitBlt(Item.hDC, Rect.left, Rect.top, Width, Height, Memory, 0, 0, SRCCOPY);
  SelectObject(Memory, OldBitmap);
  DeleteObject(Bitmap);
  DeleteDC(Memory);
}

void TButton::PaintButton(HDC DC, const RECT& Rect, UINT State) {
  const TCustomStyle& Style = TStyleManager::ActiveStyle();
  bool Disabled = State & ODS_DISABLED, Pressed = State & ODS_SELECTED;
  bool Split = FStyle == bsSplitButton;
  int DropWidth = Split ? Style.Metric(smButtonDropDownWidth) : 0;
  RECT DropRect{Rect.right - DropWidth, Rect.top, Rect.right, Rect.bottom};
  RECT MainRect{Rect.left, Rect.top, Rect.right - DropWidth, Rect.bottom};
  bool PressedDrop = Pressed && Split && FDropDownHit;

  COLORREF Face = Style.Color(scButtonFace), Border = Style.Color(scButtonBorder),
           Text = Style.Color(scButtonText);
  // Precedence runs disabled, then pressed in the main part, then hot or pressed in the drop-down
  // part, then the default mark. Only the first match sets the colours.
  if (Disabled) {
    Face = Style.Color(scButtonDisabledFace);
    Border = Style.Color(scButtonDisabledBorder);
    Text = Style.Color(scButtonDisabledText);
  } else if (Pressed && !PressedDrop) {
    Face = Style.Color(scButtonPressedFace);
    Border = Style.Color(scButtonPressedBorder);
  } else if (FHot || PressedDrop) {
    Face = Style.Color(scButtonHotFace);
    Border = Style.Color(scButtonHotBorder);
  } else if (ShowsAsDefault(State)) {
    Border = Style.Color(scButtonFocusBorder);
  }
  FillSolid(DC, Rect, Face);
  if (PressedDrop) FillSolid(DC, DropRect, Style.Color(scButtonPressedFace));
  Frame(DC, Rect, Border);
  // The default mark is a second frame one pixel inside the first, drawn only in the plain state.
  if (!Disabled && !Pressed && !FHot && ShowsAsDefault(State)) {
    RECT Inner{Rect.left + 1, Rect.top + 1, Rect.right - 1, Rect.bottom - 1};
    Frame(DC, Inner, Border);
  }

  TSelectFont Font(DC, this->Font().Handle());
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, Text);
  RECT TextRect = MainRect;
  if (Pressed && !PressedDrop) OffsetRect(&TextRect, 1, 1);
  UINT Flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (State & ODS_NOACCEL) Flags |= DT_HIDEPREFIX;
  DrawTextW(DC, W(Caption()), static_cast<int>(Caption().size()), &TextRect, Flags);

  if (Split) {
    HPEN Pen = CreatePen(PS_SOLID, 1, Disabled ? Border : Style.Color(scButtonBorder));
    HGDIOBJ OldPen = SelectObject(DC, Pen);
    MoveToEx(DC, DropRect.left, Rect.top + 4, nullptr);
    LineTo(DC, DropRect.left, Rect.bottom - 4);
    SelectObject(DC, OldPen);
    DeleteObject(Pen);
    // A small downward triangle in the middle of the drop-down part.
    int Arrow = Style.Metric(smButtonArrowSize);
    // Take a 75 x 25 button with drop-down width 18 and arrow size 7. DropRect.left is 57, X =
    // (57+75-7)/2+1 = 63 and Y = (25-4)/2 = 10. The points are (63,10), (69,10) and (66,13).
    int X = (DropRect.left + DropRect.right - Arrow) / 2 + 1;
    int Y = (Rect.top + Rect.bottom - (Arrow + 1) / 2) / 2;
    HPEN ArrowPen = CreatePen(PS_SOLID, 1, Text);
    HBRUSH ArrowBrush = CreateSolidBrush(Text);
    HGDIOBJ OldArrowPen = SelectObject(DC, ArrowPen), OldBrush = SelectObject(DC, ArrowBrush);
    POINT Points[3] = {{X, Y}, {X + Arrow - 1, Y}, {X + (Arrow - 1) / 2, Y + (Arrow - 1) / 2}};
    Polygon(DC, Points, 3);
    SelectObject(DC, OldArrowPen);
    SelectObject(DC, OldBrush);
    DeleteObject(ArrowPen);
    DeleteObject(ArrowBrush);
  }

  if ((State & ODS_FOCUS) && !(State & ODS_NOFOCUSRECT)) {
    RECT Focus{MainRect.left + 3, MainRect.top + 3, MainRect.right - 3, MainRect.bottom - 3};
    // The dotted focus pattern takes the DC's text and background colours, so they are set to
    // black and white after the caption's colour.
    SetTextColor(DC, RGB(0, 0, 0));
    SetBkColor(DC, RGB(255, 255, 255));
    DrawFocusRect(DC, &Focus);
  }
}
