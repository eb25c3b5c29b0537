// The window's parts inside this process: the progress handler's counting,
// labels, bar and menu items, ExtractArchive's result, the finished state,
// the run started once, the layout's settings and the shell launch's fields.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/rtl/TempDir.h"
#include "tests/zip/TestArchive.h"
#include "ui/Unit1.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/Themes.h"

namespace {

// Turns the build's marker path into a Windows path: a value whose second character is ':' is kept
// as it is, and any other value gets "Z:" in front; then every '/' becomes '\'. For example,
// "/build/marker.exe" becomes "Z:\build\marker.exe".
String MarkerPath()
{
  std::string Host = QE_MARKER_EXE;
  String Path = (Host.size() > 1 && Host[1] == ':') ? StrFromUtf8(Host) : u"Z:" + StrFromUtf8(Host);
  for (char16_t& C : Path)
    if (C == u'/')
      C = u'\\';
  return Path;
}

const TBytes& MarkerBytes()
{
  // A function-local static, so the file is read on the first call only, and every later test in
  // the process shares the same bytes.
  static const TBytes Bytes = ReadFileBytes(MarkerPath());
  return Bytes;
}

// Only UncompressedSize is set, so QEZipProgress sees the size under test and default values in
// every other header field.
TZipHeader HeaderOfSize(std::uint32_t Size)
{
  TZipHeader Header;
  Header.UncompressedSize = Size;
  return Header;
}

class Unit1Test : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    // Form1 is a global that outlives the suite, so the guard keeps a second Initialize and
    // CreateForm from running if the suite setup is entered again.
    if (Form1)
      return;
    Application->Initialize();
    TStyleManager::TrySetStyle(u"Windows10", false);
    Application->CreateForm(Form1);
  }

  // One run per process in the program; here every test is a run of its own.
  void SetUp() override
  {
    // QEZipProgress and ExtractArchive add to these globals and never reset them, so each test
    // starts from zero; FailuresGive... also calls SetUp between its cases for this reason.
    ExtractedFileCount = 0;
    ExtractedProgramCount = 0;
    LastExtractedFile.clear();
    // Menu items accumulate across runs; without the clear, the item counts checked by each test
    // would include earlier tests' programs.
    Form1->pmExtractedFiles->Items()->Clear();
    Form1->pbExtract->SetPosition(0);
    // A failed run turns this label to clExtractionFailed, so the colour is put back for the tests
    // that expect clWindowText.
    Form1->lblExtractingFile->Font().SetColor(clWindowText);
  }

  String WriteArchive(const TTestArchive& Archive) const
  {
    // The name is fixed, so a second call in the same test overwrites the first archive; the cases
    // of FailuresGive... depend on that.
    const String Path = Temp / "update.zip";
    WriteFileBytes(Path, Archive.Build());
    return Path;
  }

  String Target() const { return Temp / "out"; }

  static std::vector<TMenuItem*> MenuItems()
  {
    // The pointers belong to the menu and stay valid only until the next SetUp clears its items.
    std::vector<TMenuItem*> Items;
    for (int I = 0; I < Form1->pmExtractedFiles->Items()->Count(); ++I)
      Items.push_back(Form1->pmExtractedFiles->Items()->Items(I));
    return Items;
  }

  TTempDir Temp;
};

// --- QEZipProgress, report by report -----------------------------------------------

