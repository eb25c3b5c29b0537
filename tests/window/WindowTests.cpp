// The real QeDuzUzur.exe started on archives made here, its window driven
// from this process as a user would: what it shows while it runs and when it
// is done, its buttons, its menu, its delay, dragging it, how the process ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "tests/window/Driver.h"
#include "tests/zip/TestArchive.h"

namespace fs = std::filesystem;

namespace {

// The executables come from build macros and are turned into Windows paths once, when the test
// program starts.
const std::wstring Program = WindowsPath(std::string(QE_APP_EXE));
const std::wstring MarkerProgram = WindowsPath(std::string(QE_MARKER_EXE));

constexpr DWORD StartTimeout = 30000;
constexpr DWORD RunTimeout = 120000;

// Widens element by element, which keeps every UTF-16 unit of the wide string as it is.
String Str(const std::wstring& S) { return String(S.begin(), S.end()); }

TBytes MarkerBytes()
{
  // Read once per process, but the function returns by value, so each caller gets its own copy.
  static const TBytes Bytes = ReadFileBytes(Str(MarkerProgram));
  return Bytes;
}

// Deflated unless said otherwise, as an updater's archive mostly is.
TTestEntry File(const std::string& Name, TBytes Data, std::uint16_t Method = 8)
{
  return Entry(Name, std::move(Data), Method);
}

// Many small stored files (the label changes at each), one large deflated
// file (the bar moves within it), then one more: a run that lasts seconds.
constexpr int LongRunFileCount = 1200;
// 12 << 20 is 12582912 bytes (12 MiB); ExpectEverythingExtracted compares big.bin's size with this
// value.
constexpr std::size_t LongRunBigSize = 12u << 20;

TTestArchive LongRunArchive()
{
  TTestArchive Archive;
  for (int I = 0; I < LongRunFileCount; ++I) {
    char Name[32];
    // %04d pads to four digits, so the names run from files/f0000.txt to files/f1199.txt, each 9
    // characters after the folder; RunningStateShows... depends on that length.
    snprintf(Name, sizeof Name, "files/f%04d.txt", I);
    Archive.Entries.push_back(File(Name, Bytes("file " + std::to_string(I) + "\n"), 0));
  }
  Archive.Entries.push_back(File("big.bin", RandomBytes(LongRunBigSize, 7), 8));
  Archive.Entries.push_back(File("last.txt", Bytes("the last entry\n"), 8));
  // 1202 entries in all: 1200 small files, big.bin and last.txt, which is the count the finished
  // title must show.
  return Archive;
}

class WindowTest : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    // The marker programs the menu starts write their file and end at once.
    SetEnvironmentVariableW(L"QE_MARKER_SILENT", L"1");
  }

  void SetUp() override
  {
    // Each test gets its own directory under "work", named after the test; '/' is replaced so that
    // a name containing it still gives a single directory level.
    const auto* Info = testing::UnitTest::GetInstance()->current_test_info();
    std::string Name = std::string(Info->name());
    for (char& C : Name)
      if (C == '/')
        C = '.';
    Dir = fs::absolute(fs::path("work") / Name);
    // Emptied first, so files left by an earlier run of the same test cannot pass the on-disk
    // checks.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }

  std::wstring Target() const { return WindowsPath(Dir / "out"); }
  fs::path TargetPath() const { return Dir / "out"; }

  std::wstring Write(const TTestArchive& Archive, const char* Name = "update.zip") const
  {
    const std::wstring Path = WindowsPath(Dir / Name);
    WriteFileBytes(Str(Path), Archive.Build());
    return Path;
  }

  static std::wstring UnpackArguments(const std::wstring& Zip, const std::wstring& TargetDir)
  {
    // Both paths are quoted, so paths with spaces reach the program as single arguments.
    return L"-u \"" + Zip + L"\" \"" + TargetDir + L"\"";
  }

  // Waits for the window and finds its controls in their places.
  static TExtractionWindow WindowOf(const TProcess& Process)
  {
    HWND Form = nullptr;
    // The wait's result is not used; Form stays null on timeout, and the check below turns that
    // into an exception.
    WaitUntil([&] { return (Form = FindProcessWindow(Process.Id(), nullptr, ExtractionCaption)); },
              StartTimeout);
    if (!Form)
      throw std::runtime_error("the extraction window did not appear");
    std::wstring Problem;
    std::optional<TExtractionWindow> Window;
    // The controls may not be in place right after the window appears, so finding them is retried
    // for up to 5 s.
    WaitUntil([&] { return (Window = TExtractionWindow::Find(Form, Problem)).has_value(); }, 5000);
    if (!Window)
      throw std::runtime_error("controls not where the layout puts them: " +
                               StrToUtf8(Str(Problem)));
    return *Window;
  }

  static void WaitForFinished(const TExtractionWindow& Window)
  {
    // An ASSERT in a void helper returns only from the helper; the calling test goes on, with the
    // failure recorded.
    ASSERT_TRUE(WaitUntil([&] { return Window.Finished(); }, RunTimeout)) << "title: "
                                                                          << StrToUtf8(Str(Window.Title()));
  }

  // Close ends the program with exit code 0.
  static void CloseWindow(const TProcess& Process, const TExtractionWindow& Window)
  {
    // Close is enabled only once the run is over, so this also checks that the caller waited for
    // the finished state.
    ASSERT_TRUE(IsWindowEnabled(Window.btnOK));
    PostClick(Window.btnOK);
    const auto Code = Process.WaitForExit(StartTimeout);
    ASSERT_TRUE(Code.has_value()) << "still running after Close";
    EXPECT_EQ(*Code, 0u);
  }

  fs::path Dir;
};

