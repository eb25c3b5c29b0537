/*
 * Reads INI-like style text into a TCustomStyle. It rejects unknown sections or keys, bad values
 * and styles missing any key. On first need, every VCLSTYLE resource of the executable is loaded
 * into a process-wide registry, keeping only the first parse error. TrySetStyle makes a style
 * found by name active and repaints the thread's windows. Until then, ActiveStyle answers with a
 * style built from system colours.
 */
#include "ui/toolkit/Themes.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// Maps a name in the style text to the array index it fills.
struct TKey {
  const char* Name;
  int Index;
};

const TKey SystemColorKeys[] = {
    {"Window", COLOR_WINDOW},       {"WindowText", COLOR_WINDOWTEXT},
    {"BtnFace", COLOR_BTNFACE},     {"BtnText", COLOR_BTNTEXT},
    {"BtnShadow", COLOR_BTNSHADOW}, {"BtnHighlight", COLOR_BTNHIGHLIGHT},
    {"Highlight", COLOR_HIGHLIGHT}, {"HighlightText", COLOR_HIGHLIGHTTEXT},
    {"GrayText", COLOR_GRAYTEXT},   {"Menu", COLOR_MENU},
    {"MenuText", COLOR_MENUTEXT},   {"InfoBk", COLOR_INFOBK},
    {"InfoText", COLOR_INFOTEXT},
};

const TKey ColorKeys[] = {
    {"ButtonFace", scButtonFace},
    {"ButtonBorder", scButtonBorder},
    {"ButtonText", scButtonText},
    {"ButtonHotFace", scButtonHotFace},
    {"ButtonHotBorder", scButtonHotBorder},
    {"ButtonPressedFace", scButtonPressedFace},
    {"ButtonPressedBorder", scButtonPressedBorder},
    {"ButtonDisabledFace", scButtonDisabledFace},
    {"ButtonDisabledBorder", scButtonDisabledBorder},
    {"ButtonDisabledText", scButtonDisabledText},
    {"ButtonFocusBorder", scButtonFocusBorder},
    {"Panel", scPanel},
    {"PanelBorder", scPanelBorder},
    {"ProgressTrack", scProgressTrack},
    {"ProgressBorder", scProgressBorder},
    {"ProgressFill", scProgressFill},
    {"MenuFace", scMenuFace},
    {"MenuBorder", scMenuBorder},
    {"MenuText", scMenuText},
    {"MenuSelectedFace", scMenuSelectedFace},
    {"MenuSelectedBorder", scMenuSelectedBorder},
    {"MenuSelectedText", scMenuSelectedText},
    {"MenuDisabledText", scMenuDisabledText},
    {"HintFace", scHintFace},
    {"HintText", scHintText},
};

const TKey MetricKeys[] = {
    {"ButtonDropDownWidth", smButtonDropDownWidth},
    {"ButtonArrowSize", smButtonArrowSize},
    {"MenuItemHeight", smMenuItemHeight},
    {"MenuIconMargin", smMenuIconMargin},
    {"MenuTextMargin", smMenuTextMargin},
    {"MenuBorder", smMenuBorder},
    {"ProgressBorder", smProgressBorder},
};

// Parse requires every listed key, so each table must have as many entries as the enum counts.
static_assert(std::size(ColorKeys) == scStyleColorCount);
static_assert(std::size(MetricKeys) == smStyleMetricCount);

// Strips whitespace as isspace classifies it at both ends, which also removes the '\r' of CRLF
// line ends.
std::string_view Trim(std::string_view S) {
  while (!S.empty() && std::isspace(static_cast<unsigned char>(S.front()))) S.remove_prefix(1);
  while (!S.empty() && std::isspace(static_cast<unsigned char>(S.back()))) S.remove_suffix(1);
  return S;
}

