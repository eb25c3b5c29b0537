#pragma once
// The application object: forms it creates, the message loop, the keys a
// form handles itself, the hint window, and the standard error box for a
// failure that escapes a handler (the loop then goes on).
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>

#include "rtl/Exceptions.h"
#include "ui/toolkit/Forms.h"

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  // The main form owns the taskbar button (WS_EX_APPWINDOW).
  bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
  void SetMainFormOnTaskBar(bool Value) { FMainFormOnTaskBar = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }

  // Builds a T owned by the application, stores it in Reference, makes the
  // first one the main form, then runs its OnCreate.
  template <class T>
  void CreateForm(T*& Reference) {
    auto Form = std::make_unique<T>(this);
    Reference = Form.get();
    InsertComponent(std::move(Form));
    if (!FMainForm) FMainForm = Reference;
    Reference->DoCreate();
  }
  TForm* MainForm() const { return FMainForm; }

  // Shows the main form and processes messages until terminated.
  void Run();
  // Processes every message waiting, then returns.
  void ProcessMessages();
  // Processes one message, or waits for one when none is waiting.
  void HandleMessage();
  // Posts the quit request; the application counts as terminated once the
  // message processing has taken it.
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // Shows the failure being handled (call from a catch block): OnException
  // when set, else the standard error box.
  void HandleException(TObject* Sender);
  // The standard error box: the message (with a final period) under the title.
  void ShowException(const String& Message);
  std::function<void(TObject* Sender, const String& Message)> OnException;

  // The one tooltip window of the application, made on first use.
  HWND HintWindow();
  HWND HintWindowIfAny() const { return FHintWindow; }

private:
  bool ProcessMessage();
  bool IsDialogKey(const MSG& Message);

  TForm* FMainForm = nullptr;
  bool FMainFormOnTaskBar = false;
  bool FShowHint = true;
  bool FTerminated = false;
  String FTitle;
  HWND FHintWindow = nullptr;
};

extern TApplication* const Application;
