/*
 * Binds toolkit controls to real windows and routes their messages. CreateHandle makes a control's
 * window from what CreateParams supplies, then makes its children's windows. Own classes receive
 * the object at WM_NCCREATE; system classes are subclassed once they are made. Every message
 * passes through Dispatch to the virtual HandleMessage, which catches failures and unbinds at
 * WM_NCDESTROY. Parents keep a plain list of their children for alignment, notification
 * reflection, font following and hint tools, while ownership stays with the components' owners.
 */
#include "ui/toolkit/Controls.h"

#include <commctrl.h>

#include <algorithm>
#include <set>
#include <string>

#include "ui/toolkit/Application.h"
#include "ui/toolkit/Forms.h"
#include "ui/toolkit/Themes.h"

namespace {

const wchar_t* W(const String& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }

// Marks a window as one of ours, so FromHandle never trusts another
// window's GWLP_USERDATA.
const wchar_t* const OwnWindowProp = L"QeDuzUzur.TControl";

// Each name is registered once per process and then kept in the set; a name the system already
// holds is accepted, and any other failure throws.
void RegisterOwnClass(const wchar_t* Name, HCURSOR Cursor, WNDPROC Proc) {
  static std::set<std::wstring> Registered;
  if (Registered.count(Name)) return;
  HINSTANCE Instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW Class{};
  Class.cbSize = sizeof Class;
  Class.lpfnWndProc = Proc;
  Class.hInstance = Instance;
  Class.hCursor = Cursor ? Cursor : LoadCursorW(nullptr, IDC_ARROW);
  Class.hIcon = LoadIconW(Instance, L"MAINICON");
  Class.lpszClassName = Name;
  if (!RegisterClassExW(&Class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw Exception(u"Cannot register window class " +
                    String(reinterpret_cast<const char16_t*>(Name)));
  Registered.insert(Name);
}

void EnsureCommonControls() {
  static bool Done = false;
  if (Done) return;
  INITCOMMONCONTROLSEX Init{sizeof Init, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&Init);
  Done = true;
}

// A system colour carries clSystemColor in its top byte and the system colour index in its low
// byte, which is how BackgroundColor and TextColor read it.
bool IsSystemColor(TColor Color) { return (Color & 0xFF000000) == clSystemColor; }

}  // namespace

// --- TControl -------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // A font change made on the control itself ends its following of the parent font; a change
  // copied in by ParentFontChanged sets FFollowingParentFont and keeps the following.
  FFont.OnChange = [this](TObject*) {
    if (!FFollowingParentFont) FParentFont = false;
    FontChanged();
  };
}

TControl::~TControl() {
  // Cut loose first, so changes to the font during teardown no longer reach this control.
  FFont.OnChange = nullptr;
  // The form must not keep pointing at a control that is going away.
  if (TForm* Form = ParentForm(); Form && Form->FActiveControl == this) Form->FActiveControl = nullptr;
  if (FParent) {
    auto& Siblings = FParent->FControls;
    Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
    FParent = nullptr;
  }
  DestroyHandle();
}

TControl* TControl::FromHandle(HWND Window) {
  if (!Window || !GetPropW(Window, OwnWindowProp)) return nullptr;
  return reinterpret_cast<TControl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

void TControl::CreateParams(TCreateParams& Params) {
  Params.WndParent = FParent ? FParent->FHandle : nullptr;
}

void TControl::CreateHandle() {
  if (FHandle) return;
  TCreateParams Params;
  CreateParams(Params);
  // System classes need the common controls loaded; own classes need registering with
  // StaticWndProc.
  if (Params.SystemClass)
    EnsureCommonControls();
  else
    RegisterOwnClass(Params.WinClassName, Params.Cursor, StaticWndProc);
  DWORD Style = Params.Style;
  if (FVisible) Style |= WS_VISIBLE;
  if (!FEnabled) Style |= WS_DISABLED;
  if (FTabStop) Style |= WS_TABSTOP;
  // A child's menu handle is its control id; a distinct one per child keeps
  // notifications apart.
  static UINT_PTR NextChildId = 1;
  HMENU Id = (Style & WS_CHILD) ? reinterpret_cast<HMENU>(NextChildId++) : nullptr;
  HWND Window = CreateWindowExW(Params.ExStyle, Params.WinClassName, W(FCaption), Style, FLeft,
                                FTop, FWidth, FHeight, Params.WndParent, Id,
                                GetModuleHandleW(nullptr), this);
  if (!Window)
    throw Exception(u"Cannot create window of class " +
                    String(reinterpret_cast<const char16_t*>(Params.WinClassName)));
  // A system class window runs its own procedure, so the object is bound only after creation, by
  // subclassing; messages sent during creation do not reach this control.
  if (Params.SystemClass) {
    FHandle = Window;
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowSubclass(Window, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
    FSubclassed = true;
  }
  // Every window, own or system, is marked, so FromHandle accepts it.
  SetPropW(Window, OwnWindowProp, reinterpret_cast<HANDLE>(1));
  SendMessageW(Window, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Handle()), FALSE);
  // HandleCreated runs before the hint tools and the children's windows, so a derived control can
  // fill its new window first; the children need this handle as their parent.
  HandleCreated();
  UpdateHintTool();
  if (auto* Container = dynamic_cast<TWinControl*>(this)) Container->CreateChildHandles();
}

void TControl::DestroyHandle() {
  if (!FHandle) return;
  HWND Window = FHandle;
  RemoveHintTool();
  // Unbind first: the messages of the destruction must not reach a half-destroyed object.
  OnNcDestroy();
  DestroyWindow(Window);
}

void TControl::OnNcDestroy() {
  // Reached from DestroyHandle before the window goes, or from Dispatch when the system destroys
  // the window itself, as it does with its parent; a null handle means the control is already
  // unbound.
  if (!FHandle) return;
  RemovePropW(FHandle, OwnWindowProp);
  SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
  if (FSubclassed) RemoveWindowSubclass(FHandle, SubclassProc, 1);
  FSubclassed = false;
  FHintTool = false;
  FHandle = nullptr;
}

LRESULT CALLBACK TControl::StaticWndProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TControl* Self;
  // At WM_NCCREATE the object arrives in the creation parameters and is bound. Messages before it,
  // and those after unbinding, find no object and get the default handling.
  if (Msg == WM_NCCREATE) {
    Self = static_cast<TControl*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Self));
    Self->FHandle = Window;
  } else {
    Self = reinterpret_cast<TControl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  }
  if (!Self) return DefWindowProcW(Window, Msg, WParam, LParam);
  return Self->Dispatch(Msg, WParam, LParam);
}