const TKey* FindKey(const TKey* First, const TKey* Last, std::string_view Name) {
  auto It = std::find_if(First, Last, [Name](const TKey& K) { return Name == K.Name; });
  // Exact, case-sensitive name match; returns null when the name is not in the table.
  return It == Last ? nullptr : It;
}

[[noreturn]] void Fail(int Line, const std::string& What) {
  throw EStyleError(StrFromUtf8("Style line " + std::to_string(Line) + ": " + What));
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// "#RRGGBB"
COLORREF ParseColor(std::string_view Value, int Line) {
  // Exactly '#' and six hex digits in either case. For example, "#0A0B0C" gives channels 10, 11
  // and 12 in RGB order.
  if (Value.size() != 7 || Value[0] != '#') Fail(Line, "a colour is written #RRGGBB");
  int Channels[3];
  for (int I = 0; I < 3; ++I) {
    int High = HexDigit(Value[1 + 2 * I]), Low = HexDigit(Value[2 + 2 * I]);
    if (High < 0 || Low < 0) Fail(Line, "a colour is written #RRGGBB");
    Channels[I] = High * 16 + Low;
  }
  return RGB(Channels[0], Channels[1], Channels[2]);
}

int ParseMetric(std::string_view Value, int Line) {
  // One to three decimal digits, so leading zeros are allowed ("007" is 7) and signs are not.
  if (Value.empty() || Value.size() > 3) Fail(Line, "a metric is 0 to 999 pixels");
  int Result = 0;
  for (char C : Value) {
    if (C < '0' || C > '9') Fail(Line, "a metric is 0 to 999 pixels");
    Result = Result * 10 + (C - '0');
  }
  return Result;
}

}  // namespace

std::unique_ptr<TCustomStyle> TCustomStyle::Parse(std::string_view Text) {
  std::unique_ptr<TCustomStyle> Style(new TCustomStyle);
  // Style colours and metrics are tracked locally. System colours are tracked in the style itself,
  // because SystemColor consults that flag later.
  bool HasColor[scStyleColorCount] = {}, HasMetric[smStyleMetricCount] = {};
  bool HasName = false, HasVersion = false;
  std::string Section;
  int LineNumber = 0;
  while (!Text.empty()) {
    ++LineNumber;
    size_t End = Text.find('\n');
    std::string_view Line = Trim(Text.substr(0, End));
    // A last line without '\n' consumes the rest of the text. A trailing '\n' ends the loop
    // without an extra empty line.
    Text.remove_prefix(End == std::string_view::npos ? Text.size() : End + 1);
    // Blank lines and lines starting with ';' are skipped but still counted.
    if (Line.empty() || Line.front() == ';') continue;
    if (Line.front() == '[') {
      if (Line.back() != ']') Fail(LineNumber, "a section header ends in ]");
      Section = std::string(Line.substr(1, Line.size() - 2));
      if (Section != "Style" && Section != "SystemColors" && Section != "Colors" &&
          Section != "Metrics")
        Fail(LineNumber, "unknown section [" + Section + "]");
      continue;
    }
    size_t Equals = Line.find('=');
    if (Equals == std::string_view::npos) Fail(LineNumber, "expected Key=Value");
    std::string_view Key = Trim(Line.substr(0, Equals)), Value = Trim(Line.substr(Equals + 1));
    std::string KeyText(Key);
    // Keys before any section header match nothing and fail below, with no section in the message.
    // A repeated key overwrites the earlier value.
    if (Section == "Style" && Key == "Name") {
      Style->FName = StrFromUtf8(Value);
      // An empty value is stored but does not count as present, so an empty Name fails the check
      // at the end.
      HasName = !Value.empty();
    } else if (Section == "Style" && Key == "Version") {
      Style->FVersion = StrFromUtf8(Value);
      HasVersion = !Value.empty();
    } else if (const TKey* K = Section == "SystemColors"
                                   ? FindKey(std::begin(SystemColorKeys), std::end(SystemColorKeys), Key)
                                   : nullptr) {
      // A branch is taken only when its section is current and the key is in that section's table.
      // A known key in the wrong section reaches the unknown-key failure.
      Style->FSystemColors[K->Index] = ParseColor(Value, LineNumber);
      Style->FHasSystemColor[K->Index] = true;
    } else if (const TKey* K = Section == "Colors"
                                   ? FindKey(std::begin(ColorKeys), std::end(ColorKeys), Key)
                                   : nullptr) {
      Style->FColors[K->Index] = ParseColor(Value, LineNumber);
      HasColor[K->Index] = true;
    } else if (const TKey* K = Section == "Metrics"
                                   ? FindKey(std::begin(MetricKeys), std::end(MetricKeys), Key)
                                   : nullptr) {
      Style->FMetrics[K->Index] = ParseMetric(Value, LineNumber);
      HasMetric[K->Index] = true;
    } else {
      Fail(LineNumber, "unknown key " + KeyText + (Section.empty() ? "" : " in [" + Section + "]"));
    }
  }
  // Throws on the first missing entry, checked in this order: name, version, system colours,
  // colours, metrics.
  auto Lacks = [](const std::string& What) {
    throw EStyleError(StrFromUtf8("Style lacks " + What));
  };
  if (!HasName) Lacks("Style.Name");
  if (!HasVersion) Lacks("Style.Version");
  for (const TKey& K : SystemColorKeys)
    if (!Style->FHasSystemColor[K.Index]) Lacks(std::string("SystemColors.") + K.Name);
  for (const TKey& K : ColorKeys)
    if (!HasColor[K.Index]) Lacks(std::string("Colors.") + K.Name);
  for (const TKey& K : MetricKeys)
    if (!HasMetric[K.Index]) Lacks(std::string("Metrics.") + K.Name);
  return Style;
}