std::string U8(const std::wstring& S) { return StrToUtf8(Str(S)); }

// --- The window as laid out ------------------------------------------------

TEST_F(WindowTest, LayoutSeenFromOutside)
{
  TTestArchive Archive;
  Archive.Entries = {File("readme.txt", Bytes("hello\n"))};
  TProcess Process(Program, UnpackArguments(Write(Archive), Target()));
  const TExtractionWindow Window = WindowOf(Process);

  RECT Frame{};
  GetWindowRect(Window.Form, &Frame);
  RECT Client{};
  GetClientRect(Window.Form, &Client);
  // With no border, client and frame sizes must both be 623 by 239 pixels.
  EXPECT_EQ(Client.right, 623);
  EXPECT_EQ(Client.bottom, 239);
  // No border: the whole window is its client area, centred on the screen.
  EXPECT_EQ(Frame.right - Frame.left, 623);
  EXPECT_EQ(Frame.bottom - Frame.top, 239);
  // Integer division, as for centring: on a 1920 by 1080 screen this gives left 648 and top 420.
  EXPECT_EQ(Frame.left, (GetSystemMetrics(SM_CXSCREEN) - 623) / 2);
  EXPECT_EQ(Frame.top, (GetSystemMetrics(SM_CYSCREEN) - 239) / 2);
  const LONG_PTR Style = GetWindowLongPtrW(Window.Form, GWL_STYLE);
  const LONG_PTR ExStyle = GetWindowLongPtrW(Window.Form, GWL_EXSTYLE);
  EXPECT_EQ(Style & WS_CAPTION, 0);
  EXPECT_EQ(Style & WS_SYSMENU, 0);
  EXPECT_EQ(Style & WS_THICKFRAME, 0);
  EXPECT_NE(ExStyle & WS_EX_TOPMOST, 0);

  // A null class name or text skips that check, so panels and labels are checked only for their
  // size.
  const struct {
    const char* Name;
    HWND Control;
    int Width, Height;
    const wchar_t* ClassName;
    const wchar_t* Text;
  } Controls[] = {
      {"pnl1", Window.pnl1, 623, 239, nullptr, nullptr},
      {"pnl2", Window.pnl2, 619, 235, nullptr, nullptr},
      {"lblTitle", Window.lblTitle, 613, 18, nullptr, nullptr},
      {"lblExtractingFile", Window.lblExtractingFile, 550, 17, nullptr, nullptr},
      {"pbExtract", Window.pbExtract, 550, 22, L"msctls_progress32", nullptr},
      {"btnExecuteExtractedFile", Window.btnExecuteExtractedFile, 223, 25, L"Button",
       L"Execute extracted program ..."},
      {"btnOpenDir", Window.btnOpenDir, 129, 25, L"Button", L"Show directory..."},
      {"btnOK", Window.btnOK, 75, 25, L"Button", L"&Close"},
      {"btnExtractCancel", Window.btnExtractCancel, 75, 26, L"Button", L"Cancel"},
  };
  for (const auto& C : Controls) {
    SCOPED_TRACE(C.Name);
    const RECT Rect = RectIn(Window.Form, C.Control);
    EXPECT_EQ(Rect.right - Rect.left, C.Width);
    EXPECT_EQ(Rect.bottom - Rect.top, C.Height);
    if (C.ClassName) {
      // Class names are compared without regard to case.
      EXPECT_EQ(_wcsicmp(ClassOf(C.Control).c_str(), C.ClassName), 0) << U8(ClassOf(C.Control));
    }
    if (C.Text) {
      EXPECT_EQ(ReadText(C.Control).value_or(L"?"), C.Text);
    }
  }
  // The target label's text is read only when the run is finished, so its size is checked then.
  WaitForFinished(Window);
  // The target label sizes itself to its one line of text (its height is
  // the font's line, 16 pixels with Windows' Tahoma, 15 with Wine's).
  const RECT Target = RectIn(Window.Form, Window.lblTargetDir);
  EXPECT_GE(Target.bottom - Target.top, 15);
  EXPECT_LE(Target.bottom - Target.top, 16);
  // At least 4 pixels per character of the label's text; with 60 characters the label must be
  // wider than 240 pixels.
  EXPECT_GT(Target.right - Target.left, 8 * static_cast<int>(Window.TargetDir().size()) / 2);

  CloseWindow(Process, Window);
}

