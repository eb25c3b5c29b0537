#pragma once
// Method 0: a pass-through over the archive stream. Positions and size are the
// archive stream's own; it does not stop at the end of the entry, so the
// reader reads exactly the entry's size.
#include "rtl/Stream.h"

class TStoredStream : public TStream {
public:
  explicit TStoredStream(TStream& Stream) : FStream(Stream) {}

  std::int64_t GetSize() override { return FStream.Size(); }
  std::int32_t Read(void* Buffer, std::int32_t Count) override { return FStream.Read(Buffer, Count); }
  std::int32_t Write(const void* Buffer, std::int32_t Count) override { return FStream.Write(Buffer, Count); }
  std::int32_t Read(TBytes& Buffer, std::int32_t Offset, std::int32_t Count) override {
    return FStream.Read(Buffer, Offset, Count);
  }
  std::int32_t Write(const TBytes& Buffer, std::int32_t Offset, std::int32_t Count) override {
    return FStream.Write(Buffer, Offset, Count);
  }
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override { return FStream.Seek(Offset, Origin); }

private:
  TStream& FStream; // the archive stream, not owned
};
