/*
 * Holds the one application object and its message loop. Run shows the main form, then takes
 * messages one at a time until WM_QUIT arrives, offering key presses to the form under them before
 * the normal dispatch. A failure thrown while a message is handled is caught for that message and
 * shown through HandleException, so the loop keeps going. The tooltip window every control shares
 * is made on first use and coloured from the active style. It is destroyed only after the owned
 * components, whose hint tools are registered in it.
 */
#include "ui/toolkit/Application.h"

#include <commctrl.h>

#include "ui/toolkit/Themes.h"

namespace {
TApplication TheApplication;

const wchar_t* W(const String& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }

// The executable's name without folder and extension, as error boxes are titled.
String ModuleTitle() {
  wchar_t Path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, Path, MAX_PATH);
  // The module path without its folder; the last dot then ends the title, so "Setup.exe" gives
  // "Setup", and a name without a dot stays whole.
  String Name = ExtractFileName(reinterpret_cast<const char16_t*>(Path));
  size_t Dot = Name.rfind(u'.');
  return Dot == String::npos ? Name : Name.substr(0, Dot);
}
}  // namespace

TApplication* const Application = &TheApplication;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  DestroyComponents();
  if (FHintWindow) DestroyWindow(FHintWindow);
}

void TApplication::Initialize() {
  INITCOMMONCONTROLSEX Init{sizeof Init, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&Init);
  if (FTitle.empty()) FTitle = ModuleTitle();
}

void TApplication::Run() {
  try {
    if (FMainForm) FMainForm->Show();
  } catch (...) {
    HandleException(this);
  }
  while (!FTerminated) {
    try {
      HandleMessage();
    } catch (...) {
      HandleException(this);
    }
  }
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

void TApplication::HandleMessage() {
  // WaitMessage blocks until new input is queued, so an idle loop does not spin.
  if (!ProcessMessage()) WaitMessage();
}

bool TApplication::ProcessMessage() {
  MSG Message;
  // Returns true even for WM_QUIT, so ProcessMessages stops only on an empty queue, while Run sees
  // FTerminated and ends.
  if (!PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) return false;
  if (Message.message == WM_QUIT) {
    FTerminated = true;
    return true;
  }
  if (!IsDialogKey(Message)) {
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
  }
  return true;
}

bool TApplication::IsDialogKey(const MSG& Message) {
  if (Message.message != WM_KEYDOWN && Message.message != WM_SYSCHAR) return false;
  HWND Root = GetAncestor(Message.hwnd, GA_ROOT);
  auto* Form = dynamic_cast<TForm*>(TControl::FromHandle(Root));
  return Form && Form->HandleDialogKey(Message);
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::HandleException(TObject* Sender) {
  String Message;
  try {
    // Rethrows the exception being handled to learn its kind; called outside a catch block, the
    // language terminates the program here.
    throw;
  } catch (const Exception& E) {
    Message = E.Message();
  } catch (const std::exception& E) {
    Message = StrFromUtf8(E.what());
  } catch (...) {
    Message = u"Unknown failure";
  }
  if (auto Handler = OnException)
    Handler(Sender, Message);
  else
    ShowException(Message);
}

void TApplication::ShowException(const String& Message) {
  String Text = Message;
  // A period is added only when the last character's code is above that of '.', so "Failed" gets
  // one while "Failed." or "Failed!" does not.
  if (!Text.empty() && Text.back() > u'.') Text += u'.';
  if (FTitle.empty()) FTitle = ModuleTitle();
  MessageBoxW(GetActiveWindow(), W(Text), W(FTitle), MB_OK | MB_ICONSTOP);
}

HWND TApplication::HintWindow() {
  if (FHintWindow) return FHintWindow;
  INITCOMMONCONTROLSEX Init{sizeof Init, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&Init);
  // Topmost, so hints show over a form that stays on top.
  FHintWindow = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  const TCustomStyle& Style = TStyleManager::ActiveStyle();
  SendMessageW(FHintWindow, TTM_SETTIPBKCOLOR, Style.Color(scHintFace), 0);
  SendMessageW(FHintWindow, TTM_SETTIPTEXTCOLOR, Style.Color(scHintText), 0);
  SendMessageW(FHintWindow, TTM_SETMAXTIPWIDTH, 0, 400);
  return FHintWindow;
}
