#include "ui/Unit1.h"

#include <algorithm>
#include <memory>

#include "ui/toolkit/Application.h"

TForm1* Form1 = nullptr;
TSystemImageList* SysImageList = nullptr;
std::int32_t ExtractedFileCount = 0;
std::int32_t ExtractedProgramCount = 0;
String LastExtractedFile;

namespace {

const String ExtractingFilePrefix = u"Extracting file: ";

// Children take their place from the layout once, at creation.
template <class T>
T* MakeControl(TForm1* Form, TWinControl* Parent, int Left, int Top, int Width, int Height) {
  T* Control = Form->CreateComponent<T>();
  Control->SetParent(Parent);
  Control->SetBounds(Left, Top, Width, Height);
  return Control;
}

TButton* MakeButton(TForm1* Form, TWinControl* Parent, int Left, int Top, int Width, int Height,
                    const char16_t* Caption, const char16_t* Hint, int TabOrder) {
  auto* Button = MakeControl<TButton>(Form, Parent, Left, Top, Width, Height);
  Button->SetCaption(Caption);
  Button->SetHint(Hint);
  Button->SetTabOrder(TabOrder);
  return Button;
}

}  // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner, L"TForm1") {
  // Pixels as laid out, whatever the screen's DPI.
  SetScaled(false);
  SetBorderStyle(bsNone);
  SetBorderIcons(0);
  SetClientWidth(623);
  SetClientHeight(239);
  SetCaption(u" Extracting files from archive...");
  SetPosition(poScreenCenter);
  SetFormStyle(fsStayOnTop);
  SetColor(clWindow);
  Font().SetName(u"Tahoma");
  Font().SetHeight(-13);
  Font().SetColor(clWindowText);
  Font().SetQuality(fqClearType);
  SetDoubleBuffered(true);
  SetCtl3D(false);
  SetShowHint(true);

  // The blue frame: a blue panel under the whole window, its colour kept
  // out of the style's reach, with the content panel 2 pixels inside it.
  pnl1 = MakeControl<TPanel>(this, this, 0, 0, 623, 239);
  pnl1->SetAlign(alClient);
  pnl1->SetBevelOuter(bvNone);
  pnl1->SetColor(clBlue);
  pnl1->SetStyleElements(0);

  pnl2 = MakeControl<TPanel>(this, pnl1, 2, 2, 619, 235);
  pnl2->SetAlign(alClient);
  pnl2->SetAlignWithMargins(true);
  pnl2->SetMargins({2, 2, 2, 2});
  pnl2->SetBevelOuter(bvNone);
  pnl2->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    pnl2MouseDown(Sender, Button, Shift, X, Y);
  };

  lblTitle = MakeControl<TLabel>(this, pnl2, 3, 20, 613, 18);
  // The laid-out height, not the font's: the same on every system's Tahoma.
  lblTitle->SetAutoSize(false);
  lblTitle->SetAlign(alTop);
  lblTitle->SetAlignWithMargins(true);
  lblTitle->SetMargins({3, 20, 3, 0});
  lblTitle->SetAlignment(taCenter);
  lblTitle->SetShowAccelChar(false);
  lblTitle->Font().SetName(u"Tahoma");
  lblTitle->Font().SetHeight(-15);
  lblTitle->Font().SetStyle(fsBold);
  lblTitle->Font().SetQuality(fqClearType);
  lblTitle->SetCaption(u"Extracting files from archive...");
  lblTitle->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y) { lblTitleMouseDown(Sender, Button, Shift, X, Y); };

  // Paths and file names are shown as they are: an "&" in them is no accelerator.
  lblTargetDir = MakeControl<TLabel>(this, pnl2, 34, 64, 0, 16);
  lblTargetDir->SetShowAccelChar(false);
  lblTargetDir->SetCaption(u"lblTargetDir");
  lblTargetDir->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift,
                                     int X, int Y) {
    lblTargetDirMouseDown(Sender, Button, Shift, X, Y);
  };

  lblExtractingFile = MakeControl<TLabel>(this, pnl2, 34, 102, 550, 17);
  lblExtractingFile->SetAutoSize(false);
  lblExtractingFile->SetBounds(34, 102, 550, 17);
  lblExtractingFile->SetEllipsisPosition(epWordEllipsis);
  lblExtractingFile->SetShowAccelChar(false);
  lblExtractingFile->SetCaption(u"lblExtractingFile");
  lblExtractingFile->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift,
                                          int X, int Y) {
    lblExtractingFileMouseDown(Sender, Button, Shift, X, Y);
  };

  pbExtract = MakeControl<TProgressBar>(this, pnl2, 34, 134, 550, 22);
  pbExtract->SetSmooth(true);
  pbExtract->SetRange(0, 100);
  pbExtract->SetPosition(0);

  btnExecuteExtractedFile =
      MakeButton(this, pnl2, 34, 181, 223, 25, u"Execute extracted program ...",
                 u"Open/Execute an extracted program file and close this dialog.", 2);
  btnExecuteExtractedFile->SetStyle(bsSplitButton);
  btnExecuteExtractedFile->SetEnabled(false);
  btnExecuteExtractedFile->OnClick = [this](TObject* Sender) {
    btnExecuteExtractedFileClick(Sender);
  };
  btnExecuteExtractedFile->OnDropDownClick = [this](TObject* Sender) {
    btnExecuteExtractedFileDropDownClick(Sender);
  };

  btnOpenDir = MakeButton(this, pnl2, 272, 181, 129, 25, u"Show directory...",
                          u"Shows the Extraction Target Directory in Windows Explorer.", 3);
  btnOpenDir->SetEnabled(false);
  btnOpenDir->OnClick = [this](TObject* Sender) { btnOpenDirClick(Sender); };

  btnOK = MakeButton(this, pnl2, 428, 181, 75, 25, u"&Close", u"Close this dialog.", 1);
  btnOK->SetDefault(true);
  btnOK->SetEnabled(false);
  btnOK->OnClick = [this](TObject* Sender) { btnOKClick(Sender); };

  // Not bound to Escape: a stray key must not end the program during a run.
  btnExtractCancel = MakeButton(this, pnl2, 509, 180, 75, 26, u"Cancel", u"", 0);
  btnExtractCancel->SetCancel(false);
  btnExtractCancel->OnClick = [this](TObject* Sender) { btnExtractCancelClick(Sender); };

  pmExtractedFiles = CreateComponent<TAdvPopupMenu>();

  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnShow = [this](TObject* Sender) { FormShow(Sender); };
}

