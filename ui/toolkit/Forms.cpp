/*
 * Gives top-level forms their window behaviour. The window is made, hidden, in the constructor.
 * CreateParams turns border style, border icons and form style into window styles, and
 * ApplyWindowStyle pushes them into the live window whenever one of those settings changes and on
 * each Show. Keyboard handling builds its lists fresh on every call by walking the control tree:
 * TabList for Tab and focus, Buttons for Enter, Escape and Alt+letter. WM_WINDOWPOSCHANGED keeps
 * the stored bounds in step with moves and resizes made outside SetBounds.
 */
#include "ui/toolkit/Forms.h"

#include <algorithm>
#include <cwctype>

#include "ui/toolkit/Application.h"
#include "ui/toolkit/StdCtrls.h"

// Climbs to the topmost control and returns it only if it is a form, so a chain that ends at any
// other control gives nullptr.
TForm* GetParentForm(const TControl* Control) {
  while (Control && Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TForm*>(const_cast<TControl*>(Control));
}

TForm::TForm(TComponent* AOwner, const wchar_t* WindowClassName)
    : TWinControl(AOwner), FWindowClassName(WindowClassName) {
  // The form starts hidden; only Show makes it visible.
  FVisible = false;
  SetParentColor(false);
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
  // Virtual calls made during construction resolve to TForm's versions, not to those of a class
  // derived from TForm.
  CreateHandle();
}

TForm::~TForm() {
  // The controls go while the form is still whole: their windows die with
  // the form's, and none of them may find a half-destroyed parent.
  DestroyComponents();
}

void TForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = FWindowClassName;
  Params.WndParent = nullptr;
  // Assigned rather than OR-ed, so the base class's WS_CHILD and WS_CLIPSIBLINGS are dropped.
  Params.Style = WS_CLIPCHILDREN;
  Params.ExStyle = WS_EX_CONTROLPARENT;
  DWORD Icons = 0;
  if (FBorderIcons & biSystemMenu) Icons |= WS_SYSMENU;
  if (FBorderIcons & biMinimize) Icons |= WS_MINIMIZEBOX;
  if (FBorderIcons & biMaximize) Icons |= WS_MAXIMIZEBOX;
  // bsNone takes no icons, and bsDialog and bsToolWindow keep only the system menu; bsDialog with
  // all three icons still gets just WS_SYSMENU.
  switch (FBorderStyle) {
    case bsNone:
      Params.Style |= WS_POPUP;
      break;
    case bsSingle:
      Params.Style |= WS_CAPTION | WS_BORDER | Icons;
      break;
    case bsSizeable:
      Params.Style |= WS_CAPTION | WS_THICKFRAME | Icons;
      break;
    case bsDialog:
      Params.Style |= WS_POPUP | WS_CAPTION | (Icons & WS_SYSMENU);
      Params.ExStyle |= WS_EX_DLGMODALFRAME;
      break;
    case bsToolWindow:
      Params.Style |= WS_CAPTION | (Icons & WS_SYSMENU);
      Params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  if (Application->MainForm() == this && Application->MainFormOnTaskBar())
    Params.ExStyle |= WS_EX_APPWINDOW;
}

// Styles change on a live window: keep what the window state owns
// (visible, disabled), take the rest from CreateParams.
void TForm::ApplyWindowStyle() {
  if (!HandleAllocated()) return;
  TCreateParams Params;
  CreateParams(Params);
  LONG_PTR Old = GetWindowLongPtrW(Handle(), GWL_STYLE);
  // Visibility and the disabled state come from the live window, not from CreateParams.
  SetWindowLongPtrW(Handle(), GWL_STYLE, Params.Style | (Old & (WS_VISIBLE | WS_DISABLED)));
  // Topmost is left out here because it is set through SetWindowPos below; SWP_FRAMECHANGED makes
  // the new frame styles take effect.
  SetWindowLongPtrW(Handle(), GWL_EXSTYLE, Params.ExStyle & ~WS_EX_TOPMOST);
  SetWindowPos(Handle(), FFormStyle == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  // The client size is read before the frame changes and restored afterwards, so the outer size
  // adapts instead.
  int ClientW = ClientWidth(), ClientH = ClientHeight();
  FBorderStyle = Value;
  ApplyWindowStyle();
  SetClientWidth(ClientW);
  SetClientHeight(ClientH);
}

void TForm::SetBorderIcons(TBorderIcons Value) {
  FBorderIcons = Value;
  ApplyWindowStyle();
}

void TForm::SetFormStyle(TFormStyle Value) {
  FFormStyle = Value;
  ApplyWindowStyle();
}

int TForm::ClientWidth() const {
  RECT Rect{0, 0, Width(), Height()};
  // Before the window exists, the client area falls back to the full bounds.
  if (HandleAllocated()) GetClientRect(Handle(), &Rect);
  return Rect.right;
}

int TForm::ClientHeight() const {
  RECT Rect{0, 0, Width(), Height()};
  if (HandleAllocated()) GetClientRect(Handle(), &Rect);
  return Rect.bottom;
}

namespace {
// The size the frame adds around the client area for the window's current styles, with no menu
// counted; zero while there is no window.
SIZE FrameExtra(HWND Window) {
  RECT Rect{0, 0, 0, 0};
  if (Window)
    AdjustWindowRectEx(&Rect, static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_EXSTYLE)));
  return SIZE{Rect.right - Rect.left, Rect.bottom - Rect.top};
}
}  // namespace