// --- The finished state ----------------------------------------------------

TEST_F(WindowTest, FinishedStateFollowsWhatWasExtracted)
{
  struct TCase {
    const char* Name;
    std::optional<TTestArchive> Archive;  // none: the archive file is missing
    std::string RawFile;                  // written instead, when not empty
    int Count;
    bool Execute, OpenDir;
    std::wstring FileLabel;               // exact, or the start of a failure
    bool Failed;
    std::vector<std::string> OnDisk, NotOnDisk;
  };
  TTestArchive Normal;
  // The folder entry is not counted, so this archive gives 3 files, and bin/tool.exe enables the
  // programs button.
  Normal.Entries = {File("readme.txt", Bytes("read me\n"), 0), Folder("docs/"),
                    File("docs/guide.txt", Pattern(200000)), File("bin/tool.exe", MarkerBytes())};
  TTestArchive NoPrograms;
  NoPrograms.Entries = {File("a.txt", Bytes("a\n")), File("b/c.txt", Bytes("c\n"), 0),
                        File("b/tool.exe.txt", Bytes("not a program\n"))};
  TTestArchive OnlyFolders;
  OnlyFolders.Entries = {Folder("a/"), Folder("a/b/"), Folder("c/")};
  TTestArchive BadInTheMiddle;
  BadInTheMiddle.Entries = {File("one.txt", Bytes("1\n")), File("two.exe", MarkerBytes(), 0),
                            File("three.txt", Bytes("3\n")), File("four.txt", Bytes("4\n"))};
  // With the third entry's local header signature changed, only one.txt and two.exe are written,
  // which gives the count of 2 and the OnDisk and NotOnDisk lists of that case.
  BadInTheMiddle.Entries[2].LocalSignature = 0x04034b51;

  const TCase Cases[] = {
      {"normal archive", Normal, "", 3, true, true, L"Extracting file: ", false,
       {"readme.txt", "docs/guide.txt", "bin/tool.exe"}, {}},
      {"no programs", NoPrograms, "", 3, false, true, L"Extracting file: ", false,
       {"a.txt", "b/c.txt", "b/tool.exe.txt"}, {}},
      {"only folders", OnlyFolders, "", 0, false, false, L"Extracting file: ", false,
       {"a/b", "c"}, {}},
      {"missing archive", std::nullopt, "", 0, false, false,
       L"Extraction failed: Cannot open file", true, {}, {}},
      {"not an archive", std::nullopt, std::string(3000, 'x'), 0, false, false,
       L"Extraction failed: Error reading zip file", true, {}, {}},
      {"bad entry in the middle", BadInTheMiddle, "", 2, true, true,
       L"Extraction failed: Invalid Zip Local Header signature", true, {"one.txt", "two.exe"},
       {"three.txt", "four.txt"}},
  };
  // Each case gets its own numbered archive and output folder, so no case can see another's files.
  int Run = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const fs::path Out = Dir / ("out" + std::to_string(++Run));
    const std::wstring Zip = WindowsPath(Dir / ("case" + std::to_string(Run) + ".zip"));
    // The missing-archive case has neither an archive nor raw bytes, so no file is written at its
    // path.
    if (Case.Archive)
      WriteFileBytes(Str(Zip), Case.Archive->Build());
    else if (!Case.RawFile.empty())
      WriteFileBytes(Str(Zip), Bytes(Case.RawFile));

    TProcess Process(Program, UnpackArguments(Zip, WindowsPath(Out)));
    const TExtractionWindow Window = WindowOf(Process);
    WaitForFinished(Window);

    EXPECT_EQ(Window.Title(),
              L"All " + std::to_wstring(Case.Count) + L" Files have been extracted from the archive.");
    EXPECT_EQ(Window.TargetDir(), L"Extraction Target Directory: " + WindowsPath(Out));
    if (Case.Failed) {
      // A failure's message continues after the expected start, so only that start is compared; a
      // success must match the label exactly.
      EXPECT_EQ(Window.ExtractingFile().rfind(Case.FileLabel, 0), 0u) << U8(Window.ExtractingFile());
    } else {
      EXPECT_EQ(Window.ExtractingFile(), Case.FileLabel);
    }
    // The bar reads 0 in every finished state, after a failure as well as after success.
    EXPECT_EQ(Window.Bar(), 0);
    EXPECT_FALSE(IsWindowEnabled(Window.btnExtractCancel));
    EXPECT_TRUE(IsWindowEnabled(Window.btnOK));
    EXPECT_EQ(IsWindowEnabled(Window.btnExecuteExtractedFile) != FALSE, Case.Execute);
    EXPECT_EQ(IsWindowEnabled(Window.btnOpenDir) != FALSE, Case.OpenDir);
    for (const std::string& Name : Case.OnDisk)
      EXPECT_TRUE(fs::exists(Out / Name)) << Name;
    for (const std::string& Name : Case.NotOnDisk)
      EXPECT_FALSE(fs::exists(Out / Name)) << Name;
    // The finished window stays until the user closes it.
    EXPECT_TRUE(Process.Running());
    CloseWindow(Process, Window);
  }
}

