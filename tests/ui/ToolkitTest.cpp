// The widget layer as the extraction window relies on it: what another
// process reads and presses, the keys, the style, the menu, the label's cut.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "ui/toolkit/Application.h"
#include "ui/toolkit/ComCtrls.h"
#include "ui/toolkit/ImgList.h"
#include "ui/toolkit/Menus.h"
#include "ui/toolkit/StdCtrls.h"
#include "ui/toolkit/Themes.h"

namespace {

// Reads through GetWindowTextW, which for a window of this process sends WM_GETTEXT, so the result
// is whatever the control answers to that message; text beyond 511 characters is dropped by the
// 512-character buffer.
String WindowText(HWND Window) {
  wchar_t Buffer[512] = {};
  GetWindowTextW(Window, Buffer, 512);
  return reinterpret_cast<const char16_t*>(Buffer);
}

// Measures Text in pixels as the font draws it on a screen DC; the previous object is selected
// back before the DC is released so the font is not left selected in it, and the result is the
// yardstick the label tests compare against.
int TextWidth(const TFont& Font, const String& Text) {
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font.Handle());
  SIZE Size{};
  GetTextExtentPoint32W(DC, reinterpret_cast<const wchar_t*>(Text.c_str()),
                        static_cast<int>(Text.size()), &Size);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  return Size.cx;
}

// A borderless form with one panel filling it, like the extraction window.
struct TTestWindow {
  // The client size of 623 by 239 and the font height of -13 (in GDI's convention, a character
  // height of 13 pixels without internal leading) match the extraction window; with no border the
  // window rectangle equals the client size.
  TTestWindow() : Form(std::make_unique<TForm>(nullptr)) {
    Form->SetBorderStyle(bsNone);
    Form->SetClientWidth(623);
    Form->SetClientHeight(239);
    Form->Font().SetHeight(-13);
    // The form creates and owns the panel, so the raw pointer is only a view that lives as long as
    // Form.
    Panel = Form->CreateComponent<TPanel>();
    Panel->SetParent(Form.get());
    Panel->SetAlign(alClient);
  }
  template <class T>
  T* Add(int Left, int Top, int Width, int Height) {
    // Controls are owned by the form but parented on the panel, so the bounds passed in are
    // relative to the panel's client area.
    T* Control = Form->CreateComponent<T>();
    Control->SetParent(Panel);
    Control->SetBounds(Left, Top, Width, Height);
    return Control;
  }
  std::unique_ptr<TForm> Form;
  TPanel* Panel;
};

std::string StyleResourceText() {
  // Looks up the resource of type VCLSTYLE named WINDOWS in the running executable; an empty
  // string means it is absent, which TextFormat reports as a failure.
  HRSRC Info = FindResourceW(nullptr, L"WINDOWS", L"VCLSTYLE");
  if (!Info) return {};
  const char* Bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, Info)));
  // Resource data carries no terminator, so the length comes from SizeofResource.
  return std::string(Bytes, SizeofResource(nullptr, Info));
}

// Only the first occurrence is replaced, and text without From comes back unchanged, which the
// check in TextFormat guards against.
std::string Replaced(std::string Text, std::string_view From, std::string_view To) {
  size_t At = Text.find(From);
  if (At != std::string::npos) Text.replace(At, From.size(), To);
  return Text;
}

}  // namespace