LRESULT CALLBACK TControl::SubclassProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam,
                                        UINT_PTR, DWORD_PTR RefData) {
  auto* Self = reinterpret_cast<TControl*>(RefData);
  // Only the window the object is bound to reaches it; any other window gets the default subclass
  // handling.
  if (!Self || Self->FHandle != Window) return DefSubclassProc(Window, Msg, WParam, LParam);
  return Self->Dispatch(Msg, WParam, LParam);
}

LRESULT TControl::Dispatch(UINT Msg, WPARAM WParam, LPARAM LParam) {
  LRESULT Result = 0;
  // A failure must not unwind through the system's frames: the standard
  // error box shows it and the message loop goes on.
  try {
    Result = HandleMessage(Msg, WParam, LParam);
  } catch (...) {
    try {
      // The inner catch keeps a failure inside the reporting itself from escaping as well.
      Application->HandleException(this);
    } catch (...) {
    }
  }
  // Done after the handler, so HandleMessage still sees the control bound during WM_NCDESTROY.
  if (Msg == WM_NCDESTROY) OnNcDestroy();
  return Result;
}

LRESULT TControl::DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // A subclassed system control passes the message on to its own class procedure; own classes pass
  // it to the default window procedure.
  if (FSubclassed) return DefSubclassProc(FHandle, Msg, WParam, LParam);
  return DefWindowProcW(FHandle, Msg, WParam, LParam);
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Without a window nothing is sent and 0 is returned, so setters may call this before the window
  // exists.
  return FHandle ? SendMessageW(FHandle, Msg, WParam, LParam) : 0;
}