std::unique_ptr<TCustomStyle> TCustomStyle::SystemStyle() {
  std::unique_ptr<TCustomStyle> Style(new TCustomStyle);
  Style->FName = u"Windows";
  Style->FVersion = u"1.0";
  Style->FSystem = true;
  // Colours are read from the system once, when this style is built; the metrics below are fixed
  // pixel sizes.
  const COLORREF Face = GetSysColor(COLOR_BTNFACE), Shadow = GetSysColor(COLOR_BTNSHADOW),
                 Text = GetSysColor(COLOR_BTNTEXT), Gray = GetSysColor(COLOR_GRAYTEXT),
                 Light = GetSysColor(COLOR_BTNHIGHLIGHT), Select = GetSysColor(COLOR_HIGHLIGHT),
                 SelectText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  COLORREF* C = Style->FColors;
  C[scButtonFace] = C[scButtonHotFace] = C[scButtonDisabledFace] = C[scPanel] = Face;
  C[scButtonBorder] = C[scButtonDisabledBorder] = C[scPanelBorder] = Shadow;
  C[scButtonPressedFace] = Shadow;
  C[scButtonText] = Text;
  C[scButtonHotBorder] = C[scButtonPressedBorder] = C[scButtonFocusBorder] = Select;
  C[scButtonDisabledText] = C[scMenuDisabledText] = Gray;
  C[scProgressTrack] = Light;
  C[scProgressBorder] = C[scMenuBorder] = Shadow;
  C[scProgressFill] = Select;
  C[scMenuFace] = GetSysColor(COLOR_MENU);
  C[scMenuText] = GetSysColor(COLOR_MENUTEXT);
  C[scMenuSelectedFace] = C[scMenuSelectedBorder] = Select;
  C[scMenuSelectedText] = SelectText;
  C[scHintFace] = GetSysColor(COLOR_INFOBK);
  C[scHintText] = GetSysColor(COLOR_INFOTEXT);
  int* M = Style->FMetrics;
  M[smButtonDropDownWidth] = 18;
  M[smButtonArrowSize] = 7;
  M[smMenuItemHeight] = 22;
  M[smMenuIconMargin] = 4;
  M[smMenuTextMargin] = 8;
  M[smMenuBorder] = 1;
  M[smProgressBorder] = 1;
  return Style;
}

