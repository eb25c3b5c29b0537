// Opening and closing an archive, the end-record search, the central
// directory and the catalogue queries.
//
// The write side of TZipFile is not built: zmReadWrite and zmWrite open and
// load as the read side does, and Close writes nothing back.
#include <algorithm>
#include <cstring>

#include "rtl/Exceptions.h"
#include "zip/ZipFile.h"
#include "zip/ZipFormat.h"

TZipFile::TZipFile() = default;

TZipFile::~TZipFile() { Close(); }

void TZipFile::Open(const String& ZipFileName, TZipMode OpenMode) {
  Close();
  std::uint16_t FileMode;
  switch (OpenMode) {
    case zmRead: FileMode = fmOpenRead | fmShareDenyWrite; break;
    case zmReadWrite: FileMode = fmOpenReadWrite | fmShareDenyWrite; break;
    case zmWrite: FileMode = fmCreate | fmShareDenyWrite; break;
    default: throw EZipException(SZipInvalidArgument);
  }
  auto File = std::make_unique<TFileStream>(ZipFileName, FileMode);
  Open(*File, OpenMode); // a failure frees the file stream, closing the file
  FFileStream = std::move(File);
}

void TZipFile::Open(TStream& ZipFileStream, TZipMode OpenMode) {
  Close();
  if (OpenMode == zmClosed) throw EZipException(SZipInvalidArgument);
  if (OpenMode == zmRead && ZipFileStream.Size() == 0) throw EZipException(SZipStreamReadError);
  FStream = &ZipFileStream;
  FStartFileData = ZipFileStream.Position();
  if (OpenMode == zmRead || OpenMode == zmReadWrite) {
    try {
      ReadCentralDirectory();
    } catch (...) {
      FStream = nullptr;
      throw;
    }
  }
  FMode = OpenMode;
}

void TZipFile::Close() {
  FMode = zmClosed;
  FFiles.clear();
  FStream = nullptr;
  std::unique_ptr<TFileStream> File = std::move(FFileStream);
}

// The end record stands in the last 65,535 bytes (22 fixed bytes and a comment
// of at most 65,513). The tail is searched backwards in windows of 1,027 bytes
// that overlap by 4, so that a signature across two windows is still seen; the
// candidate nearest the end wins. A signature with fewer than 18 bytes behind
// it is passed over.
bool TZipFile::FindEndRecord(TZipEndRecord& EndRecord) {
  constexpr std::int64_t WindowSize = 1027, WindowStep = 1023, MaxTail = 0xFFFF, RecordSize = 22;
  const std::int64_t Size = FStream->Size();
  const std::int64_t Lowest = Size - std::min(Size, MaxTail);
  std::uint8_t Window[WindowSize];
  for (std::int64_t Start = Size - std::min(WindowSize, Size - Lowest);; Start = std::max(Start - WindowStep, Lowest)) {
    const std::int64_t Length = std::min(WindowSize, Size - Start);
    FStream->SetPosition(Start);
    ReadZipBytes(*FStream, Window, Length);
    for (std::int64_t i = std::min(Length, Size - RecordSize - Start + 4) - 4; i >= 0; --i) {
      if (GetU32(Window + i) != SignatureEndRecord) continue;
      const std::int64_t At = Start + i;
      std::uint8_t Fields[RecordSize - 4];
      if (i + RecordSize <= Length) {
        std::memcpy(Fields, Window + i + 4, sizeof Fields);
      } else {
        FStream->SetPosition(At + 4);
        ReadZipBytes(*FStream, Fields, sizeof Fields);
      }
      EndRecord.DiskIndex = GetU16(Fields);
      EndRecord.DirectoryDiskIndex = GetU16(Fields + 2);
      EndRecord.DiskEntryCount = GetU16(Fields + 4);
      EndRecord.DirectoryEntryCount = GetU16(Fields + 6);
      EndRecord.DirectorySize = GetU32(Fields + 8);
      EndRecord.DirectoryOffset = GetU32(Fields + 12);
      EndRecord.ArchiveCommentLength = GetU16(Fields + 16);
      // The comment may run past the end of the stream: its missing tail stays zero.
      FComment.assign(EndRecord.ArchiveCommentLength, 0);
      if (!FComment.empty()) {
        FStream->SetPosition(At + RecordSize);
        for (std::int32_t Got = 0, n; Got < static_cast<std::int32_t>(FComment.size()); Got += n)
          if ((n = FStream->Read(FComment.data() + Got, static_cast<std::int32_t>(FComment.size()) - Got)) <= 0) break;
      }
      return true;
    }
    if (Start == Lowest) return false;
  }
}