LRESULT TControl::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_PAINT:
      // Self-painted controls draw everything in Paint; others keep their class's painting.
      if (!SelfPainted()) break;
      OnPaintMessage();
      return 0;
    case WM_ERASEBKGND:
      if (!SelfPainted()) break;
      // Reports the background as erased: Paint covers the whole client area from its off-screen
      // bitmap, and erasing first would make it flash.
      return 1;
    case WM_PRINTCLIENT:
      if (!SelfPainted()) break;
      Paint(reinterpret_cast<HDC>(WParam), ClientRect());
      return 0;
    case WM_LBUTTONDOWN:
      // The mouse-down event is raised, and the message then falls through to the default
      // handling, so the control still reacts as usual.
      OnMouseButton(mbLeft, WParam, LParam);
      break;
    case WM_RBUTTONDOWN:
      OnMouseButton(mbRight, WParam, LParam);
      break;
    case WM_MBUTTONDOWN:
      OnMouseButton(mbMiddle, WParam, LParam);
      break;
    case WM_SETTEXT: {
      // The default handler stores the text in the window first; the caption is then copied from
      // the same string.
      LRESULT Result = DefaultHandler(Msg, WParam, LParam);
      OnSetTextMessage(LParam);
      return Result;
    }
    case WM_SETFOCUS:
      // Records on the form which control holds the focus.
      if (TForm* Form = ParentForm(); Form && Form != this) Form->FActiveControl = this;
      break;
  }
  return DefaultHandler(Msg, WParam, LParam);
}

void TControl::OnPaintMessage() {
  PAINTSTRUCT Ps;
  HDC DC = BeginPaint(FHandle, &Ps);
  RECT Client;
  GetClientRect(FHandle, &Client);
  // Off-screen first, so a repaint during a busy run never flickers.
  HDC Memory = CreateCompatibleDC(DC);
  // At least one pixel each way, so an empty client area still gets a bitmap to draw into.
  HBITMAP Bitmap = CreateCompatibleBitmap(DC, std::max<LONG>(Client.right, 1), std::max<LONG>(Client.bottom, 1));
  HGDIOBJ OldBitmap = SelectObject(Memory, Bitmap);
  Paint(Memory, Client);
  BitBlt(DC, Ps.rcPaint.left, Ps.rcPaint.top, Ps.rcPaint.right - Ps.rcPaint.left,
         Ps.rcPaint.bottom - Ps.rcPaint.top, Memory, Ps.rcPaint.left, Ps.rcPaint.top, SRCCOPY);
  SelectObject(Memory, OldBitmap);
  DeleteObject(Bitmap);
  DeleteDC(Memory);
  EndPaint(FHandle, &Ps);
}

void TControl::Paint(HDC, const RECT&) {}

void TControl::PaintTo(HDC DC) {
  if (SelfPainted())
    Paint(DC, ClientRect());
  else
    Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT);
}

void TControl::OnMouseButton(TMouseButton Button, WPARAM WParam, LPARAM LParam) {
  // A copy of the handler is called, so a handler that replaces OnMouseDown does not destroy the
  // function while it runs.
  auto Handler = OnMouseDown;
  if (!Handler) return;
  TShiftState Shift = 0;
  if (WParam & MK_SHIFT) Shift |= ssShift;
  if (WParam & MK_CONTROL) Shift |= ssCtrl;
  // The message flags carry no Alt bit, so the key state is read; a negative value means Alt is
  // held.
  if (GetKeyState(VK_MENU) < 0) Shift |= ssAlt;
  if (WParam & MK_LBUTTON) Shift |= ssLeft;
  if (WParam & MK_RBUTTON) Shift |= ssRight;
  if (WParam & MK_MBUTTON) Shift |= ssMiddle;
  // The coordinates are cast through short, so positions left of or above the control come out
  // negative.
  Handler(this, Button, Shift, static_cast<short>(LOWORD(LParam)), static_cast<short>(HIWORD(LParam)));
}

void TControl::OnSetTextMessage(LPARAM LParam) {
  const auto* Text = reinterpret_cast<const char16_t*>(LParam);
  FCaption = Text ? String(Text) : String();
  TextChanged();
}