void TForm1::FormCreate(TObject*) {
  SysImageList = CreateComponent<TSystemImageList>();
  pmExtractedFiles->SetImages(SysImageList);
}

void TForm1::FormShow(TObject*) {
  PostMessageW(Handle(), WM_START_EXTRACTION, 0, 0);
  // Only the first showing starts a run.
  OnShow = nullptr;
}

LRESULT TForm1::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_START_EXTRACTION) {
    TMessage Message{Msg, WParam, LParam, 0};
    WMStartExtraction(Message);
    return Message.Result;
  }
  return TForm::HandleMessage(Msg, WParam, LParam);
}

void TForm1::WMStartExtraction(TMessage&) {
  lblTargetDir->SetCaption(u"Extraction Target Directory: " + FTargetDir);
  String Failure;
  const bool Extracted = ExtractArchive(FZipFile, FTargetDir, &Failure);
  // At its first report a program was still empty or open for writing, and
  // the shell could only give a generic image; now the files are whole.
  TMenuItem* Programs = pmExtractedFiles->Items();
  for (int I = 0; I < Programs->Count(); ++I)
    Programs->Items(I)->SetImageIndex(SysImageList->GetImageIndex(Programs->Items(I)->Hint()));

  lblTitle->SetCaption(u"All " + IntToStr(ExtractedFileCount) +
                       u" Files have been extracted from the archive.");
  btnExtractCancel->SetEnabled(false);
  btnOK->SetEnabled(true);
  pbExtract->SetPosition(0);
  if (Extracted) {
    lblExtractingFile->SetCaption(ExtractingFilePrefix);
  } else {
    // A failed update must never read as a good one: the count above only
    // says how far it got. The hint holds the whole message when the label
    // has to cut it.
    const String Text = u"Extraction failed: " + Failure;
    lblExtractingFile->Font().SetColor(clExtractionFailed);
    lblExtractingFile->SetCaption(Text);
    lblExtractingFile->SetHint(Text);
  }
  btnExecuteExtractedFile->SetEnabled(ExtractedProgramCount > 0);
  btnOpenDir->SetEnabled(ExtractedFileCount > 0);
}

void TForm1::btnExtractCancelClick(TObject*) { Close(); }

void TForm1::btnOKClick(TObject*) { Close(); }

void TForm1::btnOpenDirClick(TObject*) {
  // The folder comes from the caller, who may write it with variables.
  ShellLaunch(FTargetDir, true);
}

void TForm1::btnExecuteExtractedFileClick(TObject*) { PopupProgramsAtCursor(); }

void TForm1::btnExecuteExtractedFileDropDownClick(TObject*) { PopupProgramsAtCursor(); }

void TForm1::PopupProgramsAtCursor() {
  POINT Cursor{0, 0};
  GetCursorPos(&Cursor);
  pmExtractedFiles->Popup(Cursor.x, Cursor.y);
}

void TForm1::pnl2MouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  MoveTheForm(Button);
}

