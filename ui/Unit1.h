#pragma once
// The extraction window and the bridge from the archive reader's progress
// reports to it: the window extracts its archive once, right after it is
// first shown, shows the file being written and a bar while it runs, then the
// number of files and what the user can do next (start an extracted program,
// open the target folder, close).
#include <windows.h>
#include <shellapi.h>

#include <cstdint>

#include "rtl/String.h"
#include "ui/SystemImageList.h"
#include "ui/toolkit/ComCtrls.h"
#include "ui/toolkit/Forms.h"
#include "ui/toolkit/Menus.h"
#include "ui/toolkit/StdCtrls.h"
#include "zip/ZipFile.h"

class TForm1 : public TForm {
public:
  explicit TForm1(TComponent* AOwner);

  TPanel* pnl1;
  TPanel* pnl2;
  TLabel* lblTitle;
  TLabel* lblTargetDir;
  TLabel* lblExtractingFile;
  TProgressBar* pbExtract;
  TButton* btnExecuteExtractedFile;
  TButton* btnOpenDir;
  TButton* btnOK;
  TButton* btnExtractCancel;
  TAdvPopupMenu* pmExtractedFiles;

  // Set by the caller after creation and before the window is shown; used
  // as they are, without checks.
  String FZipFile;
  String FTargetDir;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  // The whole run, started by the message FormShow posts.
  void WMStartExtraction(TMessage& Message);
  void btnExtractCancelClick(TObject* Sender);
  void btnOKClick(TObject* Sender);
  void btnOpenDirClick(TObject* Sender);
  void btnExecuteExtractedFileClick(TObject* Sender);
  void btnExecuteExtractedFileDropDownClick(TObject* Sender);
  void pnl2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void lblTitleMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void lblTargetDirMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void lblExtractingFileMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                  int Y);
  // With the left button, the system moves the window with the mouse until
  // the button is released; other buttons do nothing.
  void MoveTheForm(TMouseButton AMouseButton);
  // A menu item's click: starts the program its hint names, then closes.
  void ExtractedProgramClick(TObject* Sender);

  LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
  void PopupProgramsAtCursor();
};

// The message FormShow posts to start the run.
constexpr UINT WM_START_EXTRACTION = WM_USER;

// The colour of a failed run's message, readable on the panel.
constexpr TColor clExtractionFailed = RGBColor(196, 43, 28);

class TQEZip : public TObject {
public:
  TQEZip() = delete;
  // Connected to the reader's OnProgress; see the reader for when it fires.
  static void QEZipProgress(TZipFile* Sender, const String& FileName, const TZipHeader& Header,
                            std::int64_t Position);
};

// Extracts every entry of ZipFile into TargetDir with the window following
// the progress. True when the whole archive was extracted; on a failure what
// was written stays, and FailureMessage (when given) receives why it failed.
bool ExtractArchive(const String& ZipFile, const String& TargetDir,
                    String* FailureMessage = nullptr);

// The shell launch: the default verb of Path's type, no error dialogs, not
// waited for. Environment variables in Path are expanded only when asked:
// a path taken from an archive names a real file, and "%...%" in it must
// not turn it into another one.
SHELLEXECUTEINFOW ShellLaunchInfo(const String& Path, bool ExpandEnvironmentStrings);
bool ShellLaunch(const String& Path, bool ExpandEnvironmentStrings);

// Whether the output path names a program: its extension is ".exe", the
// letters A to Z compared without regard to case.
bool IsProgramFile(const String& FileName);

extern TForm1* Form1;
extern TSystemImageList* SysImageList;
// One run per process: these only grow, and the window reads them when the
// run is over.
extern std::int32_t ExtractedFileCount;
extern std::int32_t ExtractedProgramCount;
extern String LastExtractedFile;
