#pragma once
// TZipFile, the archive reader: opens an archive, reads its catalogue, decodes
// entry names and extracts entries through the compression-handler table,
// reporting progress through OnProgress. Read side only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rtl/Stream.h"
#include "rtl/String.h"
#include "zip/ZipCompression.h"
#include "zip/ZipTypes.h"

class TCustomZStream;

// Called synchronously from inside Extract / ExtractAll:
// - FileName: the entry's full output path; Header: its local header record;
// - a deflated entry with data reports once per 65,536 bytes of compressed
//   input fetched (the first with Position 0), Position = uncompressed bytes
//   delivered so far;
// - every file entry reports once more at its end, after its data has been
//   copied and checked, Position = bytes written (the only report of a stored
//   or empty entry); folder entries report nothing.
// An exception thrown by the handler ends the extraction.
using TZipProgressEvent =
    std::function<void(TZipFile* Sender, const String& FileName, const TZipHeader& Header, std::int64_t Position)>;

class TZipFile {
public:
  TZipFile();
  ~TZipFile();
  TZipFile(const TZipFile&) = delete;
  TZipFile& operator=(const TZipFile&) = delete;

  // Catalogue (ZipCatalogue.cpp)

  // zmRead opens the file read-only, denying others write access. A file that
  // cannot be opened raises EFOpenError; a failed open leaves the object closed.
  void Open(const String& ZipFileName, TZipMode OpenMode);
  // Reads the caller's stream from its current position; the caller keeps it.
  void Open(TStream& ZipFileStream, TZipMode OpenMode);
  void Close();

  TZipMode Mode() const { return FMode; }
  // These raise EZipException "File must be open" on a closed object, and
  // EArgumentOutOfRangeException for an index outside the catalogue.
  std::int32_t FileCount() const;
  String FileName(std::int32_t Index) const;       // the central name, decoded
  TZipHeader FileInfo(std::int32_t Index) const;   // a copy
  std::vector<TZipHeader> FileInfos() const;
  std::vector<String> FileNames() const;
  String FileComment(std::int32_t Index) const;
  String Comment() const;
  bool UTF8Support() const { return FUTF8Support; }
  // Refused outside the write side: EZipException "File must be open for writing".
  void SetUTF8Support(bool Value);
  // First entry whose decoded name equals FileName with ASCII letters folded; -1 if none.
  std::int32_t IndexOf(const String& FileName) const;

  // Whether the named file has an end-of-central-directory record.
  static bool IsValid(const String& ZipFileName);
  // Open, ExtractAll into Path, Close.
  static void ExtractZipFile(const String& ZipFileName, const String& Path,
                             TZipProgressEvent ZipProgress = nullptr);

  // Names (ZipNames.cpp)

  // The Info-ZIP Unicode Path extra field of AHeader, when its CRC-32 matches
  // AHeader's own name bytes.
  static bool GetUTF8PathFromExtraField(const TZipHeader& AHeader, String& AFileName);

  // Handlers
  static void RegisterCompressionHandler(TZipCompression Compression, TStreamConstructor CompressStream,
                                         TStreamConstructor DecompressStream) {
    ::RegisterCompressionHandler(Compression, std::move(CompressStream), std::move(DecompressStream));
  }

  // Extraction (ZipExtract.cpp)

  // Every entry in catalogue order into the folder Path, keeping folders.
  void ExtractAll(const String& Path);
  // FileName as stored in the archive ('/' separators), found by IndexOf.
  void Extract(const String& FileName, const String& Path, bool CreateSubdirs = true);
  void Extract(std::int32_t Index, const String& Path, bool CreateSubdirs = true);
  // The whole uncompressed entry, its CRC-32 checked.
  void Read(const String& FileName, TBytes& Bytes);
  void Read(std::int32_t Index, TBytes& Bytes);
  // The entry's uncompressed data as a stream reading straight from the
  // archive stream (one at a time); LocalHeader receives the local header.
  std::unique_ptr<TStream> Read(const String& FileName, TZipHeader& LocalHeader);
  std::unique_ptr<TStream> Read(std::int32_t Index, TZipHeader& LocalHeader);

  const TZipProgressEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TZipProgressEvent Value) { FOnProgress = std::move(Value); }

private:
  // ZipCatalogue.cpp
  bool FindEndRecord(TZipEndRecord& EndRecord);
  void ReadCentralDirectory();
  void CheckOpen() const;
  const TZipHeader& Entry(std::int32_t Index) const;

  // ZipNames.cpp
  String DecodeZipText(const TBytes& Bytes) const;
  String GetEntryPath(std::int32_t Index, const TZipHeader& LocalHeader) const;

  // ZipExtract.cpp
  void CheckOpenForReading() const;
  // Extract with the target folder already made absolute (once per ExtractAll).
  void ExtractTo(std::int32_t Index, const String& Path, const String& FullTarget, bool CreateSubdirs);
  TZipHeader ReadLocalHeader(std::int32_t Index);
  void DoDecompressionProgress(TCustomZStream& Sender);

  TZipMode FMode = zmClosed;
  TStream* FStream = nullptr;               // the stream being read; not owned
  std::unique_ptr<TFileStream> FFileStream; // set when opened by file name
  std::int64_t FStartFileData = 0;          // stream position at Open
  std::int64_t FEndFileData = 0;            // the directory offset
  std::vector<TZipHeader> FFiles;           // the catalogue, in directory order
  TBytes FComment;
  bool FUTF8Support = true;
  TZipProgressEvent FOnProgress;
  String FCurrentFile;                      // output path of the entry being written
  TZipHeader FCurrentHeader;                // local header of the entry being extracted
};
