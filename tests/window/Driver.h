#pragma once
// Drives QeDuzUzur.exe's extraction window from another process, as a user
// would: reads what the window shows and presses its buttons through the
// window messages that work across processes (WM_GETTEXT, PBM_GETPOS,
// BM_CLICK, keys posted to the open menu), and moves the real mouse.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A host path as the build passes it, as a Windows path (Wine maps the host's
// root to drive Z:).
std::wstring WindowsPath(const std::string& HostPath);
std::wstring WindowsPath(const std::filesystem::path& Path);

// Polls Condition until it holds or TimeoutMs has passed; the last answer.
bool WaitUntil(const std::function<bool()>& Condition, DWORD TimeoutMs);

// A started process. The destructor ends it if it is still running, so a
// failed test leaves nothing behind.
class TProcess {
public:
  // Program's quoted path, a space and Arguments exactly as given (none
  // when empty) form the raw command line.
  TProcess(const std::wstring& Program, const std::wstring& Arguments);
  ~TProcess();
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  DWORD Id() const { return FInfo.dwProcessId; }
  bool Running() const;
  // The exit code once the process has ended, within TimeoutMs.
  std::optional<DWORD> WaitForExit(DWORD TimeoutMs) const;
  std::chrono::steady_clock::time_point Started() const { return FStarted; }

private:
  PROCESS_INFORMATION FInfo{};
  std::chrono::steady_clock::time_point FStarted;
};

// The visible top-level window of the process with this class (any when
// null) and caption (any when null); nullptr when there is none.
HWND FindProcessWindow(DWORD ProcessId, const wchar_t* ClassName, const wchar_t* Caption);
// Every visible top-level window of other processes than these.
std::vector<HWND> ForeignWindows(const std::vector<DWORD>& KnownProcesses);

// Answered by the window's thread; an empty optional when it did not answer
// within the time (it is busy, for example writing a large stored entry).
std::optional<std::wstring> ReadText(HWND Window, DWORD TimeoutMs = 10000);
std::optional<int> ReadBarPosition(HWND Bar, DWORD TimeoutMs = 10000);
std::wstring ClassOf(HWND Window);
// The window's rectangle in the client coordinates of Ancestor.
RECT RectIn(HWND Ancestor, HWND Window);

void PostClick(HWND Button);
// A key press and release posted to the window.
void PostKey(HWND Window, UINT VirtualKey);

enum class TMouse { Left, Right, Middle };
// Presses the button at From (screen coordinates), moves the pointer to To
// in steps, releases it there.
void DragMouse(POINT From, POINT To, TMouse Button);
void MoveMouse(POINT To);
void ClickMouse(POINT At, TMouse Button);

// The extraction window seen from outside. Its controls are found by where
// the layout puts them, so finding them checks the layout as well.
struct TExtractionWindow {
  HWND Form = nullptr;
  HWND pnl1 = nullptr, pnl2 = nullptr;
  HWND lblTitle = nullptr, lblTargetDir = nullptr, lblExtractingFile = nullptr;
  HWND pbExtract = nullptr;
  HWND btnExecuteExtractedFile = nullptr, btnOpenDir = nullptr, btnOK = nullptr,
       btnExtractCancel = nullptr;

  // Empty when a control is missing from its place; Problem says which.
  static std::optional<TExtractionWindow> Find(HWND Form, std::wstring& Problem);

  std::wstring Title() const;
  std::wstring TargetDir() const;
  std::wstring ExtractingFile() const;
  int Bar() const;
  // The finished state shows the count in the title.
  bool Finished() const;
};

// Caption of the extraction window, which is how a caller finds it.
inline constexpr const wchar_t* ExtractionCaption = L" Extracting files from archive...";