TEST_F(Unit1Test, ReportsCountNewPathsNameTheFileAndMoveTheBar)
{
  // The rows are fed in order, and each one's expected counts and bar build on the rows before it:
  // the counters rise only when the path differs from the previous report, and the bar keeps its
  // value when the size is 0.
  const struct {
    const char16_t* FileName;
    std::uint32_t Size;
    std::int64_t Position;
    int Files, Programs;
    const char16_t* Label;
    int Bar;
  } Reports[] = {
      // A deflated file: 0 at its first report, then the share written.
      {u"X:\\out\\data\\big.bin", 400, 0, 1, 0, u"Extracting file: big.bin", 0},
      {u"X:\\out\\data\\big.bin", 400, 100, 1, 0, u"Extracting file: big.bin", 25},
      {u"X:\\out\\data\\big.bin", 400, 399, 1, 0, u"Extracting file: big.bin", 99},
      {u"X:\\out\\data\\big.bin", 400, 400, 1, 0, u"Extracting file: big.bin", 100},
      // Near 4 GiB the product needs 64 bits.
      {u"X:\\out\\disk.img", 4000000000u, 0, 2, 0, u"Extracting file: disk.img", 0},
      {u"X:\\out\\disk.img", 4000000000u, 3000000000, 2, 0, u"Extracting file: disk.img", 75},
      // A local header without the size: the bar stays where it was.
      {u"X:\\out\\disk.img", 0, 3500000000, 2, 0, u"Extracting file: disk.img", 75},
      // A new path resets the bar; only its name part is shown.
      {u"X:\\out\\Setup.Exe", 10, 10, 3, 1, u"Extracting file: Setup.Exe", 0},
      // The comparison is exact: another case is another file.
      {u"X:\\out\\SETUP.EXE", 10, 10, 4, 2, u"Extracting file: SETUP.EXE", 0},
      {u"X:name.exe", 10, 10, 5, 3, u"Extracting file: name.exe", 0},
      // A header smaller than the data must not wrap the bar round.
      {u"X:name.exe", 10, 50000000000, 5, 3, u"Extracting file: name.exe", 100},
  };
  for (const auto& R : Reports) {
    SCOPED_TRACE(StrToUtf8(R.FileName) + " at " + std::to_string(R.Position));
    // The sender is nullptr, so this checks the handler's effect on the globals and the form
    // without any archive reader.
    TQEZip::QEZipProgress(nullptr, R.FileName, HeaderOfSize(R.Size), R.Position);
    EXPECT_EQ(ExtractedFileCount, R.Files);
    EXPECT_EQ(ExtractedProgramCount, R.Programs);
    EXPECT_EQ(Form1->lblExtractingFile->Caption(), R.Label);
    EXPECT_EQ(Form1->pbExtract->Position(), R.Bar);
    EXPECT_EQ(LastExtractedFile, R.FileName);
  }
  // Three items, one per rise of the program count (Setup.Exe, SETUP.EXE, name.exe), so differing
  // case is enough to give a second item.
  EXPECT_EQ(MenuItems().size(), 3u);
}

TEST_F(Unit1Test, OnlyAnExeExtensionMakesAProgram)
{
  const struct {
    const char16_t* Name;
    bool Program;
  } Names[] = {
      {u"C:\\a\\SETUP.EXE", true},      {u"C:\\a\\Setup.Exe", true},
      {u"C:\\a\\.exe", true},           {u"C:drive-relative.exe", true},
      {u"C:\\a\\app.exe.txt", false},   {u"C:\\a\\exe", false},
      {u"C:\\a\\app.exe ", false},      {u"C:\\a\\app.ex", false},
      {u"C:\\a\\app.exee", false},      {u"C:\\dir.exe\\file", false},
      {u"C:\\dir.exe\\", false},        {u"C:\\a\\app", false},
      // Only A to Z fold: the fullwidth and the dotted capital letters do not.
      {u"C:\\a\\app.\uFF45xe", false},  {u"C:\\a\\app.EX\u0045\u0307", false},
      {u"C:\\a\\app.\u0130exe", false},
  };
  // The path is printed with a failure, so a bad row can be found in the table.
  for (const auto& N : Names)
    EXPECT_EQ(IsProgramFile(N.Name), N.Program) << StrToUtf8(N.Name);
}

// --- ExtractArchive with the reader ------------------------------------------------

