#pragma once
// Top-level forms. A form's window is made when the form is constructed
// (hidden); Show places and shows it. Closing the application's main form
// terminates the application; closing any other form hides it.
#include "ui/toolkit/Controls.h"

class TButton;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };
enum : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = unsigned;
enum TPosition { poDesigned, poScreenCenter };
enum TFormStyle { fsNormal, fsStayOnTop };

class TForm : public TWinControl {
public:
  // WindowClassName is the window class other processes can look for.
  explicit TForm(TComponent* AOwner, const wchar_t* WindowClassName = L"TForm");
  ~TForm() override;

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);

  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);

  // Our painting is always off-screen; the flags are kept for the form's description.
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value) { FCtl3D = Value; }
  bool Scaled() const { return FScaled; }
  void SetScaled(bool Value) { FScaled = Value; }

  void SetVisible(bool Value) override;
  void Show();
  void Hide();
  void Close();

  // The control that has (or last had) the focus inside this form.
  TControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TControl* Value);
  // Moves the focus to the next (or previous) enabled tab stop by TabOrder.
  void SelectNext(bool Forward);

  // Runs OnCreate; TApplication::CreateForm calls it once the form is built.
  void DoCreate();

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;

  LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

  // Enter, Escape, Tab and Alt+letter for this form; true when the key was used.
  bool HandleDialogKey(const MSG& Message);

protected:
  void CreateParams(TCreateParams& Params) override;
  bool SelfPainted() const override { return true; }
  void Paint(HDC DC, const RECT& ClientRect) override;

private:
  friend class TControl;
  void ApplyWindowStyle();
  void PlaceOnScreen();
  void FocusFirstControl();
  std::vector<TControl*> TabList() const;
  std::vector<TButton*> Buttons() const;

  const wchar_t* FWindowClassName;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
  TPosition FPosition = poDesigned;
  TFormStyle FFormStyle = fsNormal;
  bool FDoubleBuffered = false;
  bool FCtl3D = true;
  bool FScaled = true;
  bool FShownOnce = false;
  TControl* FActiveControl = nullptr;
};

// The form a control stands in; nullptr while it has none.
TForm* GetParentForm(const TControl* Control);
