/*
 * Wraps a system file handle with a logical position, FPosition, kept apart from the handle's own,
 * FHandlePos, which is sought only when the two differ. Reads go through a read-ahead buffer
 * covering FBufStart to FBufStart + FBufLen; writes empty it and go straight to the handle. Seek
 * moves only the logical position and leaves the system seek to the next read or write.
 */
#include <algorithm>
#include <cstring>

#include "rtl/Exceptions.h"
#include "rtl/FileHandle.h"
#include "rtl/FileSystem.h"
#include "rtl/Stream.h"

TFileStream::TFileStream(const String& FileName, std::uint16_t Mode) : FFileName(FileName) {
  int Error = 0;
  FHandle = TFileHandle::Open(FileName, Mode, Error);
  if (!FHandle) {
    const String Text = u"\"" + ExpandFileName(FileName) + u"\". " + SysErrorMessage(Error);
    // The whole fmCreate mask must be present; a mode holding only some of its bits reports an
    // open failure.
    if ((Mode & fmCreate) == fmCreate) throw EFCreateError(u"Cannot create file " + Text);
    throw EFOpenError(u"Cannot open file " + Text);
  }
  FBuf.reset(new std::uint8_t[ReadAheadSize]);
}

TFileStream::~TFileStream() = default;

void TFileStream::MoveHandleTo(std::int64_t Pos) {
  if (FHandlePos != Pos) FHandlePos = FHandle->SeekTo(Pos);
}

std::int32_t TFileStream::ReadDirect(void* Buffer, std::int32_t Count) {
  MoveHandleTo(FPosition);
  std::int32_t n = FHandle->Read(Buffer, Count);
  // A failed read counts as zero bytes, which callers see as the end of the data.
  if (n < 0) return 0;
  FHandlePos += n;
  return n;
}

std::int32_t TFileStream::Read(void* Buffer, std::int32_t Count) {
  if (Count <= 0) return 0;
  auto* Out = static_cast<std::uint8_t*>(Buffer);
  std::int32_t Done = 0;
  // Serve what the read-ahead already holds.
  if (FPosition >= FBufStart && FPosition < FBufStart + FBufLen) {
    // With FBufStart 100, FBufLen 50, FPosition 130 and Count 40, 20 bytes come from the buffer
    // and the other 20 from the steps below.
    auto n = static_cast<std::int32_t>(std::min<std::int64_t>(Count, FBufStart + FBufLen - FPosition));
    std::memcpy(Out, FBuf.get() + (FPosition - FBufStart), n);
    FPosition += n;
    Done = n;
  }
  if (Done == Count) return Done;
  // Large reads go straight to the caller's buffer; small ones refill the read-ahead.
  if (Count - Done >= ReadAheadSize) {
    std::int32_t n = ReadDirect(Out + Done, Count - Done);
    FPosition += n;
    return Done + n;
  }
  FBufStart = FPosition;
  FBufLen = ReadDirect(FBuf.get(), ReadAheadSize);
  auto n = std::min(Count - Done, FBufLen);
  std::memcpy(Out + Done, FBuf.get(), n);
  FPosition += n;
  return Done + n;
}

std::int32_t TFileStream::Write(const void* Buffer, std::int32_t Count) {
  if (Count <= 0) return 0;
  // Dropping the read-ahead stops later reads from returning bytes this write may have replaced.
  FBufLen = 0;
  MoveHandleTo(FPosition);
  std::int32_t n = FHandle->Write(Buffer, Count);
  if (n < 0) return 0;
  FHandlePos += n;
  FPosition += n;
  return n;
}

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  std::int64_t Base = Origin == TSeekOrigin::soBeginning ? 0
                      : Origin == TSeekOrigin::soCurrent ? FPosition
                                                         : FHandle->Size();
  std::int64_t Target = Base + Offset;
  if (Target < 0) return -1; // as the system's seek: refused, the position stays
  FPosition = Target;
  return FPosition;
}

std::int64_t TFileStream::GetSize() { return FHandle->Size(); }