TEST_F(Unit1Test, MenuHoldsEachExtractedProgramOnceInArchiveOrder)
{
  TTestArchive Archive;
  Archive.Entries = {
      Entry("readme.txt", Bytes("read me\n")),
      Entry("SETUP.EXE", MarkerBytes()),
      Entry("bin/app.exe.txt", Bytes("not a program\n"), 8),
      Entry("bin/Tool.Exe", MarkerBytes()),
      Entry("bin/Tool.Exe", MarkerBytes()),  // the same output path again
      Entry("x/.exe", MarkerBytes()),
      Entry("docs/", {}),
  };
  // This is the folder entry "docs/", which gets these attributes as well as its trailing slash;
  // it adds nothing to the counts below.
  Archive.Entries.back().ExternalAttributes = 0x10;
  Form1->FZipFile = WriteArchive(Archive);
  Form1->FTargetDir = Target();
  // The handler is called directly with a filled message instead of posting one, so the run ends
  // before the next line.
  TMessage Message{WM_START_EXTRACTION, 0, 0, 0};
  Form1->WMStartExtraction(Message);
  // After a successful run the label is back to its prefix alone, although the reports had set it
  // to file names.
  EXPECT_EQ(Form1->lblExtractingFile->Caption(), u"Extracting file: ");
  EXPECT_TRUE(Form1->btnExecuteExtractedFile->Enabled());

  // 5 = readme.txt, SETUP.EXE, app.exe.txt, Tool.Exe (both entries share one output path and are
  // reported one after the other, so they count once) and .exe; the folder is not counted.
  EXPECT_EQ(ExtractedFileCount, 5);
  EXPECT_EQ(ExtractedProgramCount, 3);
  EXPECT_EQ(LastExtractedFile, Target() + u"\\x\\.exe");
  const struct {
    const char16_t* Caption;
    String Hint;
  } Expected[] = {
      {u"SETUP.EXE", Target() + u"\\SETUP.EXE"},
      {u"Tool.Exe", Target() + u"\\bin\\Tool.Exe"},
      {u".exe", Target() + u"\\x\\.exe"},
  };
  const std::vector<TMenuItem*> Items = MenuItems();
  ASSERT_EQ(Items.size(), std::size(Expected));
  for (std::size_t I = 0; I < Items.size(); ++I) {
    SCOPED_TRACE(StrToUtf8(Expected[I].Caption));
    EXPECT_EQ(Items[I]->Caption(), Expected[I].Caption);
    EXPECT_EQ(Items[I]->Hint(), Expected[I].Hint);
    // Taken again when the run is over: the program's own icon (with
    // Wine's .exe association in place; without it every file gets image 0).
    EXPECT_EQ(Items[I]->ImageIndex(), SysImageList->GetImageIndex(Expected[I].Hint));
    EXPECT_TRUE(static_cast<bool>(Items[I]->OnClick));
  }
  EXPECT_EQ(Form1->pmExtractedFiles->Images(), SysImageList);
}

TEST_F(Unit1Test, BarStandsAtTheEndOfALargeDeflatedFile)
{
  TTestArchive Archive;
  Archive.Entries = {Entry("stored.txt", Bytes("s\n")), Entry("big.bin", RandomBytes(300000, 3), 8)};
  // The sentinel shows that a successful extraction leaves Failure untouched instead of clearing
  // it.
  String Failure = u"unchanged";
  // ExtractArchive is called without the message handler, so the finished state is not applied and
  // the last file's name and bar value remain for the checks below.
  ASSERT_TRUE(ExtractArchive(WriteArchive(Archive), Target(), &Failure));
  EXPECT_EQ(Failure, u"unchanged");
  EXPECT_EQ(Form1->pbExtract->Position(), 100);
  EXPECT_EQ(Form1->lblExtractingFile->Caption(), u"Extracting file: big.bin");
}

