// Extraction: local headers, entry streams, output paths, the copy with its
// CRC-32 check, file times and attributes, and the progress events.
#include <zlib.h>

#include <algorithm>

#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "zip/DosDateTime.h"
#include "zip/ZStream.h"
#include "zip/ZipFile.h"
#include "zip/ZipFormat.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// U+0000 to U+001F, '"', '<', '>' and '|' cannot stand in a path.
void CheckPathChars(const String& Path) {
  for (char16_t c : Path)
    if (c < 0x20 || c == u'"' || c == u'<' || c == u'>' || c == u'|')
      throw EArgumentException(SInvalidCharsInPath);
}

String JoinPath(const String& Path, const String& Part) {
  if (Path.empty()) return Part;
  if (Part.empty()) return Path;
  CheckPathChars(Path);
  CheckPathChars(Part);
  const char16_t Last = Path.back();
  return IsSeparator(Last) || Last == u':' ? Path + Part : Path + u'\\' + Part;
}

bool SamePathText(const char16_t* A, const char16_t* B, std::size_t Count) {
#ifdef _WIN32
  // File names on Windows compare without regard to case.
  auto Upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  for (std::size_t i = 0; i < Count; ++i)
    if (Upper(A[i]) != Upper(B[i])) return false;
  return true;
#else
  return std::equal(A, A + Count, B);
#endif
}

// Whether the absolute path Full is the folder Base or lies below it.
bool IsSameOrBelow(const String& Full, String Base) {
  const bool DriveRoot = Base.size() == 3 && Base[1] == u':';
  while (Base.size() > 1 && IsSeparator(Base.back()) && !DriveRoot) Base.pop_back();
  if (Full.size() < Base.size() || !SamePathText(Full.data(), Base.data(), Base.size())) return false;
  return Full.size() == Base.size() || IsSeparator(Base.back()) || IsSeparator(Full[Base.size()]);
}

// Refuses a rooted name, a drive name, or one whose "." and ".." lead out of
// the target folder (FullTarget, already absolute), as the platform resolves
// them (on Windows also device names and trailing dots). Returns OutPath
// resolved: the file that will be written.
String ResolveInsideTarget(const String& FullTarget, const String& Part, const String& OutPath, const String& Name) {
  const bool Rooted = (!Part.empty() && Part[0] == u'\\') || (Part.size() > 1 && Part[1] == u':');
  String Full = ExpandFileName(OutPath);
  if (Rooted || !IsSameOrBelow(Full, FullTarget))
    throw EZipException(u"The entry \"" + Name + u"\" would be written outside the target folder");
  return Full;
}

String FullTargetOf(const String& Path) { return Path.empty() ? GetCurrentDir() : ExpandFileName(Path); }

String CrcErrorText(const String& Name) { return u"CRC-32 mismatch in the entry \"" + Name + u"\""; }

// Copies exactly Size bytes in pieces of at most 61,440, each read and written
// in full, and checks their CRC-32 once all of them have been copied.
void CopyEntryData(TStream& From, TStream& To, std::uint32_t Size, std::uint32_t ExpectedCrc, const String& Name) {
  uLong Crc = crc32(0, nullptr, 0);
  if (Size > 0) {
    const auto Piece = static_cast<std::int32_t>(std::min<std::uint32_t>(Size, TStream::CopyPieceSize));
    const auto Buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(Piece));
    for (std::uint32_t Left = Size; Left > 0;) {
      const auto n = static_cast<std::int32_t>(std::min<std::uint32_t>(Left, static_cast<std::uint32_t>(Piece)));
      From.ReadBuffer(Buffer.get(), n);
      Crc = crc32(Crc, Buffer.get(), static_cast<uInt>(n));
      To.WriteBuffer(Buffer.get(), n);
      Left -= static_cast<std::uint32_t>(n);
    }
  }
  if (static_cast<std::uint32_t>(Crc) != ExpectedCrc) throw EZipException(CrcErrorText(Name));
}

} // namespace

void TZipFile::CheckOpenForReading() const {
  if (FMode != zmRead && FMode != zmReadWrite) throw EZipException(SZipNotOpenForReading);
}

void TZipFile::ExtractAll(const String& Path) {
  CheckOpenForReading();
  const auto Count = static_cast<std::int32_t>(FFiles.size());
  const String FullTarget = FullTargetOf(Path);
  for (std::int32_t Index = 0; Index < Count; ++Index) ExtractTo(Index, Path, FullTarget, true);
}

void TZipFile::Extract(const String& FileName, const String& Path, bool CreateSubdirs) {
  Extract(IndexOf(FileName), Path, CreateSubdirs);
}

void TZipFile::Extract(std::int32_t Index, const String& Path, bool CreateSubdirs) {
  ExtractTo(Index, Path, FullTargetOf(Path), CreateSubdirs);
}