// --- During the run ----------------------------------------------------------

class LongRunTest : public WindowTest {
protected:
  static void SetUpTestSuite()
  {
    WindowTest::SetUpTestSuite();
    // The suite setup runs before any test's SetUp, so "work" may not exist yet.
    fs::create_directories("work");
    // The archive is built once and shared by every test of the suite; it is held on the heap and
    // freed in TearDownTestSuite.
    Archive = new std::wstring(WindowsPath(fs::path("work") / "long.zip"));
    WriteFileBytes(Str(*Archive), LongRunArchive().Build());
  }
  static void TearDownTestSuite()
  {
    delete Archive;
    Archive = nullptr;
  }

  void ExpectEverythingExtracted() const
  {
    std::size_t Files = 0;
    for (const auto& Entry : fs::directory_iterator(TargetPath() / "files"))
      Files += Entry.is_regular_file();
    EXPECT_EQ(Files, static_cast<std::size_t>(LongRunFileCount));
    EXPECT_EQ(fs::file_size(TargetPath() / "big.bin"), LongRunBigSize);
    std::ifstream Last(TargetPath() / "last.txt");
    std::string Line;
    std::getline(Last, Line);
    EXPECT_EQ(Line, "the last entry");
  }

  static std::wstring* Archive;
};
std::wstring* LongRunTest::Archive = nullptr;