TEST_F(Unit1Test, FailuresGiveFalseWithTheReasonAndKeepWhatWasCounted)
{
  // Builds five entries and hands the third to Damage, so the cases differ only in what is wrong
  // with "3.bin".
  auto FiveWithBadThird = [](auto Damage) {
    TTestArchive Archive;
    Archive.Entries = {Entry("1.txt", Bytes("1")), Entry("2.exe", MarkerBytes()),
                       Entry("3.bin", Pattern(100000), 8), Entry("4.txt", Bytes("4")),
                       Entry("5.exe", MarkerBytes())};
    Damage(Archive.Entries[2]);
    return Archive;
  };
  const struct {
    const char* Name;
    std::optional<TTestArchive> Archive;
    std::u16string MessageStart;
    int Files, Programs;
  } Cases[] = {
      {"missing archive", std::nullopt, u"Cannot open file", 0, 0},
      {"third local header damaged",
       FiveWithBadThird([](TTestEntry& E) { E.LocalSignature = 0x04034b51; }),
       u"Invalid Zip Local Header signature", 2, 1},
      // Found only when the third file's data has been read: it was reported first.
      {"third file's CRC wrong", FiveWithBadThird([](TTestEntry& E) { E.Crc = 0x12345678; }), u"",
       3, 1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetUp();
    const String Zip = Case.Archive ? WriteArchive(*Case.Archive) : Temp / "missing.zip";
    String Failure;
    EXPECT_FALSE(ExtractArchive(Zip, Target(), &Failure));
    EXPECT_FALSE(Failure.empty());
    // rfind(..., 0) == 0 tests for a prefix; the CRC case has an empty prefix, so for it only the
    // check above (a non-empty message) has force.
    EXPECT_EQ(Failure.rfind(Case.MessageStart, 0), 0u) << StrToUtf8(Failure);
    EXPECT_EQ(ExtractedFileCount, Case.Files);
    EXPECT_EQ(ExtractedProgramCount, Case.Programs);
    // Menu items are added as programs are reported, so a failed run keeps the items counted
    // before the failure.
    EXPECT_EQ(MenuItems().size(), static_cast<std::size_t>(Case.Programs));
  }
}

// --- The run and the finished state ---------------------------------------------------

TEST_F(Unit1Test, FinishedStateShowsTheCountAndAFailureInTheWarningColour)
{
  TTestArchive One;
  One.Entries = {Entry("only.txt", Bytes("1"))};
  TMessage Message{WM_START_EXTRACTION, 0, 0, 0};

  Form1->FZipFile = WriteArchive(One);
  Form1->FTargetDir = Target();
  Form1->WMStartExtraction(Message);
  EXPECT_EQ(Form1->lblTargetDir->Caption(), u"Extraction Target Directory: " + Target());
  EXPECT_EQ(Form1->lblTitle->Caption(), u"All 1 Files have been extracted from the archive.");
  EXPECT_EQ(Form1->lblExtractingFile->Caption(), u"Extracting file: ");
  EXPECT_EQ(Form1->lblExtractingFile->Font().Color(), clWindowText);
  EXPECT_FALSE(Form1->btnExtractCancel->Enabled());
  EXPECT_TRUE(Form1->btnOK->Enabled());
  EXPECT_FALSE(Form1->btnExecuteExtractedFile->Enabled());
  EXPECT_TRUE(Form1->btnOpenDir->Enabled());

  // The second half reuses Message and keeps FTargetDir from the first half; only the archive path
  // changes.
  SetUp();
  Form1->FZipFile = Temp / "missing.zip";
  Form1->WMStartExtraction(Message);
  EXPECT_EQ(Form1->lblTitle->Caption(), u"All 0 Files have been extracted from the archive.");
  const String Shown = Form1->lblExtractingFile->Caption();
  // The reason follows the prefix, so only its start is compared.
  EXPECT_EQ(Shown.rfind(u"Extraction failed: Cannot open file", 0), 0u) << StrToUtf8(Shown);
  EXPECT_EQ(Form1->lblExtractingFile->Font().Color(), clExtractionFailed);
  // The hint repeats the whole caption, so a message cut off by the ellipsis can still be read.
  EXPECT_EQ(Form1->lblExtractingFile->Hint(), Shown);
  EXPECT_EQ(Form1->pbExtract->Position(), 0);
  EXPECT_FALSE(Form1->btnExecuteExtractedFile->Enabled());
  EXPECT_FALSE(Form1->btnOpenDir->Enabled());
}

TEST_F(Unit1Test, OnlyTheFirstShowingStartsARun)
{
  Form1->FZipFile = Temp / "missing.zip";
  Form1->FTargetDir = Target();
  Form1->lblTitle->SetCaption(u"before");
  // Show alone does not run the extraction; ProcessMessages lets the queued start message be
  // handled before the checks.
  Form1->Show();
  Application->ProcessMessages();
  EXPECT_EQ(Form1->lblTitle->Caption(), u"All 0 Files have been extracted from the archive.");
  // The handler clears OnShow after the first showing, which is how the second Show below starts
  // nothing.
  EXPECT_FALSE(static_cast<bool>(Form1->OnShow));

  Form1->lblTitle->SetCaption(u"no second run");
  Form1->Hide();
  Form1->Show();
  Application->ProcessMessages();
  // The caption set by the test survives, so no run replaced it.
  EXPECT_EQ(Form1->lblTitle->Caption(), u"no second run");
  Form1->Hide();
}

TEST_F(Unit1Test, ShowDirectoryKeepsTheWindowAndTheApplication)
{
  // A folder that does not exist: the launch fails without a dialog.
  Form1->FTargetDir = Temp / "no such folder";
  // The click handler is called directly; the checks below only show that a failed launch neither
  // ends the application nor leaves it waiting on a dialog.
  Form1->btnOpenDirClick(Form1->btnOpenDir);
  Application->ProcessMessages();
  EXPECT_FALSE(Application->Terminated());
}

// --- Settings and the shell launch ----------------------------------------------------

TEST_F(Unit1Test, LayoutSettings)
{
  EXPECT_EQ(Form1->Caption(), u" Extracting files from archive...");
  EXPECT_EQ(Form1->BorderStyle(), bsNone);
  EXPECT_EQ(Form1->BorderIcons(), 0u);
  EXPECT_EQ(Form1->FormStyle(), fsStayOnTop);
  EXPECT_EQ(Form1->Position(), poScreenCenter);
  EXPECT_EQ(Form1->Color(), clWindow);
  EXPECT_FALSE(Form1->Scaled());
  EXPECT_TRUE(Form1->ShowHint());

  // The rows hold references to the live fonts, so they show the values set on the form at this
  // moment.
  const struct {
    const char* Name;
    const TFont& Font;
    const char16_t* FontName;
    int Height;
    TFontStyles Style;
  } Fonts[] = {
      {"form", Form1->Font(), u"Tahoma", -13, 0},
      {"lblTitle", Form1->lblTitle->Font(), u"Tahoma", -15, fsBold},
      {"lblTargetDir", Form1->lblTargetDir->Font(), u"Tahoma", -13, 0},
      {"btnOK", Form1->btnOK->Font(), u"Tahoma", -13, 0},
  };
  for (const auto& F : Fonts) {
    SCOPED_TRACE(F.Name);
    EXPECT_EQ(F.Font.Name(), F.FontName);
    EXPECT_EQ(F.Font.Height(), F.Height);
    EXPECT_EQ(F.Font.Style(), F.Style);
    EXPECT_EQ(F.Font.Quality(), fqClearType);
  }

  EXPECT_EQ(Form1->pnl1->Color(), clBlue);
  EXPECT_EQ(Form1->pnl1->StyleElements(), 0u);
  EXPECT_EQ(Form1->lblTitle->Alignment(), taCenter);
  EXPECT_TRUE(Form1->lblTargetDir->AutoSize());
  EXPECT_FALSE(Form1->lblExtractingFile->AutoSize());
  EXPECT_EQ(Form1->lblExtractingFile->EllipsisPosition(), epWordEllipsis);
  EXPECT_TRUE(Form1->pbExtract->Smooth());
  EXPECT_EQ(Form1->pbExtract->Min(), 0);
  EXPECT_EQ(Form1->pbExtract->Max(), 100);

  const struct {
    TButton* Button;
    const char16_t* Hint;
    int TabOrder;
  } Buttons[] = {
      {Form1->btnExtractCancel, u"", 0},
      {Form1->btnOK, u"Close this dialog.", 1},
      {Form1->btnExecuteExtractedFile,
       u"Open/Execute an extracted program file and close this dialog.", 2},
      {Form1->btnOpenDir, u"Shows the Extraction Target Directory in Windows Explorer.", 3},
  };
  for (const auto& B : Buttons) {
    SCOPED_TRACE(StrToUtf8(B.Button->Caption()));
    EXPECT_EQ(B.Button->Hint(), B.Hint);
    EXPECT_EQ(B.Button->TabOrder(), B.TabOrder);
  }
  EXPECT_TRUE(Form1->btnOK->Default());
  EXPECT_EQ(Form1->btnOK->Accelerator(), L'C');
  EXPECT_FALSE(Form1->btnExtractCancel->Cancel());
  EXPECT_EQ(Form1->btnExecuteExtractedFile->Style(), bsSplitButton);
  EXPECT_TRUE(static_cast<bool>(Form1->btnExecuteExtractedFile->OnDropDownClick));
}

TEST_F(Unit1Test, ShellLaunchExpandsVariablesOnlyWhenAsked)
{
  const String Path = u"C:\\out\\100%PATH%.exe";
  for (const bool Expand : {false, true}) {
    SCOPED_TRACE(Expand ? "expanding" : "not expanding");
    // lpFile must point into Path's own buffer, so the structure is usable only while Path lives;
    // the pointer comparison below checks that no copy was made.
    const SHELLEXECUTEINFOW Info = ShellLaunchInfo(Path, Expand);
    EXPECT_EQ(Info.cbSize, sizeof(SHELLEXECUTEINFOW));
    // The two masks differ only by 0x200, the bit that Expand adds.
    EXPECT_EQ(Info.fMask, Expand ? 0x600u : 0x400u);
    EXPECT_EQ(Info.hwnd, nullptr);
    EXPECT_EQ(Info.lpVerb, nullptr);
    EXPECT_EQ(Info.lpFile, reinterpret_cast<const wchar_t*>(Path.c_str()));
    EXPECT_EQ(Info.lpParameters, nullptr);
    EXPECT_EQ(Info.lpDirectory, nullptr);
    EXPECT_EQ(Info.nShow, SW_SHOWNORMAL);
  }
}

}  // namespace
