/*
 * Helpers for a test that runs a program and works its window from outside: starting and ending
 * the process, finding top-level windows by process, class and caption, reading labels and the
 * progress bar through messages with a time limit, and posting clicks and keys. Mouse input is
 * injected system-wide with pauses so the other process's queue can receive it.
 * TExtractionWindow::Find enumerates the form's descendants and binds each expected control to the
 * child whose top-left corner sits at its place in the form's client area. Its accessors then read
 * through ReadText and ReadBarPosition, with fallback values when the window does not answer.
 */
#include "tests/window/Driver.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

std::wstring WindowsPath(const std::string& HostPath)
{
  std::wstring Path;
  // A second character of ':' marks a path already on a drive; anything else is prefixed, for
  // example /tmp/a.zip becomes Z:\tmp\a.zip after the slashes are turned.
  if (HostPath.size() > 1 && HostPath[1] == ':')
    Path = std::filesystem::path(HostPath).wstring();
  else
    Path = L"Z:" + std::filesystem::path(HostPath).wstring();
  std::replace(Path.begin(), Path.end(), L'/', L'\\');
  return Path;
}

std::wstring WindowsPath(const std::filesystem::path& Path)
{
  // A relative path is resolved against the current directory before the slashes are turned.
  std::wstring Result = std::filesystem::absolute(Path).wstring();
  std::replace(Result.begin(), Result.end(), L'/', L'\\');
  return Result;
}

bool WaitUntil(const std::function<bool()>& Condition, DWORD TimeoutMs)
{
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    if (Condition())
      return true;
    // After the deadline the condition is asked once more, so a state reached during the last
    // sleep still counts; a timeout of 0 asks twice.
    if (std::chrono::steady_clock::now() >= Deadline)
      return Condition();
    Sleep(10);
  }
}

// --- TProcess ------------------------------------------------------------

TProcess::TProcess(const std::wstring& Program, const std::wstring& Arguments)
{
  // Quoting the program keeps a path with spaces as one argument; Arguments are appended
  // unchanged.
  std::wstring CommandLine = L"\"" + Program + L"\"";
  if (!Arguments.empty())
    CommandLine += L" " + Arguments;
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  FStarted = std::chrono::steady_clock::now();
  // CommandLine.data() is passed as a writable buffer because CreateProcessW may modify the
  // command line; handles are not inherited.
  if (!CreateProcessW(Program.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &Startup, &FInfo))
    throw std::runtime_error("CreateProcessW failed: " + std::to_string(GetLastError()));
}

TProcess::~TProcess()
{
  if (Running()) {
    // A child still running is ended with exit code 99 and given up to 10 seconds to go before
    // both handles are closed.
    TerminateProcess(FInfo.hProcess, 99);
    WaitForSingleObject(FInfo.hProcess, 10000);
  }
  CloseHandle(FInfo.hThread);
  CloseHandle(FInfo.hProcess);
}