void TForm::SetClientWidth(int Value) {
  // If the frame adds 8 pixels a side, cx is 16, and SetClientWidth(300) sets Width to 316.
  SetBounds(Left(), Top(), Value + FrameExtra(Handle()).cx, Height());
}

void TForm::SetClientHeight(int Value) {
  SetBounds(Left(), Top(), Width(), Value + FrameExtra(Handle()).cy);
}

void TForm::PlaceOnScreen() {
  if (FPosition != poScreenCenter) return;
  int ScreenW = GetSystemMetrics(SM_CXSCREEN), ScreenH = GetSystemMetrics(SM_CYSCREEN);
  // Centres on the primary screen: a 1920-pixel-wide screen and a width of 320 give Left = 800.
  SetBounds((ScreenW - Width()) / 2, (ScreenH - Height()) / 2, Width(), Height());
}

void TForm::SetVisible(bool Value) {
  if (Value)
    Show();
  else
    Hide();
}

void TForm::Show() {
  bool First = !FShownOnce;
  FShownOnce = true;
  FVisible = true;
  // Reapplying the style here lets WS_EX_APPWINDOW follow whichever form is the application's main
  // form at the moment of showing.
  ApplyWindowStyle();
  // Only the first showing places the form; later shows keep where it was left.
  if (First) PlaceOnScreen();
  // Copying the handler keeps the call valid even if the handler reassigns OnShow.
  if (auto Handler = OnShow) Handler(this);
  ShowWindow(Handle(), SW_SHOWNORMAL);
  SetForegroundWindow(Handle());
  // A remembered active control that can still take the focus is left alone here; otherwise the
  // first tab stop gets the focus.
  if (!FActiveControl || !FActiveControl->CanFocus()) FocusFirstControl();
  UpdateWindow(Handle());
}

void TForm::Hide() {
  FVisible = false;
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

void TForm::Close() {
  // Forms other than the main form are only hidden, never destroyed.
  if (Application->MainForm() == this)
    Application->Terminate();
  else
    Hide();
}

void TForm::DoCreate() {
  if (auto Handler = OnCreate) Handler(this);
}

void TForm::Paint(HDC DC, const RECT& ClientRect) {
  SetBkColor(DC, BackgroundColor());
  // ETO_OPAQUE with no text fills ClientRect with the background colour.
  ExtTextOutW(DC, 0, 0, ETO_OPAQUE, &ClientRect, nullptr, 0, nullptr);
}

LRESULT TForm::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_CLOSE:
      Close();
      // Returning without the base handler keeps the window from being destroyed; Close decides
      // what happens.
      return 0;
    case WM_ACTIVATE:
      // A nonzero high word means the form is minimized, and then the focus is not moved.
      if (LOWORD(WParam) != WA_INACTIVE && !HIWORD(WParam)) {
        if (FActiveControl && FActiveControl->CanFocus()) {
          FActiveControl->SetFocus();
          return 0;
        }
        std::vector<TControl*> Tabs = TabList();
        if (!Tabs.empty()) {
          Tabs.front()->SetFocus();
          return 0;
        }
      }
      break;
    case WM_WINDOWPOSCHANGED: {
      // The user or the system moved the window (the drag by the panel):
      // the bounds follow.
      const auto* Pos = reinterpret_cast<const WINDOWPOS*>(LParam);
      if (!(Pos->flags & SWP_NOMOVE)) {
        FLeft = Pos->x;
        FTop = Pos->y;
      }
      if (!(Pos->flags & SWP_NOSIZE)) {
        FWidth = Pos->cx;
        FHeight = Pos->cy;
      }
      break;
    }
  }
  return TWinControl::HandleMessage(Msg, WParam, LParam);
}

