#pragma once
// Controls: every control is a real window, so another process can find it,
// read its text (WM_GETTEXT), see whether it is enabled and press it. A control
// object keeps `this` in its window's GWLP_USERDATA and receives all of its
// messages through one HandleMessage. Windows of our own classes are stored at
// WM_NCCREATE; system controls (BUTTON, msctls_progress32) are subclassed.
// A control's window exists as soon as it has a parent that has one.
#include <windows.h>

#include <vector>

#include "ui/toolkit/Classes.h"
#include "ui/toolkit/Graphics.h"

class TWinControl;
class TForm;

struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

struct TMargins {
  int Left = 3, Top = 3, Right = 3, Bottom = 3;
};

// Which parts of a control take the style's colours instead of its own.
enum : unsigned { seFont = 1, seClient = 2, seBorder = 4 };
using TStyleElements = unsigned;
constexpr TStyleElements seAll = seFont | seClient | seBorder;

class TControl : public TComponent {
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  void SetParent(TWinControl* AParent);
  HWND Handle() const { return FHandle; }
  bool HandleAllocated() const { return FHandle != nullptr; }

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  RECT ClientRect() const { return RECT{0, 0, FWidth, FHeight}; }

  // Aligned controls are placed by their parent, in creation order.
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  const TMargins& Margins() const { return FMargins; }
  void SetMargins(const TMargins& Value);
  bool AlignWithMargins() const { return FAlignWithMargins; }
  void SetAlignWithMargins(bool Value);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);

  // The window text: what WM_GETTEXT reads from outside.
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);

  const String& Hint() const { return FHint; }
  void SetHint(const String& Value);
  // Effective setting: the parent's while ParentShowHint is on.
  bool ShowHint() const;
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);

  // Effective colour: the parent's while ParentColor is on.
  TColor Color() const;
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);

  // Changing the font turns ParentFont off; while it is on, the control
  // follows its parent's font.
  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);

  TStyleElements StyleElements() const { return FStyleElements; }
  void SetStyleElements(TStyleElements Value);

  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int Value) { FTabOrder = Value; }
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  bool Focused() const;
  bool CanFocus() const;
  void SetFocus();

  void Invalidate();
  void Update();
  // The control's look drawn onto DC (its client area at 0,0).
  void PaintTo(HDC DC);

  TMouseEvent OnMouseDown;
  TNotifyEvent OnClick;

  // One message of the control's window. Overrides handle theirs and pass
  // the rest on to the base class.
  virtual LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);

  // The control behind one of our windows; nullptr for any other window.
  static TControl* FromHandle(HWND Window);

protected:
  struct TCreateParams {
    const wchar_t* WinClassName = L"TControl";
    bool SystemClass = false;  // a system control, subclassed after creation
    DWORD Style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD ExStyle = 0;
    HWND WndParent = nullptr;
    HCURSOR Cursor = nullptr;  // own classes: nullptr is the arrow
  };
  virtual void CreateParams(TCreateParams& Params);
  void CreateHandle();
  void DestroyHandle();
  // Windows that paint themselves get Paint from WM_PAINT and WM_PRINTCLIENT,
  // through an off-screen bitmap.
  virtual bool SelfPainted() const { return false; }
  virtual void Paint(HDC DC, const RECT& ClientRect);
  LRESULT DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam);
  // WM_COMMAND, WM_DRAWITEM and WM_NOTIFY that the parent got about this control.
  virtual bool HandleNotification(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result);

  virtual void FontChanged();
  virtual void TextChanged();
  virtual void EnabledChanged();
  virtual void Resized();
  // The window has just been made; push the state kept so far into it.
  virtual void HandleCreated() {}
  void Click();

  // The background this control stands on: its own colour resolved through
  // the style (panels and forms) or its parent's.
  COLORREF BackgroundColor() const;
  COLORREF TextColor() const;
  TForm* ParentForm() const;

private:
  friend class TWinControl;
  friend class TForm;
  static LRESULT CALLBACK StaticWndProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
  static LRESULT CALLBACK SubclassProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam,
                                       UINT_PTR Id, DWORD_PTR RefData);
  LRESULT Dispatch(UINT Msg, WPARAM WParam, LPARAM LParam);
  void OnPaintMessage();
  void OnMouseButton(TMouseButton Button, WPARAM WParam, LPARAM LParam);
  void OnSetTextMessage(LPARAM LParam);
  void OnNcDestroy();
  void ParentFontChanged();
  void UpdateHintTool();
  void UpdateHintTools();
  void RemoveHintTool();

  TWinControl* FParent = nullptr;
  HWND FHandle = nullptr;
  bool FSubclassed = false;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  TMargins FMargins;
  bool FAlignWithMargins = false;
  bool FVisible = true;
  bool FEnabled = true;
  String FCaption;
  String FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TColor FColor = clBtnFace;
  bool FParentColor = true;
  TFont FFont;
  bool FParentFont = true;
  bool FFollowingParentFont = false;
  TStyleElements FStyleElements = seAll;
  int FTabOrder = 0;
  bool FTabStop = false;
  bool FHintTool = false;
};

// A control that holds other controls and places the aligned ones.
class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const { return FControls.at(Index); }
  void Realign();

  LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

protected:
  void Resized() override;
  void FontChanged() override;
  virtual void AlignControls(RECT& Rect);
  TControl* ControlFromHandle(HWND Window) const;
  void CreateChildHandles();

private:
  friend class TControl;
  bool ReflectNotification(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result);
  std::vector<TControl*> FControls;
  bool FAligning = false;
};