TEST_F(LongRunTest, RunningStateShowsTargetFileAndBar)
{
  TProcess Process(Program, UnpackArguments(*Archive, Target()));
  const TExtractionWindow Window = WindowOf(Process);

  std::set<std::wstring> FileLabels;
  std::set<int> BigFileBar;
  std::wstring TargetWhileRunning;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RunTimeout);
  // Polls as fast as it can until the finished state; the deadline check turns a hang into a
  // failure instead of an endless loop.
  while (!Window.Finished()) {
    ASSERT_LT(std::chrono::steady_clock::now(), Deadline) << "the run did not finish";
    const std::wstring Label = Window.ExtractingFile();
    const int Bar = Window.Bar();
    const std::wstring TargetLabel = Window.TargetDir();
    // Finished is checked again after the reads, because the finished state puts the label back to
    // its prefix and the bar to 0; values read across that change would otherwise be recorded as
    // running values.
    if (Window.Finished())
      break;
    FileLabels.insert(Label);
    // Bar values are kept only while the label names big.bin, the one file large enough to move
    // the bar within itself.
    if (Label == L"Extracting file: big.bin")
      BigFileBar.insert(Bar);
    TargetWhileRunning = TargetLabel;
    ASSERT_TRUE(Process.Running());
  }

  EXPECT_EQ(TargetWhileRunning, L"Extraction Target Directory: " + Target());
  // Several of the small files were seen, by their names alone.
  int SmallFiles = 0;
  for (const std::wstring& Label : FileLabels)
    SmallFiles += Label.rfind(L"Extracting file: f", 0) == 0 && Label.size() == 17 + 9;
  EXPECT_GE(SmallFiles, 2);
  // Within the large deflated file the bar moved between its ends.
  EXPECT_TRUE(std::any_of(BigFileBar.begin(), BigFileBar.end(), [](int P) { return P > 0 && P < 100; }))
      << "bar values seen: " << BigFileBar.size();
  for (int Bar : BigFileBar) {
    EXPECT_GE(Bar, 0);
    EXPECT_LE(Bar, 100);
  }

  // LongRunFileCount + 2 = 1202: the small files plus big.bin and last.txt.
  EXPECT_EQ(Window.Title(), L"All " + std::to_wstring(LongRunFileCount + 2) +
                                L" Files have been extracted from the archive.");
  ExpectEverythingExtracted();
  CloseWindow(Process, Window);
}

TEST_F(LongRunTest, CancelDuringTheRunLetsItFinishThenTheProcessEnds)
{
  TProcess Process(Program, UnpackArguments(*Archive, Target()));
  const TExtractionWindow Window = WindowOf(Process);
  // Waiting for a small file's name makes sure the run has started, so the click lands while
  // Cancel is enabled.
  ASSERT_TRUE(WaitUntil([&] { return Window.ExtractingFile().rfind(L"Extracting file: f", 0) == 0; },
                        RunTimeout));
  ASSERT_FALSE(Window.Finished());
  ASSERT_TRUE(IsWindowEnabled(Window.btnExtractCancel));
  // Had the click come after the run, Cancel would be disabled and the
  // process would wait for the user: it ends by itself only if the click
  // was taken during the run.
  PostClick(Window.btnExtractCancel);

  const auto Code = Process.WaitForExit(RunTimeout);
  ASSERT_TRUE(Code.has_value()) << "the process did not end by itself";
  EXPECT_EQ(*Code, 0u);
  // The files are checked after the process ends, showing that Cancel let the run finish.
  ExpectEverythingExtracted();
}

// --- The programs menu and the folder ------------------------------------------

