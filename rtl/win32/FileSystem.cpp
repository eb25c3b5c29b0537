/*
 * Gives the portable file-system calls a Win32 body on the wide-character API, passing String's
 * UTF-16 units directly as wchar_t. The system expands paths, ForceDirectories climbs parents
 * recursively, and times pass between local calendar fields and FILETIME through the current time
 * zone.
 */
#include "rtl/FileSystem.h"

#include <windows.h>

#include "rtl/Exceptions.h"

static LPCWSTR W(const String& S) { return reinterpret_cast<LPCWSTR>(S.c_str()); }

bool FileExists(const String& Path) {
  const DWORD A = ::GetFileAttributesW(W(Path));
  if (A == INVALID_FILE_ATTRIBUTES || (A & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (!(A & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  // A link counts when what it points to exists: opening follows it.
  HANDLE h = ::CreateFileW(W(Path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  // Access 0 asks for no rights, so the open only tests that the link's target can be reached.
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

bool DirectoryExists(const String& Path) {
  const DWORD A = ::GetFileAttributesW(W(Path));
  return A != INVALID_FILE_ATTRIBUTES && (A & FILE_ATTRIBUTE_DIRECTORY);
}

String ExpandFileName(const String& Path) {
  if (Path.empty()) return GetCurrentDir();
  // The first call returns the size needed including the terminator; the second returns the length
  // without it, which the resize keeps.
  DWORD n = ::GetFullPathNameW(W(Path), 0, nullptr, nullptr);
  // A path the system cannot expand is returned unchanged.
  if (n == 0) return Path;
  String Out(n, u'\0');
  n = ::GetFullPathNameW(W(Path), n, reinterpret_cast<LPWSTR>(Out.data()), nullptr);
  Out.resize(n);
  return Out;
}

String GetCurrentDir() {
  DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  String Out(n, u'\0');
  n = ::GetCurrentDirectoryW(n, reinterpret_cast<LPWSTR>(Out.data()));
  Out.resize(n);
  return Out;
}

bool ForceDirectories(const String& Path) {
  if (Path.empty()) return false;
  String Dir = ExpandFileName(Path);
  while (Dir.size() > 3 && Dir.back() == u'\\') Dir.pop_back();
  // A drive ("C:", "\\?\C:") is a folder only with its root backslash.
  if (DirectoryExists(Dir) || (Dir.back() == u':' && DirectoryExists(Dir + u"\\"))) return true;
  String Parent = ExtractFilePath(Dir);
  // Drops the parent's final separator except on a three-unit root such as "C:\".
  if (Parent.size() > 3 && Parent.back() == u'\\') Parent.pop_back();
  // The size test stops the recursion: a missing drive "X:" is its own parent, so it goes straight
  // to CreateDirectoryW and fails.
  if (!Parent.empty() && Parent.size() < Dir.size() && !ForceDirectories(Parent)) return false;
  return ::CreateDirectoryW(W(Dir), nullptr) || DirectoryExists(Dir);
}

void CreateDirectoryChain(const String& Path) {
  if (!ForceDirectories(Path)) {
    // Read at once so that a later call cannot replace the error of the failed one.
    const int Code = static_cast<int>(::GetLastError());
    throw EInOutError(u"Unable to create directory \"" + Path + u"\". " + SysErrorMessage(Code));
  }
}

static bool ToFileTime(const TDateTime& Local, FILETIME& Out) {
  SYSTEMTIME L{}, U{};
  L.wYear = static_cast<WORD>(Local.Year);
  L.wMonth = static_cast<WORD>(Local.Month);
  L.wDay = static_cast<WORD>(Local.Day);
  L.wHour = static_cast<WORD>(Local.Hour);
  L.wMinute = static_cast<WORD>(Local.Minute);
  L.wSecond = static_cast<WORD>(Local.Second);
  L.wMilliseconds = static_cast<WORD>(Local.Millisecond);
  // nullptr selects the current time zone, with its daylight rules for that date.
  return ::TzSpecificLocalTimeToSystemTime(nullptr, &L, &U) && ::SystemTimeToFileTime(&U, &Out);
}

void SetFileTimesLocal(const String& Path, const TDateTime& Local) {
  FILETIME T;
  if (!ToFileTime(Local, T)) return;
  // FILE_FLAG_BACKUP_SEMANTICS lets the handle open a folder as well as a file.
  HANDLE h = ::CreateFileW(W(Path), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // Failures stay silent; the creation time is set first, then the last-write time, and the access
  // time is left alone.
  if (h == INVALID_HANDLE_VALUE) return;
  ::SetFileTime(h, &T, nullptr, nullptr);
  ::SetFileTime(h, nullptr, nullptr, &T);
  ::CloseHandle(h);
}

static TDateTime ToLocal(const FILETIME& F) {
  SYSTEMTIME U{}, L{};
  ::FileTimeToSystemTime(&F, &U);
  ::SystemTimeToTzSpecificLocalTime(nullptr, &U, &L);
  return {L.wYear, L.wMonth, L.wDay, L.wHour, L.wMinute, L.wSecond, L.wMilliseconds};
}

TFileTimes GetFileTimesLocal(const String& Path) {
  WIN32_FILE_ATTRIBUTE_DATA D;
  if (!::GetFileAttributesExW(W(Path), GetFileExInfoStandard, &D)) return {false, {}, {}};
  return {true, ToLocal(D.ftCreationTime), ToLocal(D.ftLastWriteTime)};
}

bool SetFileAttributesWord(const String& Path, std::uint32_t Attributes) {
  return ::SetFileAttributesW(W(Path), Attributes) != 0;
}

std::uint32_t GetFileAttributesWord(const String& Path) { return ::GetFileAttributesW(W(Path)); }

String SysErrorMessage(int Code) {
  wchar_t* Buf = nullptr;
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, static_cast<DWORD>(Code), 0, reinterpret_cast<LPWSTR>(&Buf), 0, nullptr);
  // On failure FormatMessageW returns 0 and the string stays empty.
  String Out(reinterpret_cast<const char16_t*>(Buf), n);
  // The system allocated Buf because of FORMAT_MESSAGE_ALLOCATE_BUFFER; system texts end in a line
  // break, trimmed below.
  if (Buf) ::LocalFree(Buf);
  while (!Out.empty() && (Out.back() == u'\r' || Out.back() == u'\n' || Out.back() == u' ')) Out.pop_back();
  return Out;
}

int GetLastOSError() { return static_cast<int>(::GetLastError()); }
