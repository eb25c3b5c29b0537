// Starts the real QeDuzUzur.exe with exact raw command lines and judges it by
// what it leaves in the file system and by its exit code.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The build passes the program's path as the host sees it; Wine maps the
// host's root to drive Z:.
std::wstring ProgramPath()
{
  const std::string Host = QE_APP_EXE;
  if (Host.size() > 1 && Host[1] == ':')
    return fs::path(Host).make_preferred().wstring();
  std::wstring Path = L"Z:" + fs::path(Host).wstring();
  for (wchar_t& C : Path)
    if (C == L'/')
      C = L'\\';
  return Path;
}

void WriteText(const fs::path& File, const std::string& Text)
{
  std::ofstream Out(File, std::ios::binary);
  Out << Text;
  ASSERT_TRUE(Out.good()) << File;
}

std::string ReadText(const fs::path& File)
{
  std::ifstream In(File, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// Every file and folder below Root with the files' contents.
std::map<fs::path, std::string> Snapshot(const fs::path& Root)
{
  std::map<fs::path, std::string> Entries;
  for (const auto& E : fs::recursive_directory_iterator(Root))
    Entries[fs::relative(E.path(), Root)] = E.is_directory() ? "<folder>" : ReadText(E.path());
  return Entries;
}

class JobsTest : public testing::Test {
protected:
  void SetUp() override
  {
    const auto* Info = testing::UnitTest::GetInstance()->current_test_info();
    std::string Name = std::string(Info->test_suite_name()) + "." + Info->name();
    for (char& C : Name)
      if (C == '/')
        C = '.';
    Dir = fs::absolute(fs::path("work") / Name);
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }

  // Runs the program in Dir with Arguments appended to its quoted path, as
  // they stand; an empty Arguments gives the bare program path. Returns the
  // exit code.
  DWORD Run(const std::wstring& Arguments)
  {
    const std::wstring Program = ProgramPath();
    std::wstring CommandLine = L"\"" + Program + L"\"";
    if (!Arguments.empty())
      CommandLine += L" " + Arguments;
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Process{};
    if (!::CreateProcessW(Program.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          Dir.wstring().c_str(), &Startup, &Process)) {
      ADD_FAILURE() << "cannot start the program, error " << ::GetLastError();
      return ~0u;
    }
    DWORD ExitCode = ~0u;
    if (::WaitForSingleObject(Process.hProcess, 60000) == WAIT_OBJECT_0)
      ::GetExitCodeProcess(Process.hProcess, &ExitCode);
    else {
      ADD_FAILURE() << "the program did not end";
      ::TerminateProcess(Process.hProcess, 1);
    }
    ::CloseHandle(Process.hThread);
    ::CloseHandle(Process.hProcess);
    return ExitCode;
  }

  fs::path Dir;
};

std::wstring Quoted(const std::wstring& S) { return L"\"" + S + L"\""; }

// ---- copy

TEST_F(JobsTest, CopyCreatesTheMissingFolderChain)
{
  WriteText(Dir / "src.txt", "hello");
  EXPECT_EQ(Run(L"src.txt out\\a\\b\\dst.txt"), 0u);
  EXPECT_EQ(ReadText(Dir / "out" / "a" / "b" / "dst.txt"), "hello");
}

TEST_F(JobsTest, CopyJoinsQuotedStretchesWithinAnArgument)
{
  WriteText(Dir / "my src.txt", "spaced");
  EXPECT_EQ(Run(L"\"my src.txt\"   out\\\"a b\"\\c\\dst.txt"), 0u);
  EXPECT_EQ(ReadText(Dir / "out" / "a b" / "c" / "dst.txt"), "spaced");
}

TEST_F(JobsTest, CopyReplacesAnExistingFile)
{
  WriteText(Dir / "src.txt", "new");
  fs::create_directory(Dir / "out");
  WriteText(Dir / "out" / "dst.txt", "the old and longer content");
  // Absolute paths with a drive letter, as callers usually pass them.
  EXPECT_EQ(Run(Quoted((Dir / "src.txt").wstring()) + L" " + Quoted((Dir / "out" / "dst.txt").wstring())), 0u);
  EXPECT_EQ(ReadText(Dir / "out" / "dst.txt"), "new");
}

TEST_F(JobsTest, CopyFromAMissingSourceCreatesNoFolder)
{
  EXPECT_EQ(Run(L"nothere.txt out\\a\\dst.txt"), 0u);
  EXPECT_FALSE(fs::exists(Dir / "out"));
}

TEST_F(JobsTest, CopyToABareFileNameCopiesNothing)
{
  WriteText(Dir / "src.txt", "hello");
  EXPECT_EQ(Run(L"src.txt dst.txt"), 0u);
  EXPECT_FALSE(fs::exists(Dir / "dst.txt"));
}

TEST_F(JobsTest, CopyFromAFolderCopiesNothing)
{
  fs::create_directory(Dir / "folder");
  EXPECT_EQ(Run(L"folder out\\dst"), 0u);
  EXPECT_FALSE(fs::exists(Dir / "out"));
}

// A path of 260 characters or more is refused unless it carries the "\\?\"
// prefix, for the source as for the destination.
TEST_F(JobsTest, CopyRefusesLongPathsWithoutThePrefix)
{
  const std::wstring Folder = (Dir / std::wstring(100, L'd')).wstring();
  ASSERT_LT(Folder.size() + 20, 259u);
  fs::create_directory(Folder);
  const auto InFolder = [&](std::size_t Length, wchar_t Fill) {
    return Folder + L"\\" + std::wstring(Length - Folder.size() - 1, Fill);
  };
  const std::wstring LongSource = InFolder(300, L's');
  WriteText(Dir / "src.txt", "short source");
  ASSERT_TRUE(::CopyFileW((Dir / "src.txt").c_str(), (L"\\\\?\\" + LongSource).c_str(), FALSE));
  // The system itself takes a long path without the prefix here, so a refusal
  // below is the program's own.
  ASSERT_TRUE(::CopyFileW((Dir / "src.txt").c_str(), InFolder(280, L'p').c_str(), FALSE));

  struct {
    std::wstring Source, Destination;
    bool Copied;
  } const Cases[] = {
      {L"src.txt", InFolder(259, L'a'), true},
      {L"src.txt", InFolder(260, L'b'), false},
      {L"src.txt", InFolder(290, L'c'), false},
      {L"src.txt", L"\\\\?\\" + InFolder(290, L'e'), true},
      {LongSource, Folder + L"\\f.txt", false},
      {L"\\\\?\\" + LongSource, Folder + L"\\g.txt", true},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(Run(Quoted(C.Source) + L" " + Quoted(C.Destination)), 0u);
    const std::wstring Target = C.Destination.starts_with(L"\\\\?\\") ? C.Destination : L"\\\\?\\" + C.Destination;
    EXPECT_EQ(::GetFileAttributesW(Target.c_str()) != INVALID_FILE_ATTRIBUTES, C.Copied)
        << "destination of length " << C.Destination.size() << ", source of length " << C.Source.size();
  }
}

// ---- delete

TEST_F(JobsTest, DeleteRemovesAnExistingFile)
{
  WriteText(Dir / "x.txt", "x");
  WriteText(Dir / "keep.txt", "k");
  EXPECT_EQ(Run(L"x.txt"), 0u);
  EXPECT_FALSE(fs::exists(Dir / "x.txt"));
  EXPECT_TRUE(fs::exists(Dir / "keep.txt"));
}

TEST_F(JobsTest, DeleteOfAMissingFileChangesNothing)
{
  WriteText(Dir / "keep.txt", "k");
  const auto Before = Snapshot(Dir);
  EXPECT_EQ(Run(Quoted((Dir / "gone.txt").wstring())), 0u);
  EXPECT_EQ(Snapshot(Dir), Before);
}

TEST_F(JobsTest, DeleteOfAnOpenFileLeavesIt)
{
  WriteText(Dir / "busy.txt", "in use");
  const HANDLE Open = ::CreateFileW((Dir / "busy.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(Open, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Run(L"busy.txt"), 0u);
  ::CloseHandle(Open);
  EXPECT_EQ(ReadText(Dir / "busy.txt"), "in use");
}

// ---- dispatch

TEST_F(JobsTest, NoArgumentsTouchNothing)
{
  WriteText(Dir / "a", "a");
  const auto Before = Snapshot(Dir);
  EXPECT_EQ(Run(L""), 0u);
  EXPECT_EQ(Snapshot(Dir), Before);
}

// Three arguments after anything but exactly "-u" or "/u" are no job at all;
// the files named on the line stay as they are.
TEST_F(JobsTest, ThreeArgumentsWithoutTheSwitchDoNothing)
{
  for (const char* Name : {"-U", "-x", "a", "b"})
    WriteText(Dir / Name, Name);
  fs::create_directory(Dir / "out");
  const auto Before = Snapshot(Dir);
  for (const wchar_t* Line : {L"-U a out\\b", L"-x a out\\b", L"-U a b", L"-x a b"}) {
    EXPECT_EQ(Run(Line), 0u);
    EXPECT_EQ(Snapshot(Dir), Before) << fs::path(Line);
  }
}

TEST_F(JobsTest, TwoArgumentsStartingWithTheSwitchCopy)
{
  WriteText(Dir / "-u", "named like the switch");
  EXPECT_EQ(Run(L"-u out\\copy.txt"), 0u);
  EXPECT_EQ(ReadText(Dir / "out" / "copy.txt"), "named like the switch");
}

} // namespace
