#pragma once
// zlib streams: the common base and the inflate stream that reads compressed
// data from a source stream in 65,536-byte pieces and inflates straight into
// the caller's buffer.
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "rtl/Exceptions.h"
#include "rtl/Stream.h"

RTL_DECLARE_EXCEPTION(EZLibError, Exception);
RTL_DECLARE_EXCEPTION(EZCompressionError, EZLibError);
RTL_DECLARE_EXCEPTION(EZDecompressionError, EZLibError); // zlib's texts, "Invalid ZStream operation!"

class TCustomZStream;
using TZStreamProgressEvent = std::function<void(TCustomZStream& Sender)>;

class TCustomZStream : public TStream {
public:
  static constexpr std::int32_t BufferSize = 65536;

  explicit TCustomZStream(TStream& Stream);

  const TZStreamProgressEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TZStreamProgressEvent Value) { FOnProgress = std::move(Value); }

protected:
  virtual void DoProgress();

  TStream& FStream;               // the source
  std::int64_t FStreamStartPos;   // where the compressed data begins
  std::int64_t FStreamPos;        // where this stream last left the source
  TZStreamProgressEvent FOnProgress;
  z_stream FZStream{};
  std::unique_ptr<std::uint8_t[]> FBuffer; // the input buffer, BufferSize bytes
};

class TZDecompressionStream : public TCustomZStream {
public:
  // WindowBits as for inflateInit2: 15 zlib-wrapped, -15 raw deflate.
  explicit TZDecompressionStream(TStream& Source, int WindowBits = 15);
  // The same, owning the source: it is freed with this stream.
  explicit TZDecompressionStream(std::unique_ptr<TStream> Source, int WindowBits = 15);
  ~TZDecompressionStream() override;
  TZDecompressionStream(const TZDecompressionStream&) = delete;
  TZDecompressionStream& operator=(const TZDecompressionStream&) = delete;

  // Up to Count uncompressed bytes; fewer only at the end of the deflate data
  // or of the source. At the end, unconsumed input goes back to the source,
  // which then stands on the first byte after the deflate data.
  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  std::int32_t Read(TBytes& Buffer, std::int32_t Offset, std::int32_t Count) override;
  // Always fails: EZDecompressionError "Invalid ZStream operation!".
  std::int32_t Write(const void* Buffer, std::int32_t Count) override;
  std::int32_t Write(const TBytes& Buffer, std::int32_t Offset, std::int32_t Count) override;
  // (0, soBeginning) restarts; forward seeks inflate and discard; (0, soEnd)
  // runs to the end; backward and other seeks fail as above. The position is
  // the number of uncompressed bytes delivered.
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;

  // How many bytes of compressed data the source holds for this stream, when
  // the caller knows (0: unknown). Refills are still counted in 65,536-byte
  // blocks from the start, so progress comes exactly as without it; only the
  // source read that would run past that end stops there and the rest of its
  // block follows in a second read if inflate still wants it. A small entry
  // then no longer pulls the next 64 KiB of the archive through.
  void SetExpectedInput(std::int64_t Bytes) { FExpectedInput = Bytes; }

private:
  std::int64_t Delivered() const { return static_cast<std::uint32_t>(FZStream.total_out); }
  void SkipForward(std::int64_t Count);

  std::unique_ptr<TStream> FOwnedStream; // set when the stream owns its source
  std::int64_t FExpectedInput = 0;
  std::int32_t FBlockLeft = 0; // bytes of a refill block cut at the expected end
};

// zlib's text for a result code ("data error", ...).
const char16_t* ZLibErrorText(int Code);