bool TControl::HandleNotification(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

// --- TControl properties -------------------------------------------------

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  RemoveHintTool();  // its tools belong to the old parent
  if (FParent) {
    auto& Siblings = FParent->FControls;
    Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
  }
  FParent = AParent;
  // With no parent the window is destroyed; it is made again once a parent that has a window is
  // set.
  if (!FParent) {
    DestroyHandle();
    return;
  }
  FParent->FControls.push_back(this);
  if (FParentFont) ParentFontChanged();
  // An existing window is moved under the new parent; otherwise one is made only when the parent
  // already has its own, since CreateParams reads the parent's handle.
  if (FHandle)
    ::SetParent(FHandle, FParent->FHandle);
  else if (FParent->FHandle)
    CreateHandle();
  UpdateHintTools();
  if (FAlign != alNone) FParent->Realign();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  bool Resizing = AWidth != FWidth || AHeight != FHeight;
  if (!Resizing && ALeft == FLeft && ATop == FTop) return;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (FHandle)
    SetWindowPos(FHandle, nullptr, FLeft, FTop, FWidth, FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  // Only a size change calls Resized; a container then realigns its own children.
  if (Resizing) Resized();
  if (FHintTool) UpdateHintTool();
  // The parent's FAligning stops the recursion while the parent itself is placing this control.
  if (FParent && FAlign != alNone && !FParent->FAligning) FParent->Realign();
}

void TControl::Resized() {}

void TControl::SetAlign(TAlign Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  if (FParent) FParent->Realign();
}

void TControl::SetMargins(const TMargins& Value) {
  FMargins = Value;
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::SetAlignWithMargins(bool Value) {
  FAlignWithMargins = Value;
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (FHandle) ShowWindow(FHandle, Value ? SW_SHOWNA : SW_HIDE);
  UpdateHintTool();
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  // Checked before the window is disabled, so the hand-on below knows whether this control held
  // the focus.
  bool HadFocus = Focused();
  FEnabled = Value;
  if (FHandle) EnableWindow(FHandle, Value);
  // A disabled control hands the focus on, as the keyboard expects.
  if (HadFocus && !Value)
    if (TForm* Form = ParentForm()) Form->SelectNext(true);
  EnabledChanged();
}

void TControl::EnabledChanged() { Invalidate(); }

void TControl::SetCaption(const String& Value) {
  if (FHandle) {
    SetWindowTextW(FHandle, W(Value));  // WM_SETTEXT stores it
  } else {
    FCaption = Value;
    TextChanged();
  }
}

void TControl::TextChanged() { Invalidate(); }

void TControl::SetHint(const String& Value) {
  FHint = Value;
  UpdateHintTool();
}

bool TControl::ShowHint() const {
  // Follows the parent chain while ParentShowHint is set; the first control up the chain with its
  // own setting, or the topmost control, decides.
  if (FParentShowHint && FParent) return FParent->ShowHint();
  return FShowHint;
}

void TControl::SetShowHint(bool Value) {
  FShowHint = Value;
  // Setting a value ends the following of the parent, and the change is passed on to every child's
  // tools.
  FParentShowHint = false;
  UpdateHintTools();
}

void TControl::SetParentShowHint(bool Value) {
  FParentShowHint = Value;
  UpdateHintTools();
}

// Two tools per control: one on the control's own window for when it takes
// the mouse, one on its area of the parent for when it is disabled (the
// mouse then reaches the parent), so a disabled button still explains itself.
void TControl::UpdateHintTool() {
  if (!FHandle) return;
  // Tools exist only for a visible control with a hint, and only while hints are on both here and
  // in the application; otherwise any existing tools are removed.
  bool Wanted = !FHint.empty() && FVisible && ShowHint() && Application->ShowHint();
  if (!Wanted && !FHintTool) return;
  HWND Tip = Application->HintWindow();
  bool OnParent = FParent && FParent->FHandle;
  TTTOOLINFOW Own{}, Area{};
  Own.cbSize = Area.cbSize = TTTOOLINFOW_V2_SIZE;  // what the version-5 controls accept
  Own.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  // Both tools sit on the parent's window when there is one; TTF_IDISHWND makes the control's own
  // handle the id of the first tool.
  Own.hwnd = OnParent ? FParent->FHandle : FHandle;
  Own.uId = reinterpret_cast<UINT_PTR>(FHandle);
  Area.uFlags = TTF_SUBCLASS;
  Area.hwnd = Own.hwnd;
  Area.uId = reinterpret_cast<UINT_PTR>(this);
  Area.rect = RECT{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
  Own.lpszText = Area.lpszText = const_cast<wchar_t*>(W(FHint));
  auto Send = [Tip](UINT Msg, TTTOOLINFOW& Tool) {
    return SendMessageW(Tip, Msg, 0, reinterpret_cast<LPARAM>(&Tool));
  };
  if (!Wanted) {
    RemoveHintTool();
  } else if (FHintTool) {
    Send(TTM_UPDATETIPTEXTW, Own);
    if (OnParent) {
      Send(TTM_UPDATETIPTEXTW, Area);
      // The area tool follows the control, so its rectangle is sent again with each update.
      Send(TTM_NEWTOOLRECTW, Area);
    }
  } else {
    // FHintTool records whether the window tool was added; the area tool is added only when there
    // is a parent window.
    FHintTool = Send(TTM_ADDTOOLW, Own) != 0;
    if (OnParent) Send(TTM_ADDTOOLW, Area);
  }
}

void TControl::UpdateHintTools() {
  UpdateHintTool();
  if (auto* Container = dynamic_cast<TWinControl*>(this))
    for (TControl* Child : Container->FControls) Child->UpdateHintTools();
}

void TControl::RemoveHintTool() {
  HWND Tip = Application->HintWindowIfAny();
  // Nothing to do without tools, without a tooltip window, or without the control's window, since
  // both tool ids are built from it.
  if (!FHintTool || !Tip || !FHandle) return;
  TTTOOLINFOW Tool{};
  Tool.cbSize = TTTOOLINFOW_V2_SIZE;
  Tool.hwnd = FParent && FParent->FHandle ? FParent->FHandle : FHandle;
  Tool.uId = reinterpret_cast<UINT_PTR>(FHandle);
  SendMessageW(Tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&Tool));
  Tool.uId = reinterpret_cast<UINT_PTR>(this);
  SendMessageW(Tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&Tool));
  FHintTool = false;
}

TColor TControl::Color() const {
  if (FParentColor && FParent) return FParent->Color();
  return FColor;
}

void TControl::SetColor(TColor Value) {
  FColor = Value;
  FParentColor = false;
  Invalidate();
}

void TControl::SetParentColor(bool Value) {
  FParentColor = Value;
  Invalidate();
}

COLORREF TControl::BackgroundColor() const {
  const TControl* Source = this;
  while (Source->FParentColor && Source->FParent) Source = Source->FParent;
  // Without seClient, a system colour is taken directly from the system; with it, ColorToRGB
  // converts the colour.
  if (IsSystemColor(Source->FColor) && !(Source->FStyleElements & seClient))
    return GetSysColor(static_cast<int>(Source->FColor & 0xFF));
  return ColorToRGB(Source->FColor);
}

COLORREF TControl::TextColor() const {
  if (!FEnabled) return ColorToRGB(clGrayText);
  TColor Color = FFont.Color();
  if (IsSystemColor(Color) && !(FStyleElements & seFont))
    return GetSysColor(static_cast<int>(Color & 0xFF));
  return ColorToRGB(Color);
}

void TControl::SetParentFont(bool Value) {
  FParentFont = Value;
  if (Value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  FFollowingParentFont = true;
  FFont.Assign(FParent->Font());
  FFollowingParentFont = false;
}

void TControl::FontChanged() {
  if (FHandle) SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Handle()), FALSE);
  Invalidate();
}