TEST(Style, WindowsTenComesFromTheResource) {
  ASSERT_TRUE(TStyleManager::TrySetStyle(u"Windows10", false));
  const TCustomStyle& Style = TStyleManager::ActiveStyle();
  EXPECT_EQ(Style.Name(), u"Windows10");
  EXPECT_EQ(Style.Version(), u"1.0");
  // System colours read through the style; explicit colours stay as set.
  EXPECT_EQ(ColorToRGB(clWindow), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(ColorToRGB(clWindowText), RGB(0, 0, 0));
  // clBtnFace has no fixed value here: it resolves through the active style's system colour table.
  EXPECT_EQ(ColorToRGB(clBtnFace), Style.SystemColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(clBlue), RGB(0, 0, 0xFF));

  // The name is matched without regard to case, and a name with no style leaves the active style
  // as it was, which the next two lines check.
  EXPECT_TRUE(TStyleManager::TrySetStyle(u"windows10", false));
  EXPECT_FALSE(TStyleManager::TrySetStyle(u"Windows11", false));
  EXPECT_EQ(TStyleManager::ActiveStyle().Name(), u"Windows10");
}

TEST(Style, TextFormat) {
  const std::string Text = StyleResourceText();
  ASSERT_FALSE(Text.empty()) << "the executable carries no VCLSTYLE resource WINDOWS";
  auto Style = TCustomStyle::Parse(Text);
  EXPECT_EQ(Style->Color(scButtonFace), RGB(0xE1, 0xE1, 0xE1));
  EXPECT_EQ(Style->Metric(smButtonDropDownWidth), 18);
  EXPECT_EQ(Style->SystemColor(COLOR_WINDOW), RGB(0xFF, 0xFF, 0xFF));
  // A checkout with Windows line ends reads the same.
  std::string Crlf;
  // Each LF becomes CRLF, so the parser must drop the carriage return at the end of every line to
  // read the same name.
  for (char C : Text) Crlf += C == '\n' ? std::string("\r\n") : std::string(1, C);
  EXPECT_EQ(TCustomStyle::Parse(Crlf)->Name(), u"Windows10");

  struct TCase {
    const char* What;
    std::string Text;
  };
  // Each case is the real text with one edit, such as a dropped key, a five-digit colour or a G
  // among the hex digits, and each must make Parse throw EStyleError.
  const TCase Broken[] = {
      {"missing colour", Replaced(Text, "ButtonFace=#E1E1E1\n", "")},
      {"missing system colour", Replaced(Text, "GrayText=#6D6D6D\n", "")},
      {"missing metric", Replaced(Text, "MenuItemHeight=22\n", "")},
      {"empty name", Replaced(Text, "Name=Windows10", "Name=")},
      {"short colour", Replaced(Text, "ButtonFace=#E1E1E1", "ButtonFace=#E1E1E")},
      {"bad hex digit", Replaced(Text, "ButtonFace=#E1E1E1", "ButtonFace=#E1E1G1")},
      {"colour without #", Replaced(Text, "ButtonFace=#E1E1E1", "ButtonFace=E1E1E1")},
      {"unknown key", Replaced(Text, "[Colors]\n", "[Colors]\nButtonGlow=#000000\n")},
      {"key in the wrong section", Replaced(Text, "[Colors]\n", "[Colors]\nWindow=#FFFFFF\n")},
      {"unknown section", Replaced(Text, "[Metrics]", "[Metric]")},
      {"unclosed section", Replaced(Text, "[Metrics]", "[Metrics")},
      {"metric not a number", Replaced(Text, "MenuItemHeight=22", "MenuItemHeight=2x")},
      {"line without =", Replaced(Text, "MenuItemHeight=22", "MenuItemHeight 22")},
  };
  for (const TCase& Case : Broken) {
    // If From were not in the text, Replaced would return the valid text and the throw expectation
    // would test nothing.
    ASSERT_NE(Case.Text, Text) << Case.What << ": the case changes nothing";
    EXPECT_THROW(TCustomStyle::Parse(Case.Text), EStyleError) << Case.What;
  }
}

TEST(Form, BorderlessTopmostCentredWithAlignedChildren) {
  TTestWindow W;
  W.Form->SetFormStyle(fsStayOnTop);
  W.Form->SetPosition(poScreenCenter);
  W.Form->SetCaption(u" Extracting files from archive...");
  W.Panel->SetBevelOuter(bvNone);
  auto* Inner = W.Form->CreateComponent<TPanel>();
  Inner->SetParent(W.Panel);
  Inner->SetAlign(alClient);
  Inner->SetAlignWithMargins(true);
  Inner->SetMargins({2, 2, 2, 2});
  auto* Title = W.Form->CreateComponent<TLabel>();
  Title->SetParent(Inner);
  Title->SetAlign(alTop);
  Title->SetAlignWithMargins(true);
  Title->SetMargins({3, 20, 3, 0});
  int Shown = 0;
  // The handler clears itself during its own call, so Shown stays at 1 however often the form is
  // shown afterwards.
  W.Form->OnShow = [&](TObject*) {
    ++Shown;
    W.Form->OnShow = nullptr;
  };
  W.Form->Show();
  W.Form->Hide();
  W.Form->Show();
  EXPECT_EQ(Shown, 1);

  HWND Window = W.Form->Handle();
  RECT Rect;
  GetWindowRect(Window, &Rect);
  EXPECT_EQ(Rect.right - Rect.left, 623);
  EXPECT_EQ(Rect.bottom - Rect.top, 239);
  // poScreenCenter puts the window at half the free space with integer division, for example (1920
  // - 623) / 2 = 648 on a 1920-pixel-wide screen.
  EXPECT_EQ(Rect.left, (GetSystemMetrics(SM_CXSCREEN) - 623) / 2);
  EXPECT_EQ(Rect.top, (GetSystemMetrics(SM_CYSCREEN) - 239) / 2);
  LONG_PTR Style = GetWindowLongPtrW(Window, GWL_STYLE), ExStyle = GetWindowLongPtrW(Window, GWL_EXSTYLE);
  EXPECT_TRUE(Style & WS_POPUP);
  EXPECT_FALSE(Style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
  EXPECT_TRUE(ExStyle & WS_EX_TOPMOST);
  EXPECT_EQ(WindowText(Window), u" Extracting files from archive...");

  // The inner panel keeps 2 pixels on each side of the outer panel, and the outer panel has no
  // bevel, so 623 - 4 = 619 wide and 239 - 4 = 235 high.
  EXPECT_EQ(Inner->Left(), 2);
  EXPECT_EQ(Inner->Top(), 2);
  EXPECT_EQ(Inner->Width(), 619);
  EXPECT_EQ(Inner->Height(), 235);
  // The title's margins are 3, 20 and 3 within the inner panel, so its width is 619 - 3 - 3 = 613.
  EXPECT_EQ(Title->Left(), 3);
  EXPECT_EQ(Title->Top(), 20);
  EXPECT_EQ(Title->Width(), 613);
  RECT Child;
  GetWindowRect(Inner->Handle(), &Child);
  // The native window must sit where the toolkit reports it, 2 pixels in from the form's own left
  // edge.
  EXPECT_EQ(Child.left - Rect.left, 2);
  EXPECT_EQ(Child.right - Child.left, 619);
}

TEST(Label, AutoSizeFollowsTheText) {
  TTestWindow W;
  // Width and height of 0 are overridden because the label sizes itself to its text.
  auto* Label = W.Add<TLabel>(34, 64, 0, 0);
  Label->SetCaption(u"Extraction Target Directory: C:\\Apps\\Tool");
  TEXTMETRICW Metrics{};
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Label->Font().Handle());
  GetTextMetricsW(DC, &Metrics);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  EXPECT_EQ(Label->Width(), TextWidth(Label->Font(), Label->Caption()));
  // The height is the font's full tmHeight, including internal leading, for a one-line caption.
  EXPECT_EQ(Label->Height(), Metrics.tmHeight);
  EXPECT_EQ(Label->Left(), 34);
  int Short = Label->Width();
  Label->SetCaption(Label->Caption() + u"\\and\\a\\much\\longer\\folder");
  EXPECT_GT(Label->Width(), Short);
  EXPECT_EQ(Label->DisplayText(), Label->Caption()) << "an auto-sized label is never cut";
}

TEST(Label, WordEllipsisCutsAtAWordBoundary) {
  TTestWindow W;
  // With AutoSize off the label keeps its 200-pixel width, and the caption is cut to fit it when
  // drawn.
  auto* Label = W.Add<TLabel>(34, 102, 0, 17);
  Label->SetAutoSize(false);
  Label->SetWidth(200);
  Label->SetEllipsisPosition(epWordEllipsis);
  const String Dots = u"...";
  struct TCase {
    const char16_t* Caption;
    bool AtSpace;  // whether a space follows the kept part in the caption
  };
  const TCase Cases[] = {
      {u"Extracting file: one two three four five six seven eight nine ten", true},
      {u"Extracting file: averyveryveryveryverylongnamewithoutanyspaces.exe", true},
      {u"Oneverylongwordwithoutanyspacethatcannotfitinthelabelatall.exe", false},
  };
  for (const TCase& Case : Cases) {
    Label->SetCaption(Case.Caption);
    String Shown = Label->DisplayText();
    // At least one character must be kept before the three dots.
    ASSERT_GT(Shown.size(), Dots.size()) << StrToUtf8(Case.Caption);
    EXPECT_EQ(Shown.substr(Shown.size() - 3), Dots) << StrToUtf8(Shown);
    String Kept = Shown.substr(0, Shown.size() - 3);
    // What is kept must be a prefix of the caption, so the cut drops only the end.
    EXPECT_EQ(String(Case.Caption).substr(0, Kept.size()), Kept) << StrToUtf8(Shown);
    EXPECT_LE(TextWidth(Label->Font(), Shown), 200) << StrToUtf8(Shown);
    // The third caption has no space at all, so its cut falls inside the word and only the prefix,
    // fit and dots checks apply to it.
    if (Case.AtSpace) {
      EXPECT_EQ(Case.Caption[Kept.size()], u' ') << StrToUtf8(Shown);
      // The longest run of words that fits: one more word would not.
      String Caption = Case.Caption;
      // Extends the kept part to the next space after it; with no later space, find returns npos
      // and substr takes the whole rest of the caption, so OneMore is then the full caption plus
      // the dots.
      String OneMore = Caption.substr(0, Caption.find(u' ', Kept.size() + 1)) + Dots;
      EXPECT_GT(TextWidth(Label->Font(), OneMore), 200) << StrToUtf8(OneMore);
    }
    // Another process reads the whole text, not the cut one.
    EXPECT_EQ(WindowText(Label->Handle()), Case.Caption);
  }
  const String Fits = u"Extracting file: a.exe";
  Label->SetCaption(Fits);
  // A caption that fits shows in full, with no dots.
  EXPECT_EQ(Label->DisplayText(), Fits);
  Label->SetCaption(Cases[0].Caption);
  // epNone turns the cut off, so the full caption is displayed even though it is wider than 200.
  Label->SetEllipsisPosition(epNone);
  EXPECT_EQ(Label->DisplayText(), Cases[0].Caption);
}

TEST(Button, PressedFromOutsideOnlyWhenEnabled) {
  TTestWindow W;
  auto* Button = W.Add<TButton>(428, 181, 75, 25);
  Button->SetCaption(u"&Close");
  int Clicks = 0;
  Button->OnClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Button);
    ++Clicks;
  };
  EXPECT_EQ(WindowText(Button->Handle()), u"&Close");
  // BM_CLICK reaches OnClick as a click would, with the button as Sender.
  SendMessageW(Button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(Clicks, 1);

  Button->SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(Button->Handle()));
  // A disabled button ignores both BM_CLICK and Press(), so the count stays at 1.
  SendMessageW(Button->Handle(), BM_CLICK, 0, 0);
  Button->Press();
  EXPECT_EQ(Clicks, 1);
  Button->SetEnabled(true);
  EXPECT_TRUE(IsWindowEnabled(Button->Handle()));
}