TEST_F(WindowTest, MenuItemStartsThatProgramAndEndsTheProcess)
{
  TTestArchive Archive;
  // Spaces in the chosen program's path: the shell must get it whole.
  // (Whether "%...%" in a name stays as it is cannot be seen here: Wine's
  // shell expands variables whatever the mask says; the mask is checked
  // in-process.)
  Archive.Entries = {File("readme.txt", Bytes("read me\n")), File("tools/first.exe", MarkerBytes()),
                     File("docs/notes.txt", Bytes("notes\n"), 0),
                     File("my programs/the second.exe", MarkerBytes(), 0)};
  TProcess Process(Program, UnpackArguments(Write(Archive), Target()));
  const TExtractionWindow Window = WindowOf(Process);
  WaitForFinished(Window);
  ASSERT_TRUE(IsWindowEnabled(Window.btnExecuteExtractedFile));
  // Looks in the program's process for a window of the popup menu class.
  const auto OpenMenu = [&] { return FindProcessWindow(Process.Id(), L"#32768", nullptr); };

  // The drop-down part opens the menu too; Escape closes it and nothing starts.
  RECT Button{};
  GetWindowRect(Window.btnExecuteExtractedFile, &Button);
  // Clicks 8 pixels inside the button's right edge, halfway down, which is within the drop-down
  // part of the split button.
  ClickMouse(POINT{Button.right - 8, (Button.top + Button.bottom) / 2}, TMouse::Left);
  HWND Menu = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (Menu = OpenMenu()); }, StartTimeout)) << "no menu from the drop-down part";
  PostKey(Menu, VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !OpenMenu(); }, StartTimeout));
  // Reading the finished state again shows that the window answers once the menu is closed.
  ASSERT_TRUE(WaitUntil([&] { return Window.Finished(); }, StartTimeout));  // answers again
  EXPECT_TRUE(Process.Running());

  // The main part; the second item is the second program of the archive.
  PostClick(Window.btnExecuteExtractedFile);
  ASSERT_TRUE(WaitUntil([&] { return (Menu = OpenMenu()); }, StartTimeout)) << "no menu from the button";
  // The first Down selects the first item and the second Down the second; since the menu keeps
  // archive order, "the second.exe" is chosen.
  PostKey(Menu, VK_DOWN);
  PostKey(Menu, VK_DOWN);
  PostKey(Menu, VK_RETURN);

  const auto Code = Process.WaitForExit(StartTimeout);
  ASSERT_TRUE(Code.has_value()) << "still running after a program was chosen";
  EXPECT_EQ(*Code, 0u);
  // The marker program writes a ".ran" file next to itself; waiting for it allows for the chosen
  // program starting after this process has ended.
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(TargetPath() / "my programs" / "the second.exe.ran"); },
                        StartTimeout))
      << "the second program did not run";
  EXPECT_FALSE(fs::exists(TargetPath() / "tools" / "first.exe.ran"));
}

TEST_F(WindowTest, ShowDirectoryOpensTheFolderAndLeavesTheWindowOpen)
{
  TTestArchive Archive;
  Archive.Entries = {File("readme.txt", Bytes("read me\n"))};
  TProcess Process(Program, UnpackArguments(Write(Archive), Target()));
  const TExtractionWindow Window = WindowOf(Process);
  WaitForFinished(Window);
  const std::vector<DWORD> Known{GetCurrentProcessId(), Process.Id()};
  // Windows of this process and of the program are left out, so any new window found later must
  // come from another process.
  const std::vector<HWND> Before = ForeignWindows(Known);

  PostClick(Window.btnOpenDir);
  // The shell's folder window comes from another process.
  std::vector<HWND> Opened;
  WaitUntil(
      [&] {
        // The list is rebuilt at each poll from the windows not present before the click.
        Opened.clear();
        for (HWND W : ForeignWindows(Known))
          if (std::find(Before.begin(), Before.end(), W) == Before.end())
            Opened.push_back(W);
        return !Opened.empty();
      },
      StartTimeout);
  EXPECT_FALSE(Opened.empty()) << "no folder window appeared";

  EXPECT_TRUE(Process.Running());
  EXPECT_TRUE(IsWindowVisible(Window.Form));
  EXPECT_TRUE(Window.Finished());  // still answers, unchanged
  EXPECT_TRUE(IsWindowEnabled(Window.btnOpenDir));
  // Asks each folder window that was opened to close, so none are left behind after the test.
  for (HWND W : Opened)
    PostMessageW(W, WM_CLOSE, 0, 0);
  CloseWindow(Process, Window);
}

// --- Before the window: the delay ------------------------------------------------