void TControl::SetStyleElements(TStyleElements Value) {
  FStyleElements = Value;
  Invalidate();
}

void TControl::SetTabStop(bool Value) {
  FTabStop = Value;
  if (!FHandle) return;
  LONG_PTR Style = GetWindowLongPtrW(FHandle, GWL_STYLE);
  SetWindowLongPtrW(FHandle, GWL_STYLE, Value ? Style | WS_TABSTOP : Style & ~WS_TABSTOP);
}

bool TControl::Focused() const { return FHandle && GetFocus() == FHandle; }

bool TControl::CanFocus() const {
  return FHandle && IsWindowVisible(FHandle) && IsWindowEnabled(FHandle);
}

void TControl::SetFocus() {
  if (FHandle) ::SetFocus(FHandle);
}

void TControl::Invalidate() {
  if (FHandle) RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TControl::Click() {
  if (auto Handler = OnClick) Handler(this);
}

TForm* TControl::ParentForm() const { return GetParentForm(this); }

// --- TWinControl ----------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // The children may outlive this object (their owner frees them later):
  // they must not reach back into it.
  for (TControl* Child : FControls) Child->FParent = nullptr;
  FControls.clear();
}

void TWinControl::CreateChildHandles() {
  // Each child makes its window under this one and then its own children's; alignment follows once
  // all of them exist.
  for (TControl* Child : FControls) Child->CreateHandle();
  Realign();
}

