/*
 * Shows a TAdvPopupMenu as an owner-drawn Win32 pop-up that is rebuilt on each Popup call. A
 * hidden window, made on first use, receives the menu's measure and draw messages. WindowProc
 * passes them to the object kept in that window's user data. MeasureItem and DrawItem share one
 * layout: an icon column, then the caption in the menu font and the active style's colours.
 */
#include "ui/toolkit/Menus.h"

#include <algorithm>

#include "ui/toolkit/Controls.h"
#include "ui/toolkit/ImgList.h"
#include "ui/toolkit/Themes.h"

namespace {

// String holds 16-bit characters, the same width as wchar_t on Windows, so its buffer goes to the
// wide API as it is.
const wchar_t* W(const String& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }
const wchar_t* const MenuWindowClass = L"TAdvPopupMenuWindow";

}  // namespace

// --- TMenuItem ------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> Item) {
  FItems.push_back(std::move(Item));
  return FItems.back().get();
}

void TMenuItem::Click() {
  // OnClick is copied before the call, so the running handler is kept even if it reassigns
  // OnClick. An empty handler does nothing.
  if (auto Handler = OnClick) Handler(this);
}

// --- TAdvPopupMenu --------------------------------------------------------

TAdvPopupMenu::TAdvPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(this) {}

TAdvPopupMenu::~TAdvPopupMenu() {
  if (FWindow) {
    // The user-data pointer is cleared first, so messages sent during destruction no longer reach
    // this object.
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
    DestroyWindow(FWindow);
  }
  if (FFont) DeleteObject(FFont);
}

LRESULT CALLBACK TAdvPopupMenu::WindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // CreateWindowExW passes this object as its creation parameter, and storing it lets later
  // messages find it. Messages before WM_NCCREATE see null and get default handling.
  if (Msg == WM_NCCREATE)
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(
        reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams));
  auto* Self = reinterpret_cast<TAdvPopupMenu*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  // A WParam of 0 marks the message as coming from a menu, not a control.
  if (Self && Msg == WM_MEASUREITEM && WParam == 0) {
    Self->MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(LParam));
    return TRUE;
  }
  if (Self && Msg == WM_DRAWITEM && WParam == 0) {
    Self->DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(LParam));
    return TRUE;
  }
  return DefWindowProcW(Window, Msg, WParam, LParam);
}

// The owning form's font, so the menu reads like the window it belongs to;
// the system's menu font when the owner is no control.
HFONT TAdvPopupMenu::MenuFont() {
  if (auto* Control = dynamic_cast<TControl*>(Owner())) return Control->Font().Handle();
  if (!FFont) {
    NONCLIENTMETRICSW Metrics{};
    Metrics.cbSize = sizeof Metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0);
    FFont = CreateFontIndirectW(&Metrics.lfMenuFont);
  }
  return FFont;
}

