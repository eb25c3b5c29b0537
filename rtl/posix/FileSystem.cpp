/*
 * Gives the portable file-system calls a POSIX body: paths arrive in Windows form and pass through
 * PosixPath, the current folder comes back with backslashes, and ExpandFileName resolves paths on
 * one root so ForceDirectories can climb them. Times pass between local calendar fields and
 * time_t, and attributes map to and from permission bits.
 */
#include "rtl/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/posix/PosixPath.h"

bool FileExists(const String& Path) {
  struct stat st;
  return !Path.empty() && ::stat(PosixPath(Path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const String& Path) {
  struct stat st;
  return !Path.empty() && ::stat(PosixPath(Path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

String GetCurrentDir() {
  std::vector<char> Buf(4096);
  while (!::getcwd(Buf.data(), Buf.size())) {
    // Errors other than a too-small buffer fall back to the root.
    if (errno != ERANGE) return u"\\";
    Buf.resize(Buf.size() * 2);
  }
  String Dir = StrFromUtf8(Buf.data());
  for (char16_t& c : Dir)
    if (c == u'/') c = u'\\';
  return Dir;
}

// The Windows rules on a tree with one root: '\' and '/' separate, a path
// that starts with a separator is absolute, "." is dropped, ".." climbs and
// stops at the root. A final separator is kept.
String ExpandFileName(const String& Path) {
  String Full = Path;
  if (Full.empty() || (Full[0] != u'\\' && Full[0] != u'/')) Full = GetCurrentDir() + u"\\" + Full;
  std::vector<String> Parts;
  String Part;
  auto Flush = [&] {
    if (Part == u"..") {
      if (!Parts.empty()) Parts.pop_back();
    } else if (!Part.empty() && Part != u".") {
      Parts.push_back(Part);
    }
    Part.clear();
  };
  for (char16_t c : Full) {
    if (c == u'\\' || c == u'/') Flush();
    else Part.push_back(c);
  }
  Flush();
  String Out;
  for (const String& p : Parts) Out += u"\\" + p;
  // An empty result is the root; the final-separator test looks at the caller's Path, so an empty
  // Path gets none.
  if (Out.empty() || (!Path.empty() && (Path.back() == u'\\' || Path.back() == u'/'))) Out += u"\\";
  return Out;
}

bool ForceDirectories(const String& Path) {
  if (Path.empty()) return false;
  String Dir = ExpandFileName(Path);
  while (Dir.size() > 1 && Dir.back() == u'\\') Dir.pop_back();
  if (DirectoryExists(Dir)) return true;
  const String Parent = ExtractFilePath(Dir);
  // Stops at the root, and the size test ends the recursion when the parent is not shorter; "\a\b"
  // with neither present makes "/a" first, then "/a/b".
  if (Parent.size() > 1 && Parent.size() < Dir.size() && !ForceDirectories(Parent)) return false;
  // A failed mkdir still counts when the folder exists by then.
  return ::mkdir(PosixPath(Dir).c_str(), 0777) == 0 || DirectoryExists(Dir);
}

void CreateDirectoryChain(const String& Path) {
  if (!ForceDirectories(Path))
    throw EInOutError(u"Unable to create directory \"" + Path + u"\". " + SysErrorMessage(errno));
}

void SetFileTimesLocal(const String& Path, const TDateTime& Local) {
  std::tm t{};
  t.tm_year = Local.Year - 1900;
  t.tm_mon = Local.Month - 1;
  t.tm_mday = Local.Day;
  t.tm_hour = Local.Hour;
  t.tm_min = Local.Minute;
  t.tm_sec = Local.Second;
  // -1 lets mktime decide from the zone rules whether daylight saving applies.
  t.tm_isdst = -1;
  // Entries of one archive mostly share a few times; mktime reads the zone each call.
  thread_local TDateTime LastLocal{};
  thread_local std::time_t LastWhen = -1;
  const bool Same = LastLocal.Year == Local.Year && LastLocal.Month == Local.Month && LastLocal.Day == Local.Day &&
                    LastLocal.Hour == Local.Hour && LastLocal.Minute == Local.Minute && LastLocal.Second == Local.Second;
  // The cache is per thread, so it needs no lock; Millisecond is not compared because mktime works
  // in whole seconds.
  const std::time_t When = Same ? LastWhen : std::mktime(&t);
  LastLocal = Local;
  LastWhen = When;
  if (When == static_cast<std::time_t>(-1)) return;
  // No creation time here; the last-write time is the one that carries over.
  struct timespec Times[2];
  Times[0].tv_nsec = UTIME_OMIT;
  Times[0].tv_sec = 0;
  Times[1].tv_sec = When;
  // Milliseconds become nanoseconds: 250 gives 250000000.
  Times[1].tv_nsec = Local.Millisecond * 1000000L;
  ::utimensat(AT_FDCWD, PosixPath(Path).c_str(), Times, 0);
}

static TDateTime FromTimeT(std::time_t When) {
  std::tm t{};
  ::localtime_r(&When, &t);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0};
}

TFileTimes GetFileTimesLocal(const String& Path) {
  struct stat st;
  if (::stat(PosixPath(Path).c_str(), &st) != 0) return {false, {}, {}};
  const TDateTime Write = FromTimeT(st.st_mtime);
  // stat has no creation time, so the last-write time fills both fields.
  return {true, Write, Write};
}

bool SetFileAttributesWord(const String& Path, std::uint32_t Attributes) {
  const std::string P = PosixPath(Path);
  struct stat st;
  if (::stat(P.c_str(), &st) != 0) return false;
  mode_t Mode = st.st_mode & 07777;
  // Only the read-only bit matters: 0644 becomes 0444, and clearing it later adds only the owner's
  // write bit, giving 0644 again.
  Mode = (Attributes & faReadOnly) ? (Mode & ~0222) : (Mode | S_IWUSR);
  return ::chmod(P.c_str(), Mode) == 0;
}

std::uint32_t GetFileAttributesWord(const String& Path) {
  struct stat st;
  if (::stat(PosixPath(Path).c_str(), &st) != 0) return 0xFFFFFFFFu;
  std::uint32_t A = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
  if ((st.st_mode & 0222) == 0) A |= faReadOnly;
  return A;
}

String SysErrorMessage(int Code) { return StrFromUtf8(std::strerror(Code)); }
int GetLastOSError() { return errno; }