TControl* TWinControl::ControlFromHandle(HWND Window) const {
  for (TControl* Child : FControls)
    if (Child->FHandle == Window) return Child;
  return nullptr;
}

bool TWinControl::ReflectNotification(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
  // Finds the child that sent the notification. WM_COMMAND carries its handle in LParam, and
  // WM_DRAWITEM in the item structure, with menus excluded because their item handle is a menu.
  // WM_NOTIFY carries it in its header.
  HWND From = nullptr;
  if (Msg == WM_COMMAND)
    From = reinterpret_cast<HWND>(LParam);
  else if (Msg == WM_DRAWITEM && reinterpret_cast<const DRAWITEMSTRUCT*>(LParam)->CtlType != ODT_MENU)
    From = reinterpret_cast<const DRAWITEMSTRUCT*>(LParam)->hwndItem;
  else if (Msg == WM_NOTIFY)
    From = reinterpret_cast<const NMHDR*>(LParam)->hwndFrom;
  TControl* Child = From ? ControlFromHandle(From) : nullptr;
  if (!Child) return false;
  // The child's handlers run here; a failure is reported as the child's.
  try {
    return Child->HandleNotification(Msg, WParam, LParam, Result);
  } catch (...) {
    Application->HandleException(Child);
    // True: after the failure is shown, the message counts as handled, with the result left as it
    // was.
    return true;
  }
}

LRESULT TWinControl::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_NOTIFY: {
      LRESULT Result = 0;
      if (ReflectNotification(Msg, WParam, LParam, Result)) return Result;
      break;
    }
    case WM_SIZE:
      // The client size changed, so the aligned children are placed again before the default
      // handling.
      Realign();
      break;
  }
  return TControl::HandleMessage(Msg, WParam, LParam);
}

void TWinControl::Resized() { Realign(); }

void TWinControl::FontChanged() {
  TControl::FontChanged();
  // Children that follow the parent font take the new one and pass it on to their own children.
  for (TControl* Child : FControls) Child->ParentFontChanged();
}

void TWinControl::Realign() {
  if (FAligning) return;
  RECT Rect = ClientRect();
  if (HandleAllocated()) GetClientRect(Handle(), &Rect);
  FAligning = true;
  try {
    AlignControls(Rect);
  } catch (...) {
    // Reset before the rethrow, or every later Realign would return at once.
    FAligning = false;
    throw;
  }
  FAligning = false;
}

void TWinControl::AlignControls(RECT& Rect) {
  // The order of the aligns: top and bottom take full rows, left and right
  // share what remains, client fills the rest.
  for (TAlign Pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* C : FControls) {
      if (C->FAlign != Pass || !C->FVisible) continue;
      // Margins count only with AlignWithMargins; otherwise the control touches its neighbours.
      TMargins M = C->FAlignWithMargins ? C->FMargins : TMargins{0, 0, 0, 0};
      int Left = Rect.left + M.Left, Top = Rect.top + M.Top;
      int Width = Rect.right - Rect.left - M.Left - M.Right;
      int Height = Rect.bottom - Rect.top - M.Top - M.Bottom;
      switch (Pass) {
        case alTop:
          Height = C->FHeight;
          // The remaining area shrinks by the control and both its margins. In a 300 by 200
          // client, a top control 30 high with margins of 3 is placed at (3, 3), 294 by 30, and
          // the next one starts at row 36.
          Rect.top += Height + M.Top + M.Bottom;
          break;
        case alBottom:
          Height = C->FHeight;
          Top = Rect.bottom - M.Bottom - Height;
          Rect.bottom -= Height + M.Top + M.Bottom;
          break;
        case alLeft:
          Width = C->FWidth;
          Rect.left += Width + M.Left + M.Right;
          break;
        case alRight:
          Width = C->FWidth;
          Left = Rect.right - M.Right - Width;
          Rect.right -= Width + M.Left + M.Right;
          break;
        // alClient keeps the whole remaining rectangle, shrunk only by its margins. The rectangle
        // itself is not reduced, so several client controls get the same place.
        default:
          break;
      }
      // Negative sizes in a crowded parent are clipped to zero.
      C->SetBounds(Left, Top, std::max(Width, 0), std::max(Height, 0));
    }
  }
}