void TForm1::lblTitleMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  MoveTheForm(Button);
}

void TForm1::lblTargetDirMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  MoveTheForm(Button);
}

void TForm1::lblExtractingFileMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  MoveTheForm(Button);
}

void TForm1::MoveTheForm(TMouseButton AMouseButton) {
  if (AMouseButton != mbLeft) return;
  ReleaseCapture();
  // SC_MOVE combined with the caption hit-test code: the system drags the
  // window as if by its (absent) title bar.
  Perform(WM_SYSCOMMAND, 0xF012, 0);
}

void TForm1::ExtractedProgramClick(TObject* Sender) {
  if (auto* Item = dynamic_cast<TMenuItem*>(Sender))
    ShellLaunch(Item->Hint(), false);
  Close();
}

// --- Progress ---------------------------------------------------------------

bool IsProgramFile(const String& FileName) {
  const size_t Dot = FileName.rfind(u'.');
  const size_t Separator = FileName.find_last_of(u"\\:");
  if (Dot == String::npos || (Separator != String::npos && Dot < Separator)) return false;
  const String Extension = FileName.substr(Dot);
  static const String Program = u".exe";
  if (Extension.size() != Program.size()) return false;
  for (size_t I = 0; I < Extension.size(); ++I) {
    char16_t C = Extension[I];
    if (C >= u'A' && C <= u'Z') C = static_cast<char16_t>(C - u'A' + u'a');
    if (C != Program[I]) return false;
  }
  return true;
}

void TQEZip::QEZipProgress(TZipFile*, const String& FileName, const TZipHeader& Header,
                           std::int64_t Position) {
  if (FileName != LastExtractedFile) {
    ++ExtractedFileCount;
    Form1->lblExtractingFile->SetCaption(ExtractingFilePrefix + ExtractFileName(FileName));
    LastExtractedFile = FileName;
    Form1->pbExtract->SetPosition(0);
    if (IsProgramFile(FileName)) {
      ++ExtractedProgramCount;
      auto Item = std::make_unique<TMenuItem>(Form1->pmExtractedFiles);
      Item->SetCaption(ExtractFileName(FileName));
      Item->SetHint(FileName);
      // Asked now: for a deflated entry the shell sees the file still empty.
      Item->SetImageIndex(SysImageList->GetImageIndex(FileName));
      Item->OnClick = [](TObject* Sender) { Form1->ExtractedProgramClick(Sender); };
      Form1->pmExtractedFiles->Items()->Add(std::move(Item));
    }
  } else if (Header.UncompressedSize != 0) {
    // A local header with size 0 (sizes in a data descriptor) gives no
    // percentage: the bar stays where it is. A header smaller than the data
    // must not wrap the bar round.
    const std::int64_t Percent = Position * 100 / static_cast<std::int64_t>(Header.UncompressedSize);
    Form1->pbExtract->SetPosition(static_cast<int>(std::clamp<std::int64_t>(Percent, 0, 100)));
  }
  Application->ProcessMessages();
}

bool ExtractArchive(const String& ZipFile, const String& TargetDir, String* FailureMessage) {
  auto Zip = std::make_unique<TZipFile>();
  String Failure;
  try {
    Zip->Open(ZipFile, zmRead);
    try {
      Zip->SetOnProgress(&TQEZip::QEZipProgress);
      Zip->ExtractAll(TargetDir);
    } catch (...) {
      Zip->Close();
      throw;
    }
    Zip->Close();
    return true;
  } catch (const Exception& E) {
    Failure = E.Message();
  } catch (const std::exception& E) {
    Failure = StrFromUtf8(E.what());
  } catch (...) {
    Failure = u"Unknown failure";
  }
  if (FailureMessage) *FailureMessage = Failure;
  return false;
}

// --- Shell launch ----------------------------------------------------------

SHELLEXECUTEINFOW ShellLaunchInfo(const String& Path, bool ExpandEnvironmentStrings) {
  SHELLEXECUTEINFOW Info{};
  Info.cbSize = sizeof Info;
  Info.fMask = SEE_MASK_FLAG_NO_UI | (ExpandEnvironmentStrings ? SEE_MASK_DOENVSUBST : 0);
  Info.hwnd = nullptr;
  Info.lpVerb = nullptr;
  Info.lpFile = reinterpret_cast<const wchar_t*>(Path.c_str());
  Info.lpParameters = nullptr;
  Info.lpDirectory = nullptr;
  Info.nShow = SW_SHOWNORMAL;
  return Info;
}

bool ShellLaunch(const String& Path, bool ExpandEnvironmentStrings) {
  SHELLEXECUTEINFOW Info = ShellLaunchInfo(Path, ExpandEnvironmentStrings);
  return ShellExecuteExW(&Info) != FALSE;
}
