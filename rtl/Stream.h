#pragma once
// Seekable byte streams: the base with exact reads, exact writes and copies,
// a stream over a named file, and one over memory.
#include <cstdint>
#include <memory>

#include "rtl/String.h"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
  virtual ~TStream() = default;

  // Delivers up to Count bytes; fewer only at the end of the data.
  virtual std::int32_t Read(void* Buffer, std::int32_t Count) = 0;
  virtual std::int32_t Write(const void* Buffer, std::int32_t Count) = 0;
  virtual std::int32_t Read(TBytes& Buffer, std::int32_t Offset, std::int32_t Count);
  virtual std::int32_t Write(const TBytes& Buffer, std::int32_t Offset, std::int32_t Count);
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;
  // Generic form: remember the position, seek to the end, seek back.
  virtual std::int64_t GetSize();

  std::int64_t Size() { return GetSize(); }
  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }

  // Repeats Read until Count bytes have come; a Read that delivers nothing
  // first fails with EReadError "Stream read error".
  void ReadBuffer(void* Buffer, std::int32_t Count);
  // Fails with EWriteError "Stream write error" unless all Count bytes are taken.
  void WriteBuffer(const void* Buffer, std::int32_t Count);
  // Moves exactly Count bytes from Source in pieces of at most CopyPieceSize,
  // each read and written in full. Returns Count.
  std::int64_t CopyFrom(TStream& Source, std::int64_t Count);

  static constexpr std::int32_t CopyPieceSize = 61440;
};

// Open modes and share modes of a file stream, combined with '|'.
enum : std::uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00, // create or truncate, read and write access
};

class TFileHandle; // the operating system's handle, owned by the stream

class TFileStream : public TStream {
public:
  // Fails with EFOpenError (or EFCreateError for fmCreate) naming the full path
  // and the system's error text.
  TFileStream(const String& FileName, std::uint16_t Mode);
  ~TFileStream() override;

  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  std::int32_t Write(const void* Buffer, std::int32_t Count) override;
  using TStream::Read;
  using TStream::Write;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t GetSize() override;

  const String& FileName() const { return FFileName; }
  TFileHandle& Handle() { return *FHandle; }

private:
  std::int32_t ReadDirect(void* Buffer, std::int32_t Count);
  void MoveHandleTo(std::int64_t Pos);

  String FFileName;
  std::unique_ptr<TFileHandle> FHandle;
  std::int64_t FPosition = 0;     // the stream's logical position
  // Read-ahead for small reads (headers are read two and four bytes at a time).
  std::unique_ptr<std::uint8_t[]> FBuf;
  std::int64_t FBufStart = 0;     // file offset of FBuf[0]
  std::int32_t FBufLen = 0;       // valid bytes in FBuf
  std::int64_t FHandlePos = 0;    // where the system's file offset stands
  static constexpr std::int32_t ReadAheadSize = 4096;
};

// A growable stream in memory.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(TBytes Data) : FData(std::move(Data)) {}

  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  std::int32_t Write(const void* Buffer, std::int32_t Count) override;
  using TStream::Read;
  using TStream::Write;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t GetSize() override { return static_cast<std::int64_t>(FData.size()); }

  const TBytes& Bytes() const { return FData; }

private:
  TBytes FData;
  std::int64_t FPosition = 0;
};
