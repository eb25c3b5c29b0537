// A window built from the toolkit's pieces, to look at by eye (not a test):
//   ToolkitDemo            the window as it is
//   ToolkitDemo menu       with the pop-up menu open over it
//   ToolkitDemo disabled   with every button disabled
#include <windows.h>

#include <cstring>

#include "ui/SystemImageList.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/ComCtrls.h"
#include "ui/toolkit/Menus.h"
#include "ui/toolkit/StdCtrls.h"
#include "ui/toolkit/Themes.h"

namespace {

// Posted from wmain, this message is handled only once Application->Run processes the queue, after
// the form exists.
constexpr UINT WM_OPEN_MENU = WM_USER + 1;

// A borderless, centred, always-on-top form holding a title, two labels, a progress bar, four
// buttons and a pop-up menu with file icons.
class TDemoForm : public TForm {
public:
  explicit TDemoForm(TComponent* AOwner) : TForm(AOwner, L"TDemoForm") {
    SetBorderStyle(bsNone);
    SetClientWidth(623);
    SetClientHeight(239);
    SetPosition(poScreenCenter);
    SetFormStyle(fsStayOnTop);
    SetCaption(u" Toolkit demo");
    Font().SetHeight(-13);
    Font().SetQuality(fqClearType);
    SetShowHint(true);

    // Frame is a blue panel filling the form. Inner sits inside it with 2-pixel margins and does
    // not take Frame's colour, so the blue shows only as a 2-pixel border.
    auto* Frame = CreateComponent<TPanel>();
    Frame->SetParent(this);
    Frame->SetAlign(alClient);
    Frame->SetBevelOuter(bvNone);
    Frame->SetColor(clBlue);
    Frame->SetStyleElements(0);

    Inner = CreateComponent<TPanel>();
    Inner->SetParent(Frame);
    Inner->SetAlign(alClient);
    Inner->SetAlignWithMargins(true);
    Inner->SetMargins({2, 2, 2, 2});
    Inner->SetBevelOuter(bvNone);
    Inner->SetParentColor(false);

    auto* Title = CreateComponent<TLabel>();
    Title->SetParent(Inner);
    Title->SetAlign(alTop);
    Title->SetAlignWithMargins(true);
    Title->SetMargins({3, 20, 3, 0});
    Title->SetAlignment(taCenter);
    Title->Font().SetHeight(-15);
    Title->Font().SetStyle(fsBold);
    Title->Font().SetQuality(fqClearType);
    Title->SetCaption(u"All 12 Files have been extracted from the archive.");

    auto* Target = CreateComponent<TLabel>();
    Target->SetParent(Inner);
    Target->SetBounds(34, 64, 0, 0);
    Target->SetCaption(u"Extraction Target Directory: C:\\Users\\Public\\Some Tool");

    auto* File = CreateComponent<TLabel>();
    File->SetParent(Inner);
    // With AutoSize off, the label keeps its fixed 550-pixel width, and the long caption is cut
    // with an ellipsis.
    File->SetAutoSize(false);
    File->SetBounds(34, 102, 550, 17);
    File->SetEllipsisPosition(epWordEllipsis);
    File->SetCaption(u"Extracting file: a name long enough to need the ellipsis at the end of the "
                     u"label because it runs on and on well past the right edge.txt");

    auto* Bar = CreateComponent<TProgressBar>();
    Bar->SetParent(Inner);
    Bar->SetBounds(34, 134, 550, 22);
    Bar->SetSmooth(true);
    Bar->SetPosition(40);

    Execute = CreateComponent<TButton>();
    Execute->SetParent(Inner);
    Execute->SetBounds(34, 181, 223, 25);
    Execute->SetStyle(bsSplitButton);
    Execute->SetCaption(u"Execute extracted program ...");
    Execute->SetHint(u"Open/Execute an extracted program file and close this dialog.");
    // The tab order runs Cancel 0, Close 1, Execute 2, Show directory 3.
    Execute->SetTabOrder(2);
    // Both the arrow and the main part of the split button open the menu at the mouse cursor.
    Execute->OnDropDownClick = [this](TObject*) { PopupAtCursor(); };
    Execute->OnClick = [this](TObject*) { PopupAtCursor(); };

    auto* Open = CreateComponent<TButton>();
    Open->SetParent(Inner);
    Open->SetBounds(272, 181, 129, 25);
    Open->SetCaption(u"Show directory...");
    Open->SetTabOrder(3);

    auto* Ok = CreateComponent<TButton>();
    Ok->SetParent(Inner);
    Ok->SetBounds(428, 181, 75, 25);
    Ok->SetCaption(u"&Close");
    Ok->SetDefault(true);
    Ok->SetTabOrder(1);
    Ok->OnClick = [this](TObject*) { Close(); };

    auto* Cancel = CreateComponent<TButton>();
    Cancel->SetParent(Inner);
    Cancel->SetBounds(509, 180, 75, 26);
    Cancel->SetCaption(u"Cancel");
    Cancel->SetTabOrder(0);
    Cancel->OnClick = [this](TObject*) { Close(); };
    // DisableAll disables only the buttons collected here.
    Buttons = {Execute, Open, Ok, Cancel};

    // The menu shows icons from the shell list. Each item's image index comes from GetImageIndex
    // on its path, and "C:\missing.exe" gets whatever that returns for a missing file.
    Icons = CreateComponent<TSystemImageList>();
    Menu = CreateComponent<TAdvPopupMenu>();
    Menu->SetImages(Icons);
    for (const char16_t* Path : {u"C:\\windows\\notepad.exe", u"C:\\windows\\regedit.exe",
                                 u"C:\\windows\\system32\\winecfg.exe", u"C:\\missing.exe"}) {
      auto* Item = Menu->Items()->Add(std::make_unique<TMenuItem>(Menu));
      // The caption shows only the file name, and the hint shows the full path.
      Item->SetCaption(ExtractFileName(Path));
      Item->SetHint(Path);
      Item->SetImageIndex(Icons->GetImageIndex(Path));
    }
  }

  void DisableAll() {
    for (TButton* B : Buttons) B->SetEnabled(false);
  }

  LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override {
    if (Msg == WM_OPEN_MENU) {
      // The menu opens at a fixed offset from the form's corner rather than at the cursor, so it
      // appears in the same place on every run.
      Menu->Popup(Left() + 40, Top() + 120);
      return 0;
    }
    return TForm::HandleMessage(Msg, WParam, LParam);
  }

private:
  void PopupAtCursor() {
    POINT P;
    GetCursorPos(&P);
    Menu->Popup(P.x, P.y);
  }

  TPanel* Inner;
  TButton* Execute;
  std::vector<TButton*> Buttons;
  TSystemImageList* Icons;
  TAdvPopupMenu* Menu;
};

// Application->CreateForm fills this in.
TDemoForm* DemoForm = nullptr;

}  // namespace

int wmain(int Argc, wchar_t** Argv) {
  Application->Initialize();
  Application->SetMainFormOnTaskBar(true);
  TStyleManager::TrySetStyle(u"Windows10");
  Application->CreateForm(DemoForm);
  // Only an exact first argument of "disabled" or "menu" has any effect; other arguments are
  // ignored.
  if (Argc > 1 && std::wcscmp(Argv[1], L"disabled") == 0) DemoForm->DisableAll();
  if (Argc > 1 && std::wcscmp(Argv[1], L"menu") == 0)
    PostMessageW(DemoForm->Handle(), WM_OPEN_MENU, 0, 0);
  Application->Run();
  return 0;
}
