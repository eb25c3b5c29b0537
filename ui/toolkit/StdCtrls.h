#pragma once
// Panels, labels and buttons, painted by us in the style's colours so that
// they look the same on Windows and under Wine.
#include "ui/toolkit/Controls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised };

// A container that fills its background with its colour (clBtnFace follows
// the style's panel colour while seClient is in its StyleElements).
class TPanel : public TWinControl {
public:
  explicit TPanel(TComponent* AOwner);

  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);

protected:
  void CreateParams(TCreateParams& Params) override;
  bool SelfPainted() const override { return true; }
  void Paint(HDC DC, const RECT& ClientRect) override;

private:
  TBevelCut FBevelOuter = bvRaised;
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TEllipsisPosition { epNone, epEndEllipsis, epWordEllipsis };

// One line of text on its parent's background. With AutoSize (the default)
// it takes the size of its text; otherwise it keeps its size and, with
// epWordEllipsis, cuts text that does not fit at a word boundary and ends it
// in "...". ShowAccelChar (on by default) makes "&x" an underlined x.
class TLabel : public TControl {
public:
  explicit TLabel(TComponent* AOwner);

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
  void SetEllipsisPosition(TEllipsisPosition Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);

  // The text as it is painted, after any cut.
  String DisplayText() const;

protected:
  void CreateParams(TCreateParams& Params) override;
  bool SelfPainted() const override { return true; }
  void Paint(HDC DC, const RECT& ClientRect) override;
  void FontChanged() override;
  void TextChanged() override;

private:
  void AdjustSize();
  UINT DrawFlags() const;

  bool FAutoSize = true;
  TAlignment FAlignment = taLeftJustify;
  TEllipsisPosition FEllipsisPosition = epNone;
  bool FShowAccelChar = true;
};

enum TButtonStyle { bsPushButton, bsSplitButton };

// A BUTTON window drawn by us (BS_OWNERDRAW); its hint shows also while it is disabled. A split button has a separate
// drop-down part at its right edge: a click there fires OnDropDownClick, a
// click elsewhere (or Space, Enter, BM_CLICK) fires OnClick. A disabled
// button fires nothing. Default: Enter in its form presses it unless another
// button has the focus. Cancel: Escape presses it. "&x" in the caption makes
// Alt+x press it.
class TButton : public TControl {
public:
  explicit TButton(TComponent* AOwner);

  TButtonStyle Style() const { return FStyle; }
  void SetStyle(TButtonStyle Value);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }

  // The character after the single '&' of the caption, upper-cased; 0 if none.
  wchar_t Accelerator() const;
  // What a click on the main part does (OnClick), as if the user clicked.
  void Press();

  TNotifyEvent OnDropDownClick;

  LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  bool HandleNotification(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;
  void EnabledChanged() override;

private:
  void DrawButton(const DRAWITEMSTRUCT& Item);
  void PaintButton(HDC DC, const RECT& Rect, UINT State);
  bool ShowsAsDefault(UINT State) const;
  void InvalidateSiblingButtons();
  void TrackMouseLeave();

  TButtonStyle FStyle = bsPushButton;
  bool FDefault = false;
  bool FCancel = false;
  bool FHot = false;
  bool FDropDownHit = false;
};