TEST(Button, SplitButtonHasASeparateDropDownPart) {
  TTestWindow W;
  auto* Button = W.Add<TButton>(34, 181, 223, 25);
  Button->SetStyle(bsSplitButton);
  int Clicks = 0, DropDowns = 0;
  Button->OnClick = [&](TObject*) { ++Clicks; };
  Button->OnDropDownClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Button);
    ++DropDowns;
  };
  auto ClickAt = [&](int X) {
    // y 12 lies inside the 25-pixel height; the press and release are sent at the same x so both
    // fall in the same part of the button.
    SendMessageW(Button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X, 12));
    SendMessageW(Button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(X, 12));
  };
  // x is 223 - 5 = 218, near the right edge, which lands in the drop-down part; it fires
  // OnDropDownClick and not OnClick.
  ClickAt(Button->Width() - 5);
  EXPECT_EQ(DropDowns, 1);
  EXPECT_EQ(Clicks, 0);
  ClickAt(20);
  EXPECT_EQ(Clicks, 1);
  // BM_CLICK counts as a click on the main part, never the drop-down.
  SendMessageW(Button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(Clicks, 2);
  EXPECT_EQ(DropDowns, 1);
}

TEST(Button, Accelerator) {
  // The key is the character after a single & in upper case, so q gives Q; && stands for a literal
  // ampersand, and a trailing & or a caption with no & gives 0.
  const std::pair<const char16_t*, wchar_t> Cases[] = {
      {u"&Close", L'C'}, {u"Save && &quit", L'Q'}, {u"Cancel", 0},
      {u"a&&b", 0},      {u"Show directory...", 0}, {u"trailing&", 0},
  };
  TButton Button(nullptr);
  for (auto [Caption, Key] : Cases) {
    Button.SetCaption(Caption);
    EXPECT_EQ(Button.Accelerator(), Key) << StrToUtf8(Caption);
  }
}

