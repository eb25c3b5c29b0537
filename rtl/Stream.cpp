/*
 * Builds the stream base's range-checked, exact and copying operations on the virtual Read, Write
 * and Seek, and a memory stream over a vector with its own position. ReadBuffer loops over Read
 * until Count is met, WriteBuffer needs one full Write, and CopyFrom chains the two through one
 * buffer.
 */
#include "rtl/Stream.h"

#include <algorithm>
#include <cstring>

#include "rtl/Exceptions.h"

// Both values are widened before adding, so the sum cannot wrap; a 10-byte buffer with Offset 8
// and Count 3 gives 11 > 10 and throws.
static void CheckRange(const TBytes& Buffer, std::int32_t Offset, std::int32_t Count) {
  if (Offset < 0 || Count < 0 || static_cast<std::size_t>(Offset) + static_cast<std::size_t>(Count) > Buffer.size())
    throw EArgumentOutOfRangeException(SArgumentOutOfRange);
}

std::int32_t TStream::Read(TBytes& Buffer, std::int32_t Offset, std::int32_t Count) {
  CheckRange(Buffer, Offset, Count);
  return Read(Buffer.data() + Offset, Count);
}

std::int32_t TStream::Write(const TBytes& Buffer, std::int32_t Offset, std::int32_t Count) {
  CheckRange(Buffer, Offset, Count);
  return Write(Buffer.data() + Offset, Count);
}

std::int64_t TStream::GetSize() {
  std::int64_t Pos = Seek(0, TSeekOrigin::soCurrent);
  std::int64_t End = Seek(0, TSeekOrigin::soEnd);
  // Restores the caller's position, so asking for the size does not move where the next read
  // starts.
  Seek(Pos, TSeekOrigin::soBeginning);
  return End;
}

void TStream::ReadBuffer(void* Buffer, std::int32_t Count) {
  auto* p = static_cast<std::uint8_t*>(Buffer);
  while (Count > 0) {
    std::int32_t n = Read(p, Count);
    // A zero from Read means the data ended before Count bytes came; without this check the loop
    // would never end.
    if (n <= 0) throw EReadError(SReadError);
    p += n;
    Count -= n;
  }
}

void TStream::WriteBuffer(const void* Buffer, std::int32_t Count) {
  if (Count > 0 && Write(Buffer, Count) != Count) throw EWriteError(SWriteError);
}

std::int64_t TStream::CopyFrom(TStream& Source, std::int64_t Count) {
  if (Count <= 0) return 0;
  // One buffer serves every piece: 100000 bytes go as 61440 and then 38560.
  const auto Piece = static_cast<std::int32_t>(std::min<std::int64_t>(Count, CopyPieceSize));
  std::unique_ptr<std::uint8_t[]> Buf(new std::uint8_t[Piece]);
  for (std::int64_t Left = Count; Left > 0;) {
    auto n = static_cast<std::int32_t>(std::min<std::int64_t>(Left, Piece));
    Source.ReadBuffer(Buf.get(), n);
    WriteBuffer(Buf.get(), n);
    Left -= n;
  }
  return Count;
}

std::int32_t TMemoryStream::Read(void* Buffer, std::int32_t Count) {
  const auto Size = static_cast<std::int64_t>(FData.size());
  if (Count <= 0 || FPosition >= Size) return 0;
  auto n = static_cast<std::int32_t>(std::min<std::int64_t>(Count, Size - FPosition));
  std::memcpy(Buffer, FData.data() + FPosition, n);
  FPosition += n;
  return n;
}

std::int32_t TMemoryStream::Write(const void* Buffer, std::int32_t Count) {
  if (Count <= 0) return 0;
  const auto End = static_cast<std::size_t>(FPosition) + static_cast<std::size_t>(Count);
  // A write after seeking past the end fills the gap with zero bytes: size 4, position 10 and
  // Count 2 give size 12.
  if (End > FData.size()) FData.resize(End);
  std::memcpy(FData.data() + FPosition, Buffer, Count);
  FPosition = static_cast<std::int64_t>(End);
  return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  std::int64_t Base = Origin == TSeekOrigin::soBeginning ? 0
                      : Origin == TSeekOrigin::soCurrent ? FPosition
                                                         : static_cast<std::int64_t>(FData.size());
  std::int64_t Target = Base + Offset;
  if (Target < 0) Target = 0; // a stream position is never negative
  FPosition = Target;
  return FPosition;
}