COLORREF TCustomStyle::SystemColor(int Index) const {
  // A parsed style returns its own colour for indices in 0..COLOR_MENUBAR that it defines. The
  // system style and every other index read the live system colour.
  if (!FSystem && Index >= 0 && Index <= COLOR_MENUBAR && FHasSystemColor[Index])
    return FSystemColors[Index];
  return GetSysColor(Index);
}

namespace {

struct TStyleRegistry {
  std::vector<std::unique_ptr<TCustomStyle>> Styles;
  String LoadError;  // the first resource that could not be read
  std::unique_ptr<TCustomStyle> System;
  const TCustomStyle* Active = nullptr;
  bool Loaded = false;
};

TStyleRegistry& Registry() {
  static TStyleRegistry Instance;
  return Instance;
}

BOOL CALLBACK AddStyleResource(HMODULE Module, LPCWSTR Type, LPWSTR Name, LONG_PTR) {
  TStyleRegistry& R = Registry();
  HRSRC Info = FindResourceW(Module, Name, Type);
  HGLOBAL Data = Info ? LoadResource(Module, Info) : nullptr;
  const char* Bytes = Data ? static_cast<const char*>(LockResource(Data)) : nullptr;
  // A resource that cannot be loaded is skipped. Returning TRUE keeps the enumeration going in
  // every case.
  if (!Bytes) return TRUE;
  try {
    R.Styles.push_back(TCustomStyle::Parse(std::string_view(Bytes, SizeofResource(Module, Info))));
  } catch (const EStyleError& E) {
    // Only the first failure is kept for the error dialog, and a style that fails to parse is left
    // out of the list.
    if (R.LoadError.empty()) R.LoadError = E.Message();
  }
  return TRUE;
}

void LoadStyles() {
  TStyleRegistry& R = Registry();
  if (R.Loaded) return;
  // Set before enumerating, so resources are read at most once per process even if none load.
  R.Loaded = true;
  EnumResourceNamesW(GetModuleHandleW(nullptr), L"VCLSTYLE", AddStyleResource, 0);
}

bool SameText(const String& A, const String& B) {
  // Case is ignored only for ASCII letters; for example, "windows" matches "Windows".
  auto Fold = [](char16_t C) { return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C; };
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [&](char16_t X, char16_t Y) { return Fold(X) == Fold(Y); });
}

BOOL CALLBACK RepaintWindow(HWND Window, LPARAM) {
  // Each top-level window of the calling thread has its frame and all its children repainted with
  // the new colours.
  RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

}  // namespace

bool TStyleManager::TrySetStyle(const String& Name, bool ShowErrorDialog) {
  LoadStyles();
  TStyleRegistry& R = Registry();
  // The first loaded style with a matching name wins. The system style is not in this list, so the
  // name "Windows" matches only a resource with that name.
  for (const auto& Style : R.Styles) {
    if (!SameText(Style->Name(), Name)) continue;
    R.Active = Style.get();
    EnumThreadWindows(GetCurrentThreadId(), RepaintWindow, 0);
    return true;
  }
  // When no style matches, the active style stays as it was.
  if (ShowErrorDialog) {
    String Text = u"Style '" + Name + u"' not found.";
    if (!R.LoadError.empty()) Text += u"\n" + R.LoadError;
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(Text.c_str()), L"Error",
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
  }
  return false;
}

const TCustomStyle& TStyleManager::ActiveStyle() {
  TStyleRegistry& R = Registry();
  if (R.Active) return *R.Active;
  // Built on the first request while no style is active, then kept, so its colours are those of
  // that moment.
  if (!R.System) R.System = TCustomStyle::SystemStyle();
  return *R.System;
}