TEST(Form, DialogKeysAndTabOrder) {
  TTestWindow W;
  // Created in one order, tabbed in another, as in the extraction window.
  auto* Execute = W.Add<TButton>(34, 181, 223, 25);
  auto* Open = W.Add<TButton>(272, 181, 129, 25);
  auto* Ok = W.Add<TButton>(428, 181, 75, 25);
  auto* Cancel = W.Add<TButton>(509, 180, 75, 26);
  // Tab order is Cancel 0, Ok 1, Execute 2, Open 3, the opposite of creation order for the last
  // two.
  Execute->SetTabOrder(2);
  Open->SetTabOrder(3);
  Ok->SetTabOrder(1);
  Cancel->SetTabOrder(0);
  Ok->SetCaption(u"&Close");
  Ok->SetDefault(true);
  Cancel->SetCancel(true);
  std::vector<TButton*> Pressed;
  for (TButton* B : {Execute, Open, Ok, Cancel})
    B->OnClick = [&Pressed](TObject* Sender) { Pressed.push_back(static_cast<TButton*>(Sender)); };

  W.Form->Show();
  EXPECT_TRUE(Cancel->Focused()) << "the first in tab order takes the focus";
  std::vector<TButton*> Order;
  for (int I = 0; I < 4; ++I) {
    // Going forward from Cancel visits Ok, Execute and Open, then wraps back to Cancel.
    W.Form->SelectNext(true);
    Order.push_back(static_cast<TButton*>(TControl::FromHandle(GetFocus())));
  }
  EXPECT_EQ(Order, (std::vector<TButton*>{Ok, Execute, Open, Cancel}));
  // Going backward from Cancel wraps to Open, the last in tab order.
  W.Form->SelectNext(false);
  EXPECT_TRUE(Open->Focused());

  auto Key = [&](UINT Msg, WPARAM Code) {
    // A message addressed to the form, handed to its dialog-key handling; the return value says
    // whether a button took it.
    MSG Message{W.Form->Handle(), Msg, Code, 0, 0, {0, 0}};
    return W.Form->HandleDialogKey(Message);
  };
  // Enter presses the focused button; with none focused, the default one.
  EXPECT_TRUE(Key(WM_KEYDOWN, VK_RETURN));
  Open->SetEnabled(false);  // hands the focus on
  EXPECT_FALSE(Open->Focused());
  // Focus moves to the form itself, so no button is focused and Enter falls to the default button
  // Ok.
  SetFocus(W.Form->Handle());
  EXPECT_TRUE(Key(WM_KEYDOWN, VK_RETURN));
  EXPECT_TRUE(Key(WM_KEYDOWN, VK_ESCAPE));
  // WM_SYSCHAR with a lowercase c is Alt+C, which matches Ok's &Close accelerator in upper case;
  // Escape before it pressed the cancel button.
  EXPECT_TRUE(Key(WM_SYSCHAR, L'c'));
  EXPECT_EQ(Pressed, (std::vector<TButton*>{Open, Ok, Cancel, Ok}));

  Ok->SetEnabled(false);
  Cancel->SetEnabled(false);
  SetFocus(W.Form->Handle());
  // With Ok and Cancel disabled (Open is too), nothing can take Enter, Escape or Alt+C, so each
  // reports unhandled.
  EXPECT_FALSE(Key(WM_KEYDOWN, VK_RETURN));
  EXPECT_FALSE(Key(WM_KEYDOWN, VK_ESCAPE));
  EXPECT_FALSE(Key(WM_SYSCHAR, L'c'));
  EXPECT_EQ(Pressed.size(), 4u);
}

