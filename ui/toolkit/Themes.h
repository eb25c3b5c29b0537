#pragma once
// Visual styles. A style is a small text resource of type VCLSTYLE carried in
// the executable:
//
//   ; comment
//   [Style]            Name=Windows10  Version=1.0
//   [SystemColors]     Window=#FFFFFF ...   (what the system colours read as)
//   [Colors]           ButtonFace=#E1E1E1 ... (the controls' own parts)
//   [Metrics]          ButtonDropDownWidth=18 ... (pixels)
//
// Every key listed below must be present, and no other: a style is checked
// whole when it is loaded. Until a style is applied the controls paint with
// the plain system colours ("Windows", the look of the system itself).
#include <windows.h>

#include <memory>
#include <string_view>

#include "rtl/Exceptions.h"
#include "rtl/String.h"

RTL_DECLARE_EXCEPTION(EStyleError, Exception);

enum TStyleColor {
  scButtonFace, scButtonBorder, scButtonText,
  scButtonHotFace, scButtonHotBorder,
  scButtonPressedFace, scButtonPressedBorder,
  scButtonDisabledFace, scButtonDisabledBorder, scButtonDisabledText,
  scButtonFocusBorder,
  scPanel, scPanelBorder,
  scProgressTrack, scProgressBorder, scProgressFill,
  scMenuFace, scMenuBorder, scMenuText, scMenuSelectedFace, scMenuSelectedBorder,
  scMenuSelectedText, scMenuDisabledText,
  scHintFace, scHintText,
  scStyleColorCount
};

enum TStyleMetric {
  smButtonDropDownWidth, smButtonArrowSize, smMenuItemHeight, smMenuIconMargin,
  smMenuTextMargin, smMenuBorder, smProgressBorder,
  smStyleMetricCount
};

class TCustomStyle {
public:
  // Reads a style in the text form above; EStyleError names the line at fault.
  static std::unique_ptr<TCustomStyle> Parse(std::string_view Text);
  // The look of the system: system colours as they are, colours derived from them.
  static std::unique_ptr<TCustomStyle> SystemStyle();

  const String& Name() const { return FName; }
  const String& Version() const { return FVersion; }
  COLORREF Color(TStyleColor Element) const { return FColors[Element]; }
  int Metric(TStyleMetric Element) const { return FMetrics[Element]; }
  // What a system colour (COLOR_xxx index) reads as under this style.
  COLORREF SystemColor(int Index) const;

private:
  TCustomStyle() = default;
  String FName;
  String FVersion;
  bool FSystem = false;
  COLORREF FColors[scStyleColorCount] = {};
  int FMetrics[smStyleMetricCount] = {};
  COLORREF FSystemColors[COLOR_MENUBAR + 1] = {};
  bool FHasSystemColor[COLOR_MENUBAR + 1] = {};
};

class TStyleManager {
public:
  // Applies the style named Name (case-insensitive) from the VCLSTYLE
  // resources of the executable; open windows are repainted. On failure the
  // current style stays, and with ShowErrorDialog an error box says why.
  static bool TrySetStyle(const String& Name, bool ShowErrorDialog = true);
  static const TCustomStyle& ActiveStyle();
};