void TZipFile::ExtractTo(std::int32_t Index, const String& Path, const String& FullTarget, bool CreateSubdirs) {
  TZipHeader LocalHeader;
  const std::unique_ptr<TStream> EntryStream = Read(Index, LocalHeader);
  // Whatever happens from here on, the entry ends with the progress context
  // empty and then its stream freed.
  struct TProgressContext {
    TZipFile& Zip;
    ~TProgressContext() {
      Zip.FCurrentFile.clear();
      Zip.FCurrentHeader = TZipHeader();
    }
  } Context{*this};
  FCurrentHeader = LocalHeader;
  // What the central header decides: the size to copy, its CRC-32, the attributes.
  const TZipHeader& Central = FFiles[static_cast<std::size_t>(Index)];
  const std::uint32_t Size = Central.UncompressedSize, Crc = Central.CRC32;
  const bool FromMsDos = (Central.MadeByVersion >> 8) == 0;
  const std::uint32_t Attributes = Central.ExternalAttributes & 0xFF & ~0x08u; // without the volume-label bit

  const String Name = GetEntryPath(Index, LocalHeader);
  const String Part = CreateSubdirs ? Name : ExtractFileName(Name);
  const String OutPath = JoinPath(Path, Part);
  // The resolved path is the one the system would resolve OutPath to; on
  // POSIX it also keeps "a\..\b" from depending on whether a folder a exists.
  const String FullPath = ResolveInsideTarget(FullTarget, Part, OutPath, Name);
  if (CreateSubdirs && !ExtractFilePath(OutPath).empty()) CreateDirectoryChain(ExtractFilePath(FullPath));
  // A folder entry, and an entry with no name to write under, make no file.
  if (Part.empty() || OutPath.back() == u'\\') return;

  {
    TFileStream Out(FullPath, fmCreate | fmShareExclusive);
    FCurrentFile = OutPath;
    CopyEntryData(*EntryStream, Out, Size, Crc, Name);
    if (FOnProgress) FOnProgress(this, FCurrentFile, FCurrentHeader, Out.Position());
  }
  FCurrentFile.clear();

  TDateTime Modified;
  if (TryDosDateTimeToDateTime(LocalHeader.ModifiedDateTime, Modified)) SetFileTimesLocal(FullPath, Modified);
  if (FromMsDos) SetFileAttributesWord(FullPath, Attributes);
}

TZipHeader TZipFile::ReadLocalHeader(std::int32_t Index) {
  FStream->SetPosition(FStartFileData + FFiles[static_cast<std::size_t>(Index)].LocalHeaderOffset);
  if (ReadZipSignature(*FStream) != SignatureLocalHeader) throw EZipException(SZipInvalidLocalHeader);
  TZipHeader H; // the fields a local header lacks stay 0 or empty
  ReadZipField(*FStream, H.RequiredVersion);
  ReadZipField(*FStream, H.Flag);
  ReadZipField(*FStream, H.CompressionMethod);
  ReadZipField(*FStream, H.ModifiedDateTime);
  ReadZipField(*FStream, H.CRC32);
  ReadZipField(*FStream, H.CompressedSize);
  ReadZipField(*FStream, H.UncompressedSize);
  ReadZipField(*FStream, H.FileNameLength);
  ReadZipField(*FStream, H.ExtraFieldLength);
  ReadZipField(*FStream, H.FileName, H.FileNameLength);
  ReadZipField(*FStream, H.ExtraField, H.ExtraFieldLength);
  return H;
}

std::unique_ptr<TStream> TZipFile::Read(const String& FileName, TZipHeader& LocalHeader) {
  return Read(IndexOf(FileName), LocalHeader);
}

std::unique_ptr<TStream> TZipFile::Read(std::int32_t Index, TZipHeader& LocalHeader) {
  CheckOpenForReading();
  if (Index < 0 || static_cast<std::size_t>(Index) >= FFiles.size()) throw EZipException(SZipFileNotFound);
  LocalHeader = ReadLocalHeader(Index);
  // The key is the method's low byte: 264 is looked up as 8.
  const auto Method = static_cast<TZipCompression>(FFiles[static_cast<std::size_t>(Index)].CompressionMethod & 0xFF);
  const TStreamConstructor& Decompress = FindCompressionHandler(Method).second;
  if (!Decompress) throw EListError(SItemNotFound);
  std::unique_ptr<TStream> Stream = Decompress(*FStream, *this, LocalHeader);
  if (auto* Inflate = dynamic_cast<TZDecompressionStream*>(Stream.get())) {
    Inflate->SetOnProgress([this](TCustomZStream& Sender) { DoDecompressionProgress(Sender); });
    // Only a read-size bound: a size that is too small costs a second read, never data.
    Inflate->SetExpectedInput(FFiles[static_cast<std::size_t>(Index)].CompressedSize);
  }
  return Stream;
}

void TZipFile::DoDecompressionProgress(TCustomZStream& Sender) {
  if (FOnProgress) FOnProgress(this, FCurrentFile, FCurrentHeader, Sender.Position());
}

void TZipFile::Read(const String& FileName, TBytes& Bytes) {
  Bytes.clear();
  Read(IndexOf(FileName), Bytes);
}

void TZipFile::Read(std::int32_t Index, TBytes& Bytes) {
  Bytes.clear();
  TZipHeader LocalHeader;
  const std::unique_ptr<TStream> Stream = Read(Index, LocalHeader);
  const TZipHeader& Central = FFiles[static_cast<std::size_t>(Index)];
  const std::uint32_t Size = Central.UncompressedSize, ExpectedCrc = Central.CRC32;
  // Grown piece by piece, so that a size the data does not back up costs no memory.
  uLong Crc = crc32(0, nullptr, 0);
  for (std::size_t Done = 0; Done < Size;) {
    const std::size_t n = std::min<std::size_t>(Size - Done, TStream::CopyPieceSize);
    Bytes.resize(Done + n);
    ReadZipBytes(*Stream, Bytes.data() + Done, static_cast<std::int64_t>(n));
    Crc = crc32(Crc, Bytes.data() + Done, static_cast<uInt>(n));
    Done += n;
  }
  if (static_cast<std::uint32_t>(Crc) != ExpectedCrc) throw EZipException(CrcErrorText(GetEntryPath(Index, LocalHeader)));
}