TEST(ProgressBar, PositionAsAnotherProcessReadsIt) {
  TTestWindow W;
  auto* Bar = W.Add<TProgressBar>(34, 134, 550, 22);
  Bar->SetSmooth(true);
  EXPECT_TRUE(GetWindowLongPtrW(Bar->Handle(), GWL_STYLE) & PBS_SMOOTH);
  // Pairs of set and expected read positions: values above 100 or below 0 read back clamped to the
  // range, for example 150 reads 100 and -5 reads 0.
  const std::pair<int, int> Cases[] = {{40, 40}, {100, 100}, {0, 0}, {150, 100}, {-5, 0}};
  for (auto [Set, Read] : Cases) {
    Bar->SetPosition(Set);
    // PBM_GETPOS is what another process sees, and it must agree with the toolkit's own
    // Position().
    EXPECT_EQ(SendMessageW(Bar->Handle(), PBM_GETPOS, 0, 0), Read) << Set;
    EXPECT_EQ(Bar->Position(), Read) << Set;
  }
}

TEST(PopupMenu, ItemsAndTheChosenItemsClick) {
  TTestWindow W;
  auto* Images = W.Form->CreateComponent<TImageList>();
  auto* Menu = W.Form->CreateComponent<TAdvPopupMenu>();
  Menu->SetImages(Images);
  EXPECT_EQ(Menu->Images(), Images);
  std::vector<TObject*> Clicked;
  const char16_t* Names[] = {u"setup.exe", u"tool.exe", u"a&b.exe"};
  for (int I = 0; I < 3; ++I) {
    // Add takes ownership of the item and returns a raw pointer to it; the item is created with
    // the menu as owner.
    auto* Item = Menu->Items()->Add(std::make_unique<TMenuItem>(Menu));
    Item->SetCaption(Names[I]);
    Item->SetHint(String(u"C:\\Apps\\") + Names[I]);
    Item->SetImageIndex(I + 4);
    Item->OnClick = [&Clicked](TObject* Sender) { Clicked.push_back(Sender); };
  }
  ASSERT_EQ(Menu->Items()->Count(), 3);
  for (int I = 0; I < 3; ++I) {
    TMenuItem* Item = Menu->Items()->Items(I);
    EXPECT_EQ(Item->Caption(), Names[I]);
    EXPECT_EQ(Item->Hint(), String(u"C:\\Apps\\") + Names[I]);
    EXPECT_EQ(Item->ImageIndex(), I + 4);
    EXPECT_EQ(Item->Owner(), Menu);
  }

  W.Form->Show();
  // Keys waiting in the queue reach the menu as soon as it is open.
  auto PopupWithKeys = [&](std::vector<WPARAM> Keys) {
    // Keys posted while the menu opens wait in the queue until the menu's loop reads them, so they
    // act on the open menu; Down, Down, Return highlights the first item, then the second, then
    // chooses it.
    Menu->OnPopup = [&](TObject*) {
      for (WPARAM Key : Keys) {
        PostMessageW(W.Form->Handle(), WM_KEYDOWN, Key, 0);
        PostMessageW(W.Form->Handle(), WM_KEYUP, Key, 0);
      }
    };
    Menu->Popup(W.Form->Left() + 40, W.Form->Top() + 40);
  };
  PopupWithKeys({VK_DOWN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(Clicked, (std::vector<TObject*>{Menu->Items()->Items(1)}));
  // Escape closes the menu without choosing, so no click is added.
  PopupWithKeys({VK_DOWN, VK_ESCAPE});
  EXPECT_EQ(Clicked.size(), 1u) << "a closed menu clicks nothing";
}

TEST(Application, FailureInAHandlerGoesToTheErrorHandlerAndTheLoopGoesOn) {
  TTestWindow W;
  auto* Button = W.Add<TButton>(10, 10, 75, 25);
  bool Fail = true;
  int Clicks = 0;
  Button->OnClick = [&](TObject*) {
    ++Clicks;
    // The exception leaves the handler during BM_CLICK processing and must reach OnException with
    // the button as Sender and its message.
    if (Fail) throw EInOutError(u"Disk full");
  };
  std::vector<std::pair<TObject*, String>> Reported;
  Application->OnException = [&](TObject* Sender, const String& Message) {
    Reported.emplace_back(Sender, Message);
  };
  SendMessageW(Button->Handle(), BM_CLICK, 0, 0);
  Fail = false;
  SendMessageW(Button->Handle(), BM_CLICK, 0, 0);
  // The application is global, so the handler that captures this test's locals is removed before
  // the test ends.
  Application->OnException = nullptr;
  EXPECT_EQ(Clicks, 2);
  ASSERT_EQ(Reported.size(), 1u);
  EXPECT_EQ(Reported[0].first, Button);
  EXPECT_EQ(Reported[0].second, u"Disk full");
}

namespace {
class TCreatedForm : public TForm {
public:
  explicit TCreatedForm(TComponent* AOwner) : TForm(AOwner, L"TCreatedForm") {
    // Records whether the static Created already points at this form when OnCreate runs, which
    // holds only if CreateForm assigns the caller's reference before OnCreate.
    OnCreate = [this](TObject*) { ReferenceSetBeforeCreate = Created == this; };
  }
  static inline TCreatedForm* Created = nullptr;
  bool ReferenceSetBeforeCreate = false;
};
}  // namespace

TEST(Application, ClosingTheMainFormTerminatesClosingAnotherHides) {
  // The first form created through CreateForm becomes the main form, with the application as its
  // owner.
  Application->CreateForm(TCreatedForm::Created);
  TCreatedForm* Main = TCreatedForm::Created;
  ASSERT_NE(Main, nullptr);
  EXPECT_TRUE(Main->ReferenceSetBeforeCreate);
  EXPECT_EQ(Main->Owner(), Application);
  ASSERT_EQ(Application->MainForm(), Main);

  TCreatedForm* Other = nullptr;
  Application->CreateForm(Other);
  EXPECT_EQ(Application->MainForm(), Main);
  Other->Show();
  // Closing a form other than the main form hides it once its messages are processed, and the
  // application keeps running.
  Other->Close();
  Application->ProcessMessages();
  EXPECT_FALSE(IsWindowVisible(Other->Handle()));
  EXPECT_FALSE(Application->Terminated());

  Main->Show();
  // WM_CLOSE to the main form, once processed, ends the application by setting Terminated.
  PostMessageW(Main->Handle(), WM_CLOSE, 0, 0);
  Application->ProcessMessages();
  EXPECT_TRUE(Application->Terminated());
}