// A zero wait that times out means the process handle is not yet signalled, so the process is
// still running; any other result counts as not running.
bool TProcess::Running() const { return WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> TProcess::WaitForExit(DWORD TimeoutMs) const
{
  // Either a timeout or a failed wait gives an empty optional.
  if (WaitForSingleObject(FInfo.hProcess, TimeoutMs) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD Code = 0;
  GetExitCodeProcess(FInfo.hProcess, &Code);
  return Code;
}

// --- Windows ---------------------------------------------------------------

namespace {

template <class F>
void ForEachTopLevelWindow(F&& Visit)
{
  // The captureless lambda converts to the callback type, and the visitor's address travels
  // through LPARAM back to F*; returning TRUE keeps the enumeration going over every top-level
  // window.
  EnumWindows(
      [](HWND Window, LPARAM Data) -> BOOL {
        (*reinterpret_cast<F*>(Data))(Window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&Visit));
}

std::vector<HWND> Descendants(HWND Parent)
{
  std::vector<HWND> Result;
  // EnumChildWindows also visits children of children, so controls nested inside panels are
  // included.
  EnumChildWindows(
      Parent,
      [](HWND Window, LPARAM Data) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(Data)->push_back(Window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&Result));
  return Result;
}

DWORD ProcessOf(HWND Window)
{
  DWORD Id = 0;
  GetWindowThreadProcessId(Window, &Id);
  return Id;
}

}  // namespace

HWND FindProcessWindow(DWORD ProcessId, const wchar_t* ClassName, const wchar_t* Caption)
{
  HWND Found = nullptr;
  ForEachTopLevelWindow([&](HWND Window) {
    // Once a window is found, later windows are skipped; windows of other processes and hidden
    // ones never match.
    if (Found || ProcessOf(Window) != ProcessId || !IsWindowVisible(Window))
      return;
    if (ClassName && ClassOf(Window) != ClassName)
      return;
    if (Caption) {
      wchar_t Text[256] = {};
      // The window's own text, read without a message: the window's thread
      // may be busy.
      InternalGetWindowText(Window, Text, static_cast<int>(std::size(Text)));
      if (std::wstring(Text) != Caption)
        return;
    }
    Found = Window;
  });
  return Found;
}

std::vector<HWND> ForeignWindows(const std::vector<DWORD>& KnownProcesses)
{
  std::vector<HWND> Result;
  ForEachTopLevelWindow([&](HWND Window) {
    const DWORD Owner = ProcessOf(Window);
    if (IsWindowVisible(Window) &&
        std::find(KnownProcesses.begin(), KnownProcesses.end(), Owner) == KnownProcesses.end())
      Result.push_back(Window);
  });
  return Result;
}

std::optional<std::wstring> ReadText(HWND Window, DWORD TimeoutMs)
{
  DWORD_PTR Length = 0;
  if (!SendMessageTimeoutW(Window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, TimeoutMs, &Length))
    return std::nullopt;
  // One extra character leaves room for the terminator, since WM_GETTEXT's wParam counts it.
  std::wstring Text(Length + 1, L'\0');
  DWORD_PTR Copied = 0;
  if (!SendMessageTimeoutW(Window, WM_GETTEXT, Text.size(), reinterpret_cast<LPARAM>(Text.data()),
                           SMTO_NORMAL, TimeoutMs, &Copied))
    return std::nullopt;
  // The length may change between the two messages; taking the smaller of the copied count and the
  // first length keeps only characters that were actually written.
  Text.resize(std::min<std::size_t>(Copied, Length));
  return Text;
}

std::optional<int> ReadBarPosition(HWND Bar, DWORD TimeoutMs)
{
  DWORD_PTR Position = 0;
  if (!SendMessageTimeoutW(Bar, PBM_GETPOS, 0, 0, SMTO_NORMAL, TimeoutMs, &Position))
    return std::nullopt;
  return static_cast<int>(Position);
}

std::wstring ClassOf(HWND Window)
{
  wchar_t Name[128] = {};
  GetClassNameW(Window, Name, static_cast<int>(std::size(Name)));
  return Name;
}

RECT RectIn(HWND Ancestor, HWND Window)
{
  RECT Rect{};
  GetWindowRect(Window, &Rect);
  // The two POINTs of the RECT, top-left and bottom-right, are mapped from screen coordinates into
  // Ancestor's client coordinates.
  MapWindowPoints(HWND_DESKTOP, Ancestor, reinterpret_cast<POINT*>(&Rect), 2);
  return Rect;
}

// Posting returns at once, without waiting for the click handler to run.
void PostClick(HWND Button) { PostMessageW(Button, BM_CLICK, 0, 0); }

void PostKey(HWND Window, UINT VirtualKey)
{
  const UINT Scan = MapVirtualKeyW(VirtualKey, MAPVK_VK_TO_VSC);
  // lParam carries a repeat count of 1 and the scan code in bits 16 to 23; the key-up also sets
  // bit 30 (key was down) and bit 31 (being released).
  PostMessageW(Window, WM_KEYDOWN, VirtualKey, 1 | (Scan << 16));
  PostMessageW(Window, WM_KEYUP, VirtualKey, 1 | (Scan << 16) | (1u << 30) | (1u << 31));
}

// --- The mouse -------------------------------------------------------------

namespace {

void SendMouse(DWORD Flags, POINT At)
{
  INPUT Input{};
  Input.type = INPUT_MOUSE;
  const int Width = GetSystemMetrics(SM_CXSCREEN), Height = GetSystemMetrics(SM_CYSCREEN);
  // Absolute coordinates are scaled to 0..65535 across the primary screen with rounding; on a
  // 1920-pixel-wide screen x 0 gives 0 and x 1919 gives 65535.
  Input.mi.dx = static_cast<LONG>((At.x * 65535LL + Width / 2) / (Width - 1));
  Input.mi.dy = static_cast<LONG>((At.y * 65535LL + Height / 2) / (Height - 1));
  // MOUSEEVENTF_MOVE is always set, so every event also places the pointer at At.
  Input.mi.dwFlags = Flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  SendInput(1, &Input, sizeof Input);
}

std::pair<DWORD, DWORD> ButtonFlags(TMouse Button)
{
  switch (Button) {
  case TMouse::Left:
    return {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
  case TMouse::Right:
    return {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP};
  // Any button other than Left or Right is treated as the middle one.
  default:
    return {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP};
  }
}

// The injected input takes a moment to reach the other process's queue.
void Pause(int Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }

}  // namespace

void DragMouse(POINT From, POINT To, TMouse Button)
{
  const auto [Down, Up] = ButtonFlags(Button);
  SendMouse(0, From);
  Pause(60);
  SendMouse(Down, From);
  Pause(150);
  constexpr int Steps = 8;
  for (int Step = 1; Step <= Steps; ++Step) {
    // Eight equal steps with integer division end exactly at To; from (0,0) to (80,40) the first
    // step is (10,5).
    SendMouse(0, POINT{From.x + (To.x - From.x) * Step / Steps, From.y + (To.y - From.y) * Step / Steps});
    Pause(30);
  }
  Pause(100);
  SendMouse(Up, To);
  Pause(100);
}

void MoveMouse(POINT To)
{
  SendMouse(0, To);
  Pause(60);
}

void ClickMouse(POINT At, TMouse Button)
{
  const auto [Down, Up] = ButtonFlags(Button);
  SendMouse(0, At);
  Pause(60);
  SendMouse(Down, At);
  Pause(60);
  SendMouse(Up, At);
  Pause(60);
}

// --- The extraction window ---------------------------------------------------

std::optional<TExtractionWindow> TExtractionWindow::Find(HWND Form, std::wstring& Problem)
{
  TExtractionWindow Result;
  Result.Form = Form;
  // Top-left corners in the form's client area: the panel sits 2 pixels
  // inside the blue frame, the rest as laid out inside the panel.
  const struct {
    // A pointer to member lets one loop fill each HWND field of Result.
    HWND TExtractionWindow::*Member;
    const wchar_t* Name;
    int Left, Top;
  } Places[] = {
      {&TExtractionWindow::pnl1, L"pnl1", 0, 0},
      {&TExtractionWindow::pnl2, L"pnl2", 2, 2},
      {&TExtractionWindow::lblTitle, L"lblTitle", 2 + 3, 2 + 20},
      {&TExtractionWindow::lblTargetDir, L"lblTargetDir", 2 + 34, 2 + 64},
      {&TExtractionWindow::lblExtractingFile, L"lblExtractingFile", 2 + 34, 2 + 102},
      {&TExtractionWindow::pbExtract, L"pbExtract", 2 + 34, 2 + 134},
      {&TExtractionWindow::btnExecuteExtractedFile, L"btnExecuteExtractedFile", 2 + 34, 2 + 181},
      {&TExtractionWindow::btnOpenDir, L"btnOpenDir", 2 + 272, 2 + 181},
      {&TExtractionWindow::btnOK, L"btnOK", 2 + 428, 2 + 181},
      {&TExtractionWindow::btnExtractCancel, L"btnExtractCancel", 2 + 509, 2 + 180},
  };
  const std::vector<HWND> Children = Descendants(Form);
  for (const auto& Place : Places) {
    for (HWND Child : Children) {
      const RECT Rect = RectIn(Form, Child);
      // The first descendant in enumeration order whose corner matches exactly takes the place;
      // pnl1 is the one found at 0,0.
      if (Rect.left == Place.Left && Rect.top == Place.Top) {
        Result.*Place.Member = Child;
        break;
      }
    }
    if (!(Result.*Place.Member)) {
      // The message names the missing control and lists every descendant's class and top-left
      // corner, and the search stops at the first missing control.
      Problem = std::wstring(L"no control at the place of ") + Place.Name + L"; found:";
      for (HWND Child : Children) {
        const RECT Rect = RectIn(Form, Child);
        Problem += L" " + ClassOf(Child) + L"@" + std::to_wstring(Rect.left) + L"," +
                   std::to_wstring(Rect.top);
      }
      return std::nullopt;
    }
  }
  return Result;
}

// A label that did not answer in time reads as <no answer>, and the bar reads as -1.
std::wstring TExtractionWindow::Title() const { return ReadText(lblTitle).value_or(L"<no answer>"); }
std::wstring TExtractionWindow::TargetDir() const
{
  return ReadText(lblTargetDir).value_or(L"<no answer>");
}
std::wstring TExtractionWindow::ExtractingFile() const
{
  return ReadText(lblExtractingFile).value_or(L"<no answer>");
}
int TExtractionWindow::Bar() const { return ReadBarPosition(pbExtract).value_or(-1); }
// rfind from position 0 tests only whether the title starts with "All ".
bool TExtractionWindow::Finished() const { return Title().rfind(L"All ", 0) == 0; }