void TZipFile::ReadCentralDirectory() {
  FFiles.clear();
  const std::int64_t Size = FStream->Size();
  if (Size == 0) return;
  TZipEndRecord EndRecord;
  if (!FindEndRecord(EndRecord)) throw EZipException(SZipErrorRead);
  FStream->SetPosition(EndRecord.DirectoryOffset);
  FEndFileData = EndRecord.DirectoryOffset;
  // A central header takes at least 46 bytes: a lying count reserves no more than the stream could hold.
  FFiles.reserve(std::min<std::int64_t>(EndRecord.DirectoryEntryCount, Size / 46));
  for (int i = 0; i < EndRecord.DirectoryEntryCount; ++i) {
    if (ReadZipSignature(*FStream) != SignatureCentralHeader) throw EZipException(SZipInvalidCentralHeader);
    TZipHeader& H = FFiles.emplace_back();
    ReadZipField(*FStream, H.MadeByVersion);
    ReadZipField(*FStream, H.RequiredVersion);
    ReadZipField(*FStream, H.Flag);
    ReadZipField(*FStream, H.CompressionMethod);
    ReadZipField(*FStream, H.ModifiedDateTime);
    ReadZipField(*FStream, H.CRC32);
    ReadZipField(*FStream, H.CompressedSize);
    ReadZipField(*FStream, H.UncompressedSize);
    ReadZipField(*FStream, H.FileNameLength);
    ReadZipField(*FStream, H.ExtraFieldLength);
    ReadZipField(*FStream, H.FileCommentLength);
    ReadZipField(*FStream, H.DiskNumberStart);
    ReadZipField(*FStream, H.InternalAttributes);
    ReadZipField(*FStream, H.ExternalAttributes);
    ReadZipField(*FStream, H.LocalHeaderOffset);
    ReadZipField(*FStream, H.FileName, H.FileNameLength);
    ReadZipField(*FStream, H.ExtraField, H.ExtraFieldLength);
    ReadZipField(*FStream, H.FileComment, H.FileCommentLength);
    // Archive-wide: one entry without the UTF-8 flag makes every name code page 437.
    if ((H.Flag & ZipFlagUtf8) == 0) FUTF8Support = false;
  }
}

void TZipFile::CheckOpen() const {
  if (FMode == zmClosed) throw EZipException(SZipNotOpen);
}

const TZipHeader& TZipFile::Entry(std::int32_t Index) const {
  CheckOpen();
  if (Index < 0 || static_cast<std::size_t>(Index) >= FFiles.size())
    throw EArgumentOutOfRangeException(SArgumentOutOfRange);
  return FFiles[static_cast<std::size_t>(Index)];
}

std::int32_t TZipFile::FileCount() const {
  CheckOpen();
  return static_cast<std::int32_t>(FFiles.size());
}

String TZipFile::FileName(std::int32_t Index) const { return DecodeZipText(Entry(Index).FileName); }

TZipHeader TZipFile::FileInfo(std::int32_t Index) const { return Entry(Index); }

std::vector<TZipHeader> TZipFile::FileInfos() const {
  CheckOpen();
  return FFiles;
}

std::vector<String> TZipFile::FileNames() const {
  CheckOpen();
  std::vector<String> Names;
  Names.reserve(FFiles.size());
  for (const TZipHeader& H : FFiles) Names.push_back(DecodeZipText(H.FileName));
  return Names;
}

String TZipFile::FileComment(std::int32_t Index) const { return DecodeZipText(Entry(Index).FileComment); }

String TZipFile::Comment() const {
  CheckOpen();
  return DecodeZipText(FComment);
}

void TZipFile::SetUTF8Support(bool Value) {
  if (Value == FUTF8Support) return;
  if (FMode != zmReadWrite && FMode != zmWrite) throw EZipException(SZipNotOpenForWriting);
  if (!FFiles.empty()) throw EZipException(SZipNotEmpty);
  FUTF8Support = Value;
}

static bool SameNameIgnoringAsciiCase(const String& A, const String& B) {
  auto Upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [&](char16_t x, char16_t y) {
           return Upper(x) == Upper(y);
         });
}

std::int32_t TZipFile::IndexOf(const String& FileName) const {
  for (std::size_t i = 0; i < FFiles.size(); ++i)
    if (SameNameIgnoringAsciiCase(DecodeZipText(FFiles[i].FileName), FileName)) return static_cast<std::int32_t>(i);
  return -1;
}

bool TZipFile::IsValid(const String& ZipFileName) {
  TZipFile Probe;
  try {
    Probe.FFileStream = std::make_unique<TFileStream>(ZipFileName, fmOpenRead | fmShareDenyWrite);
  } catch (const EStreamError&) {
    return false;
  }
  Probe.FStream = Probe.FFileStream.get();
  TZipEndRecord EndRecord;
  return Probe.FindEndRecord(EndRecord);
}

void TZipFile::ExtractZipFile(const String& ZipFileName, const String& Path, TZipProgressEvent ZipProgress) {
  TZipFile Zip;
  if (ZipProgress) Zip.SetOnProgress(std::move(ZipProgress));
  Zip.Open(ZipFileName, zmRead);
  Zip.ExtractAll(Path);
  Zip.Close();
}
