/*
 * Wraps the system progress control. Range, position and smoothness are kept in fields and sent to
 * the window whenever it exists, and HandleCreated pushes them into a newly made window. Painting
 * is done here, flat, in the active style's colours unless a bar or track colour was set.
 */
#include "ui/toolkit/ComCtrls.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/toolkit/Themes.h"

TProgressBar::TProgressBar(TComponent* AOwner) : TControl(AOwner) {
  SetParentColor(false);
  SetBounds(0, 0, 150, 17);
}

void TProgressBar::CreateParams(TCreateParams& Params) {
  TControl::CreateParams(Params);
  Params.WinClassName = PROGRESS_CLASSW;
  Params.SystemClass = true;
  if (FSmooth) Params.Style |= PBS_SMOOTH;
}

void TProgressBar::HandleCreated() {
  Perform(PBM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
  Perform(PBM_SETPOS, static_cast<WPARAM>(FPosition));
}

void TProgressBar::SetRange(int AMin, int AMax) {
  FMin = AMin;
  // A reversed range collapses: SetRange(10, 5) gives 10 to 10, and the position is pulled into
  // it.
  FMax = std::max(AMin, AMax);
  FPosition = std::clamp(FPosition, FMin, FMax);
  Perform(PBM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
  Invalidate();
}

int TProgressBar::Position() const {
  // With a window, the control's own position is the answer, so a change made to it by message is
  // seen too.
  if (HandleAllocated())
    return static_cast<int>(SendMessageW(Handle(), PBM_GETPOS, 0, 0));
  return FPosition;
}

void TProgressBar::SetPosition(int Value) {
  FPosition = std::clamp(Value, FMin, FMax);
  Perform(PBM_SETPOS, static_cast<WPARAM>(FPosition));
  Invalidate();
}

void TProgressBar::SetSmooth(bool Value) {
  FSmooth = Value;
  if (!HandleAllocated()) return;
  LONG_PTR Style = GetWindowLongPtrW(Handle(), GWL_STYLE);
  SetWindowLongPtrW(Handle(), GWL_STYLE, Value ? Style | PBS_SMOOTH : Style & ~PBS_SMOOTH);
  Invalidate();
}

void TProgressBar::SetBarColor(TColor Value) {
  FBarColor = Value;
  Invalidate();
}

void TProgressBar::SetBackgroundColor(TColor Value) {
  FBackgroundColor = Value;
  Invalidate();
}

// Flat: a one-pixel border, the track, and the filled part from the left.
// The system control keeps the position; only its look is ours.
void TProgressBar::Paint(HDC DC, const RECT& ClientRect) {
  const TCustomStyle& Style = TStyleManager::ActiveStyle();
  COLORREF Track = FBackgroundColor == clDefault ? Style.Color(scProgressTrack) : ColorToRGB(FBackgroundColor);
  COLORREF Fill = FBarColor == clDefault ? Style.Color(scProgressFill) : ColorToRGB(FBarColor);
  int Border = Style.Metric(smProgressBorder);

  HBRUSH BorderBrush = CreateSolidBrush(Style.Color(scProgressBorder));
  FillRect(DC, &ClientRect, BorderBrush);
  DeleteObject(BorderBrush);
  RECT Inner{ClientRect.left + Border, ClientRect.top + Border, ClientRect.right - Border,
             ClientRect.bottom - Border};
  // A control too small for its border shows only the border.
  if (Inner.right <= Inner.left || Inner.bottom <= Inner.top) return;
  HBRUSH TrackBrush = CreateSolidBrush(Track);
  FillRect(DC, &Inner, TrackBrush);
  DeleteObject(TrackBrush);

  int Range = FMax - FMin;
  // An empty range leaves just the track.
  if (Range <= 0) return;
  // Computed in 64 bits so that width times position cannot overflow: a width of 100, a range of 0
  // to 200 and a position of 50 give 25 filled pixels.
  long long Filled = static_cast<long long>(Inner.right - Inner.left) * (Position() - FMin) / Range;
  RECT Bar = Inner;
  Bar.right = Inner.left + static_cast<LONG>(std::clamp<long long>(Filled, 0, Inner.right - Inner.left));
  if (Bar.right <= Bar.left) return;
  HBRUSH FillBrush = CreateSolidBrush(Fill);
  FillRect(DC, &Bar, FillBrush);
  DeleteObject(FillBrush);
}
