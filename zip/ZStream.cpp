#include "zip/ZStream.h"

#include <algorithm>
#include <vector>

const char16_t* ZLibErrorText(int Code) {
  switch (Code) {
    case Z_NEED_DICT: return u"need dictionary";
    case Z_STREAM_END: return u"stream end";
    case Z_OK: return u"";
    case Z_ERRNO: return u"file error";
    case Z_STREAM_ERROR: return u"stream error";
    case Z_DATA_ERROR: return u"data error";
    case Z_MEM_ERROR: return u"insufficient memory";
    case Z_BUF_ERROR: return u"buffer error";
    case Z_VERSION_ERROR: return u"incompatible version";
    default: return u"";
  }
}

static constexpr const char16_t* SInvalidZStreamOperation = u"Invalid ZStream operation!";

// Strict: every negative result fails.
static int ZDecompressCheck(int Code) {
  if (Code < 0) throw EZDecompressionError(ZLibErrorText(Code));
  return Code;
}

// Lenient: Z_BUF_ERROR only says that no progress was possible this call.
static int ZDecompressCheckWithoutBufferError(int Code) {
  if (Code < 0 && Code != Z_BUF_ERROR) throw EZDecompressionError(ZLibErrorText(Code));
  return Code;
}

TCustomZStream::TCustomZStream(TStream& Stream)
    : FStream(Stream),
      FStreamStartPos(Stream.Position()),
      FStreamPos(FStreamStartPos),
      FBuffer(std::make_unique_for_overwrite<std::uint8_t[]>(BufferSize)) {
  FZStream.next_in = FBuffer.get();
  FZStream.avail_in = 0;
}

void TCustomZStream::DoProgress() {
  if (FOnProgress) FOnProgress(*this);
}

TZDecompressionStream::TZDecompressionStream(TStream& Source, int WindowBits) : TCustomZStream(Source) {
  ZDecompressCheckWithoutBufferError(inflateInit2(&FZStream, WindowBits));
}

TZDecompressionStream::TZDecompressionStream(std::unique_ptr<TStream> Source, int WindowBits)
    : TZDecompressionStream(*Source, WindowBits) {
  FOwnedStream = std::move(Source);
}

TZDecompressionStream::~TZDecompressionStream() { inflateEnd(&FZStream); }

std::int32_t TZDecompressionStream::Read(void* Buffer, std::int32_t Count) {
  // Other readers of the same archive stream may have moved it.
  auto ReturnToSource = [this] {
    if (FStream.Position() != FStreamPos) FStream.SetPosition(FStreamPos);
  };
  ReturnToSource();
  if (Count <= 0) return 0;
  FZStream.next_out = static_cast<Bytef*>(Buffer);
  FZStream.avail_out = static_cast<uInt>(Count);

  int Result = Z_OK;
  // Z_NEED_DICT cannot come from raw deflate; with a zlib header it would
  // repeat without progress, so it ends the read like the end of the data.
  while (FZStream.avail_out > 0 && Result != Z_STREAM_END && Result != Z_NEED_DICT) {
    if (FZStream.avail_in == 0) {
      ReturnToSource(); // the progress handler runs between refills
      const bool NewBlock = FBlockLeft == 0;
      std::int32_t Want = NewBlock ? BufferSize : FBlockLeft;
      if (NewBlock) {
        const std::int64_t Left = FExpectedInput - (FStreamPos - FStreamStartPos);
        if (Left > 0 && Left < Want) Want = static_cast<std::int32_t>(Left);
      }
      const std::int32_t Got = FStream.Read(FBuffer.get(), Want);
      // A short read ends the block, as it would have ended a full one.
      FBlockLeft = NewBlock && Got == Want ? BufferSize - Want : 0;
      if (Got <= 0) return Count - static_cast<std::int32_t>(FZStream.avail_out);
      FZStream.next_in = FBuffer.get();
      FZStream.avail_in = static_cast<uInt>(Got);
      FStreamPos = FStream.Position();
      if (NewBlock) DoProgress();
    }
    Result = ZDecompressCheckWithoutBufferError(inflate(&FZStream, Z_NO_FLUSH));
  }
  if (Result == Z_STREAM_END) FBlockLeft = 0;
  // Give back what zlib did not consume: the source then stands right after the deflate data.
  if (Result == Z_STREAM_END && FZStream.avail_in > 0) {
    FStreamPos -= FZStream.avail_in;
    FStream.SetPosition(FStreamPos);
    FZStream.avail_in = 0;
  }
  return Count - static_cast<std::int32_t>(FZStream.avail_out);
}

std::int32_t TZDecompressionStream::Read(TBytes& Buffer, std::int32_t Offset, std::int32_t Count) {
  return TStream::Read(Buffer, Offset, Count);
}

std::int32_t TZDecompressionStream::Write(const void*, std::int32_t) {
  throw EZDecompressionError(SInvalidZStreamOperation);
}

std::int32_t TZDecompressionStream::Write(const TBytes&, std::int32_t, std::int32_t) {
  throw EZDecompressionError(SInvalidZStreamOperation);
}

void TZDecompressionStream::SkipForward(std::int64_t Count) {
  if (Count <= 0) return; // Position() asks for a skip of 0 at every progress event
  constexpr std::int32_t ScratchSize = 8192;
  std::vector<std::uint8_t> Scratch(ScratchSize);
  for (; Count >= ScratchSize; Count -= ScratchSize) ReadBuffer(Scratch.data(), ScratchSize);
  if (Count > 0) ReadBuffer(Scratch.data(), static_cast<std::int32_t>(Count));
}

std::int64_t TZDecompressionStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case TSeekOrigin::soBeginning:
      if (Offset == 0) {
        ZDecompressCheck(inflateReset(&FZStream));
        FZStream.next_in = FBuffer.get();
        FZStream.avail_in = 0;
        FBlockLeft = 0;
        FStream.SetPosition(FStreamStartPos);
        FStreamPos = FStreamStartPos;
      } else if (Offset > Delivered()) {
        SkipForward(Offset - Delivered());
      } else if (Offset == Delivered()) {
        throw EZDecompressionError(SInvalidZStreamOperation);
      }
      // A seek backwards to a place other than the start leaves the position as it is.
      break;
    case TSeekOrigin::soCurrent:
      if (Offset < 0) throw EZDecompressionError(SInvalidZStreamOperation);
      SkipForward(Offset);
      break;
    case TSeekOrigin::soEnd: {
      if (Offset != 0) throw EZDecompressionError(SInvalidZStreamOperation);
      std::vector<std::uint8_t> Scratch(8192);
      while (Read(Scratch.data(), static_cast<std::int32_t>(Scratch.size())) != 0) {
      }
      break;
    }
  }
  return Delivered();
}
