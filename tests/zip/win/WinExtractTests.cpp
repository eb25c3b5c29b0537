// The reader against the real Win32 file system: times, attributes, sharing,
// and names that Windows itself resolves (device names, trailing dots, case).
#include <gtest/gtest.h>
#include <windows.h>

#include "rtl/Stream.h"
#include "tests/rtl/TempDir.h"
#include "tests/zip/ProgressRecorder.h"
#include "tests/zip/TestArchive.h"
#include "zip/ZipFile.h"

namespace {

// Reinterprets the String's 16-bit characters as wchar_t, which is also 16 bits on Windows, so the
// path can go straight to the W functions.
const wchar_t* W(const String& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// MadeBy defaults to 20, whose high byte 0 names the MS-DOS host; Attributes defaults to 0x20, the
// archive bit alone.
TTestEntry EntryMadeBy(std::string Name, std::uint16_t MadeBy = 20, std::uint32_t Attributes = 0x20) {
  TTestEntry E;
  E.Name = std::move(Name);
  E.Data = Bytes("content");
  E.MadeByVersion = MadeBy;
  E.ExternalAttributes = Attributes;
  return E;
}

// The recorder is attached before Open, so it sees every event of the ExtractAll that follows.
void ExtractInto(const TTestArchive& A, const String& Folder, TProgressRecorder* Progress = nullptr) {
  TMemoryStream s(A.Build());
  TZipFile z;
  if (Progress) Progress->Attach(z);
  z.Open(s, zmRead);
  z.ExtractAll(Folder);
}

// The entry's time is a local time, while the file system reports UTC, so the file's time is
// turned back into local time before its fields are compared.
SYSTEMTIME LocalTime(const FILETIME& Utc) {
  FILETIME Local;
  SYSTEMTIME t;
  FileTimeToLocalFileTime(&Utc, &Local);
  FileTimeToSystemTime(&Local, &t);
  return t;
}

TEST(WinExtract, CreationAndLastWriteTimesAreTheEntrysLocalTime) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {EntryMadeBy("dated.txt")};
  // Packed as an MS-DOS date and time: the year counts from 1980 in bits 25 and up, then month and
  // day, then hour and minute; seconds are stored halved, so the 29 in the low five bits means 58
  // seconds.
  A.Entries[0].ModifiedDateTime = (29u << 25 | 7u << 21 | 14u << 16) | (13u << 11 | 45u << 5 | 29u); // 2009-07-14 13:45:58
  ExtractInto(A, dir.Str());
  HANDLE h = CreateFileW(W(dir / "dated.txt"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME Created, Accessed, Written;
  ASSERT_TRUE(GetFileTime(h, &Created, &Accessed, &Written));
  CloseHandle(h);
  // Both the creation time and the last-write time must carry the entry's time; the access time is
  // not checked.
  for (const FILETIME& f : {Created, Written}) {
    const SYSTEMTIME t = LocalTime(f);
    EXPECT_EQ(t.wYear, 2009);
    EXPECT_EQ(t.wMonth, 7);
    EXPECT_EQ(t.wDay, 14);
    EXPECT_EQ(t.wHour, 13);
    EXPECT_EQ(t.wMinute, 45);
    EXPECT_EQ(t.wSecond, 58);
    EXPECT_EQ(t.wMilliseconds, 0);
  }
}

TEST(WinExtract, AttributesComeFromMsDosHostsOnly) {
  TTempDir dir;
  TTestArchive A;
  // The host is the high byte of MadeBy: 0 for the first four entries, 3 for the Unix one (mode in
  // the high 16 bits, 0x23 in the low bits), and 0x0B for the NTFS one, whose 0x23 must not be
  // applied either.
  A.Entries = {EntryMadeBy("ro.txt", 20, 0x21), EntryMadeBy("hidden.txt", 0x0014, 0x22), EntryMadeBy("sys.txt", 0x0A, 0x24),
               EntryMadeBy("label-bit.txt", 20, 0x28), EntryMadeBy("unix.txt", 0x0314, 0x81A40023), EntryMadeBy("ntfs.txt", 0x0B14, 0x23)};
  ExtractInto(A, dir.Str());
  // Only the low byte is compared, which holds the read-only, hidden, system, directory and
  // archive bits; higher bits the file system adds are ignored.
  auto Attr = [&](const char* Name) { return GetFileAttributesW(W(dir / Name)) & 0xFF; };
  EXPECT_EQ(Attr("ro.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(Attr("hidden.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(Attr("sys.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(Attr("label-bit.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE)); // 0x08 is cleared
  EXPECT_EQ(Attr("unix.txt") & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
  EXPECT_EQ(Attr("ntfs.txt") & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
  // Resets the attributes the extraction set; a read-only file cannot be deleted while the bit is
  // on.
  for (const char* Name : {"ro.txt", "hidden.txt", "sys.txt"}) SetFileAttributesW(W(dir / Name), FILE_ATTRIBUTE_NORMAL);
}

// The progress callback runs while the output file is still being written, so a read attempt from
// it must fail with a sharing violation; Error keeps the result of the last event.
TEST(WinExtract, TheOutputFileIsNotSharedWhileItIsWritten) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {EntryMadeBy("locked.txt")};
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  DWORD Error = 0;
  z.SetOnProgress([&](TZipFile*, const String& FileName, const TZipHeader&, std::int64_t) {
    HANDLE h = CreateFileW(W(FileName), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    Error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  });
  z.ExtractAll(dir.Str());
  EXPECT_EQ(Error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

// Writing is refused only while the archive is open; after Close, opening it with no sharing at
// all succeeds, so no handle is left behind.
TEST(WinExtract, TheArchiveIsOpenForReadingOnlyAndReleasedByClose) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {EntryMadeBy("a.txt")};
  WriteFileBytes(dir / "a.zip", A.Build());
  TZipFile z;
  z.Open(dir / "a.zip", zmRead);
  HANDLE Reader = CreateFileW(W(dir / "a.zip"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(Reader, INVALID_HANDLE_VALUE); // others may read
  if (Reader != INVALID_HANDLE_VALUE) CloseHandle(Reader);
  HANDLE Writer = CreateFileW(W(dir / "a.zip"), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(Writer, INVALID_HANDLE_VALUE); // but not write
  if (Writer != INVALID_HANDLE_VALUE) CloseHandle(Writer);
  z.Close();
  Writer = CreateFileW(W(dir / "a.zip"), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(Writer, INVALID_HANDLE_VALUE);
  if (Writer != INVALID_HANDLE_VALUE) CloseHandle(Writer);
}

// Each device name is refused, whether or not it has an extension-free suffix and in any case, and
// also one level down inside a subfolder.
TEST(WinExtract, DeviceNamesResolveOutsideTheFolderAndAreRefused) {
  for (const char* Device : {"CON", "nul", "sub/AUX", "COM1", "LPT1"}) {
    SCOPED_TRACE(Device);
    TTempDir dir;
    TTestArchive A;
    A.Entries = {EntryMadeBy(Device)};
    EXPECT_THROW(ExtractInto(A, dir.Str()), EZipException);
  }
}

TEST(WinExtract, TrailingDotsAndSpacesAreDroppedAsWindowsDropsThem) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {EntryMadeBy("name.txt."), EntryMadeBy("folder./inner.txt"), EntryMadeBy("spaced.txt  ")};
  TProgressRecorder Progress;
  ExtractInto(A, dir.Str(), &Progress);
  EXPECT_EQ(ReadFileBytes(dir / "name.txt"), Bytes("content"));
  EXPECT_EQ(ReadFileBytes(dir / "folder\\inner.txt"), Bytes("content"));
  EXPECT_EQ(ReadFileBytes(dir / "spaced.txt"), Bytes("content"));
  // The events name the path as joined, before the system resolved it.
  ASSERT_EQ(Progress.Events.size(), 3u);
  // The first two events give the untrimmed name; the third is not checked.
  EXPECT_EQ(Progress.Events[0].FileName, dir / "name.txt.");
  EXPECT_EQ(Progress.Events[1].FileName, dir / "folder.\\inner.txt");
}

TEST(WinExtract, OnlyDotsLeadNowhereNew) {
  // "..." resolves to the folder itself: no file can be made there.
  TTempDir dir;
  TTestArchive A;
  A.Entries = {EntryMadeBy("...")};
  EXPECT_ANY_THROW(ExtractInto(A, dir.Str()));
}

// "../TARGET" climbs out of "target" and back into it with another case, so x.txt is written;
// "../target2" really leaves the folder, so the second entry throws and target2 is never created.
TEST(WinExtract, TheFolderComparisonIgnoresCase) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {EntryMadeBy("../TARGET/x.txt"), EntryMadeBy("../target2/y.txt")};
  CreateDirectoryW(W(dir / "target"), nullptr);
  EXPECT_THROW(ExtractInto(A, dir / "target"), EZipException);
  EXPECT_EQ(ReadFileBytes(dir / "target\\x.txt"), Bytes("content"));
  EXPECT_EQ(GetFileAttributesW(W(dir / "target2")), INVALID_FILE_ATTRIBUTES);
}

// Covers a drive with a root, a drive-relative name, both kinds of rooted slash, and a UNC path.
TEST(WinExtract, DriveNamesAndRootedNamesAreRefused) {
  TTempDir dir;
  for (const char* Bad : {"C:/x.txt", "C:x.txt", "/x.txt", "\\x.txt", "//server/share/x.txt"}) {
    SCOPED_TRACE(Bad);
    TTestArchive A;
    A.Entries = {EntryMadeBy(Bad)};
    EXPECT_THROW(ExtractInto(A, dir.Str()), EZipException);
  }
}

} // namespace