void TForm::SetActiveControl(TControl* Value) {
  FActiveControl = Value;
  // While the window is hidden the control is only remembered, for Show and WM_ACTIVATE to focus
  // later.
  if (Value && Value->CanFocus() && IsWindowVisible(Handle())) Value->SetFocus();
}

std::vector<TControl*> TForm::TabList() const {
  std::vector<TControl*> Result;
  auto Walk = [&Result](auto&& Self, const TWinControl* Container) -> void {
    std::vector<TControl*> Children;
    for (int I = 0; I < Container->ControlCount(); ++I) Children.push_back(Container->Controls(I));
    // A stable sort keeps creation order among controls with equal TabOrder.
    std::stable_sort(Children.begin(), Children.end(),
                     [](TControl* A, TControl* B) { return A->TabOrder() < B->TabOrder(); });
    for (TControl* Child : Children) {
      // A hidden or disabled container drops its whole subtree; a container that is itself a tab
      // stop comes before its children.
      if (!Child->Visible() || !Child->Enabled()) continue;
      if (Child->TabStop() && Child->CanFocus()) Result.push_back(Child);
      if (auto* Inner = dynamic_cast<const TWinControl*>(Child)) Self(Self, Inner);
    }
  };
  Walk(Walk, this);
  return Result;
}

std::vector<TButton*> TForm::Buttons() const {
  std::vector<TButton*> Result;
  auto Walk = [&Result](auto&& Self, const TWinControl* Container) -> void {
    for (int I = 0; I < Container->ControlCount(); ++I) {
      TControl* Child = Container->Controls(I);
      // Depth-first, in creation order, with no check of visibility or enabled state; callers
      // filter with Usable.
      if (auto* Button = dynamic_cast<TButton*>(Child)) Result.push_back(Button);
      if (auto* Inner = dynamic_cast<const TWinControl*>(Child)) Self(Self, Inner);
    }
  };
  Walk(Walk, this);
  return Result;
}

void TForm::FocusFirstControl() {
  std::vector<TControl*> Tabs = TabList();
  if (!Tabs.empty()) Tabs.front()->SetFocus();
}

void TForm::SelectNext(bool Forward) {
  std::vector<TControl*> Tabs = TabList();
  if (Tabs.empty()) {
    // Nothing can take the focus: the form keeps the keyboard, so Enter
    // still reaches the default button.
    if (HandleAllocated() && GetActiveWindow() == Handle()) ::SetFocus(Handle());
    return;
  }
  auto Current = std::find_if(Tabs.begin(), Tabs.end(), [](TControl* C) { return C->Focused(); });
  size_t Index;
  // With nothing focused, forward starts at the first stop and backward at the last.
  if (Current == Tabs.end())
    Index = Forward ? 0 : Tabs.size() - 1;
  else if (Forward)
    Index = (static_cast<size_t>(Current - Tabs.begin()) + 1) % Tabs.size();
  else
    Index = (static_cast<size_t>(Current - Tabs.begin()) + Tabs.size() - 1) % Tabs.size();
  Tabs[Index]->SetFocus();
}

bool TForm::HandleDialogKey(const MSG& Message) {
  auto Usable = [](TButton* B) { return B->Enabled() && B->Visible(); };
  if (Message.message == WM_KEYDOWN) {
    // GetKeyState is negative while the key is down.
    bool Shift = GetKeyState(VK_SHIFT) < 0, Ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (Message.wParam) {
      case VK_TAB:
        // Ctrl+Tab is reported as unused, so it passes on.
        if (Ctrl) return false;
        SelectNext(!Shift);
        return true;
      case VK_RETURN: {
        auto* Focus = dynamic_cast<TButton*>(TControl::FromHandle(GetFocus()));
        // A focused button in this form takes Enter first; otherwise the first usable Default
        // button in Buttons order does.
        if (Focus && GetParentForm(Focus) == this && Usable(Focus)) {
          Focus->Press();
          return true;
        }
        for (TButton* B : Buttons())
          if (B->Default() && Usable(B)) {
            B->Press();
            return true;
          }
        return false;
      }
      case VK_ESCAPE:
        for (TButton* B : Buttons())
          if (B->Cancel() && Usable(B)) {
            B->Press();
            return true;
          }
        return false;
    }
    return false;
  }
  if (Message.message == WM_SYSCHAR) {
    // The typed character is upper-cased, so an accelerator held in upper case matches either
    // case.
    auto Key = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(Message.wParam)));
    for (TButton* B : Buttons())
      if (B->Accelerator() == Key && Usable(B)) {
        B->SetFocus();
        B->Press();
        return true;
      }
  }
  return false;
}