TEST_F(WindowTest, DelayArgumentPostponesTheWindow)
{
  TTestArchive Archive;
  Archive.Entries = {File("readme.txt", Bytes("read me\n"))};
  const std::wstring Zip = Write(Archive);
  const struct {
    const wchar_t* Delay;
    bool Waits;
  } Cases[] = {{L"250", true}, {L"$FA", true}, {L"0xFA", true}, {L"-5", false}, {L"abc", false}};
  int Run = 0;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(U8(Case.Delay));
    TProcess Process(Program, UnpackArguments(Zip, WindowsPath(Dir / ("out" + std::to_string(++Run)))) +
                                  L" " + Case.Delay);
    HWND Form = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (Form = FindProcessWindow(Process.Id(), nullptr, ExtractionCaption)); },
                          StartTimeout))
        << "not shown within " << StartTimeout << " ms";
    // Measured from the process's start, so the delay includes the program's own start-up time.
    const auto Elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - Process.Started())
                             .count();
    std::printf("delay %s: window after %lld ms\n", U8(Case.Delay).c_str(), static_cast<long long>(Elapsed));
    if (Case.Waits) {
      EXPECT_GE(Elapsed, 250);
    }
    const TExtractionWindow Window = WindowOf(Process);
    WaitForFinished(Window);
    CloseWindow(Process, Window);
  }
}

// --- Dragging the window -----------------------------------------------------------

TEST_F(WindowTest, OnlyTheLeftButtonDragsAndOnlyByThePanelAndLabels)
{
  TTestArchive Archive;
  Archive.Entries = {File("readme.txt", Bytes("read me\n"))};
  TProcess Process(Program, UnpackArguments(Write(Archive), Target()));
  const TExtractionWindow Window = WindowOf(Process);
  WaitForFinished(Window);

  RECT Start{};
  GetWindowRect(Window.Form, &Start);
  // Where to press, in the form's client area: a free spot of the panel,
  // each label, the bar and the blue frame.
  const POINT PanelSpot{300, 50}, TitleSpot{120, 30}, TargetSpot{40, 73}, FileSpot{40, 112},
      BarSpot{300, 147}, FrameSpot{1, 120};
  const struct {
    const char* What;
    POINT At;
    TMouse Button;
    int Dx, Dy;
    bool Moves;
  } Steps[] = {
      {"panel, right button", PanelSpot, TMouse::Right, 40, 30, false},
      {"panel, left button", PanelSpot, TMouse::Left, 30, 20, true},
      {"title, middle button", TitleSpot, TMouse::Middle, -50, 10, false},
      {"title, left button", TitleSpot, TMouse::Left, -60, 15, true},
      {"bar, left button", BarSpot, TMouse::Left, 40, 40, false},
      {"target label, left button", TargetSpot, TMouse::Left, 25, -45, true},
      {"file label, right button", FileSpot, TMouse::Right, 30, 30, false},
      {"file label, left button", FileSpot, TMouse::Left, 45, 25, true},
      {"blue frame, left button", FrameSpot, TMouse::Left, 30, 30, false},
      {"panel again, left button", PanelSpot, TMouse::Left, -40, -15, true},
  };
  // Expected moves only with the steps that should drag; a step that should not move is not
  // checked itself, but if it did move, the next moving step's position would be wrong.
  POINT Expected{Start.left, Start.top};
  for (const auto& Step : Steps) {
    SCOPED_TRACE(Step.What);
    RECT Now{};
    GetWindowRect(Window.Form, &Now);
    // The press point is worked out from the window's current position, since earlier steps moved
    // it.
    const POINT From{Now.left + Step.At.x, Now.top + Step.At.y};
    DragMouse(From, POINT{From.x + Step.Dx, From.y + Step.Dy}, Step.Button);
    if (!Step.Moves)
      continue;  // the next drag that moves shows whether this one did
    Expected.x += Step.Dx;
    Expected.y += Step.Dy;
    RECT After{};
    EXPECT_TRUE(WaitUntil(
        [&] {
          GetWindowRect(Window.Form, &After);
          return After.left == Expected.x && After.top == Expected.y;
        },
        5000))
        << "window at " << After.left << "," << After.top << ", expected " << Expected.x << ","
        << Expected.y;
  }
  EXPECT_TRUE(Window.Finished());
  CloseWindow(Process, Window);
}

}  // namespace