void TAdvPopupMenu::MeasureItem(MEASUREITEMSTRUCT& Measure) {
  // Popup appends each entry with its TMenuItem pointer as the owner-draw data, which returns here
  // as itemData.
  const auto* Item = reinterpret_cast<const TMenuItem*>(Measure.itemData);
  const TCustomStyle& Style = TStyleManager::ActiveStyle();
  HDC DC = GetDC(FWindow);
  HGDIOBJ OldFont = SelectObject(DC, MenuFont());
  RECT Text{0, 0, 0, 0};
  DrawTextW(DC, W(Item->Caption()), static_cast<int>(Item->Caption().size()), &Text,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(DC, OldFont);
  ReleaseDC(FWindow, DC);
  int ImageWidth = FImages ? FImages->Width() : 16, ImageHeight = FImages ? FImages->Height() : 16;
  int IconMargin = Style.Metric(smMenuIconMargin), TextMargin = Style.Metric(smMenuTextMargin);
  // Icon margin, icon, icon margin, gap, text, then two text margins. With the system style's 4
  // and 8, 16-pixel icons and a 60-pixel caption: 4+16+4+8+60+16 = 108.
  Measure.itemWidth = IconMargin + ImageWidth + IconMargin + TextMargin + Text.right + 2 * TextMargin;
  // Tallest of the style's item height, the icon plus its margins, and the text plus 6. For
  // example, 22, 24 and 21 give 24.
  Measure.itemHeight = std::max({Style.Metric(smMenuItemHeight), ImageHeight + 2 * IconMargin,
                                 static_cast<int>(Text.bottom) + 6});
}

void TAdvPopupMenu::DrawItem(const DRAWITEMSTRUCT& Draw) {
  auto* Item = reinterpret_cast<TMenuItem*>(Draw.itemData);
  const TCustomStyle& Style = TStyleManager::ActiveStyle();
  bool Selected = Draw.itemState & ODS_SELECTED;
  bool Disabled = Draw.itemState & (ODS_GRAYED | ODS_DISABLED);
  RECT Rect = Draw.rcItem;
  HDC DC = Draw.hDC;

  HBRUSH Face = CreateSolidBrush(Style.Color(scMenuFace));
  FillRect(DC, &Rect, Face);
  DeleteObject(Face);
  if (Selected && !Disabled) {
    HBRUSH Fill = CreateSolidBrush(Style.Color(scMenuSelectedFace));
    HBRUSH Border = CreateSolidBrush(Style.Color(scMenuSelectedBorder));
    FillRect(DC, &Rect, Fill);
    FrameRect(DC, &Rect, Border);
    DeleteObject(Fill);
    DeleteObject(Border);
  }

  int IconMargin = Style.Metric(smMenuIconMargin), TextMargin = Style.Metric(smMenuTextMargin);
  int ImageWidth = FImages ? FImages->Width() : 16, ImageHeight = FImages ? FImages->Height() : 16;
  if (FImages && Item->ImageIndex() >= 0)
    FImages->Draw(DC, Rect.left + IconMargin, (Rect.top + Rect.bottom - ImageHeight) / 2,
                  Item->ImageIndex(), !Disabled);

  RECT Text = Rect;
  // Same left offset as MeasureItem, so the caption starts after the icon column.
  Text.left += IconMargin + ImageWidth + IconMargin + TextMargin;
  Text.right -= TextMargin;
  HGDIOBJ OldFont = SelectObject(DC, MenuFont());
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, Style.Color(Disabled   ? scMenuDisabledText
                               : Selected ? scMenuSelectedText
                                          : scMenuText));
  DrawTextW(DC, W(Item->Caption()), static_cast<int>(Item->Caption().size()), &Text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(DC, OldFont);
}

void TAdvPopupMenu::Popup(int X, int Y) {
  // Runs before the menu is built, so the handler can change the items shown.
  if (auto Handler = OnPopup) Handler(this);
  if (!FWindow) {
    HINSTANCE Instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = WindowProc;
    Class.hInstance = Instance;
    Class.lpszClassName = MenuWindowClass;
    RegisterClassExW(&Class);  // fails harmlessly when already registered
    FWindow = CreateWindowExW(0, MenuWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              Instance, this);
    if (!FWindow) throw Exception(u"Cannot create the pop-up menu's window");
  }

  // Built for this showing only: the items may have changed since the last one.
  HMENU Menu = CreatePopupMenu();
  HBRUSH Background = CreateSolidBrush(TStyleManager::ActiveStyle().Color(scMenuFace));
  MENUINFO Info{};
  Info.cbSize = sizeof Info;
  Info.fMask = MIM_BACKGROUND;
  Info.hbrBack = Background;
  SetMenuInfo(Menu, &Info);
  for (int I = 0; I < FItems.Count(); ++I) {
    TMenuItem* Item = FItems.Items(I);
    UINT Flags = MF_OWNERDRAW | (Item->Enabled() ? MF_ENABLED : MF_GRAYED);
    // Command IDs are index + 1 because the tracking call returns 0 when the menu is dismissed
    // without a choice.
    AppendMenuW(Menu, Flags, static_cast<UINT_PTR>(I + 1), reinterpret_cast<LPCWSTR>(Item));
  }
  // TPM_RETURNCMD makes the call return the chosen ID instead of posting WM_COMMAND. The call
  // blocks until the menu closes.
  UINT Chosen = static_cast<UINT>(TrackPopupMenuEx(
      Menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, X, Y,
      FWindow, nullptr));
  DestroyMenu(Menu);
  DeleteObject(Background);
  // The item runs only after the menu and brush are freed. IDs outside 1..Count, including 0, run
  // nothing.
  if (Chosen >= 1 && Chosen <= static_cast<UINT>(FItems.Count())) FItems.Items(Chosen - 1)->Click();
}
