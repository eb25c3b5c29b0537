#pragma once
// The progress bar: a real msctls_progress32 (PBM_GETPOS works from another
// process) painted flat by us in the style's or its own colours.
#include "ui/toolkit/Controls.h"

class TProgressBar : public TControl {
public:
  explicit TProgressBar(TComponent* AOwner);

  int Min() const { return FMin; }
  int Max() const { return FMax; }
  void SetRange(int AMin, int AMax);
  // Out-of-range positions are clipped to the range.
  int Position() const;
  void SetPosition(int Value);
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool Value);
  // clDefault: the style's bar and track colours.
  TColor BarColor() const { return FBarColor; }
  void SetBarColor(TColor Value);
  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor Value);

protected:
  void CreateParams(TCreateParams& Params) override;
  bool SelfPainted() const override { return true; }
  void Paint(HDC DC, const RECT& ClientRect) override;
  void HandleCreated() override;

private:
  int FMin = 0, FMax = 100, FPosition = 0;
  bool FSmooth = false;
  TColor FBarColor = clDefault;
  TColor FBackgroundColor = clDefault;
};
