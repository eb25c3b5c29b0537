#pragma once
// File-system operations on Windows paths ('\' separators, drive letters).
// The POSIX back end maps '\' to '/' at the system call.
#include <cstdint>

#include "rtl/String.h"

// An existing file (not a folder); a link counts when its target exists.
bool FileExists(const String& Path);
bool DirectoryExists(const String& Path);

// Creates the folder and every missing folder above it, outermost first.
// Returns whether the folder exists afterwards; raises nothing.
bool ForceDirectories(const String& Path);

// Fails with EInOutError naming the folder when it cannot be created.
void CreateDirectoryChain(const String& Path);

// The absolute form with "." and ".." resolved as the platform resolves them
// (Windows: GetFullPathNameW, so device names and trailing dots follow its rules).
String ExpandFileName(const String& Path);
String GetCurrentDir();

struct TDateTime {
  int Year, Month, Day, Hour, Minute, Second, Millisecond;
  bool operator==(const TDateTime&) const = default;
};

// Sets the creation and then the last-write time from a local time; a time that
// cannot be set is left as it was. Raises nothing.
void SetFileTimesLocal(const String& Path, const TDateTime& Local);
struct TFileTimes {
  bool Valid;
  TDateTime CreationLocal, LastWriteLocal;
};
TFileTimes GetFileTimesLocal(const String& Path);

// MS-DOS / Windows attribute bits.
enum : std::uint32_t {
  faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faDirectory = 0x10,
  faArchive = 0x20, faDevice = 0x40, faNormal = 0x80,
};
// Returns whether the system took them. On POSIX only read-only maps (to the
// write bits); the others have no counterpart.
bool SetFileAttributesWord(const String& Path, std::uint32_t Attributes);
// INVALID (0xFFFFFFFF) when the file does not exist.
std::uint32_t GetFileAttributesWord(const String& Path);

// The text of the last system error, as the platform words it.
String SysErrorMessage(int Code);
int GetLastOSError();
