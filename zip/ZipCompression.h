#pragma once
// Compression methods and the process-wide table of handlers that wrap the
// archive stream in a stream of an entry's uncompressed bytes.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "rtl/Stream.h"
#include "rtl/String.h"
#include "zip/ZipTypes.h"

class TZipFile;

// The zip compression-method number, stored in one byte; any value may occur.
enum class TZipCompression : std::uint8_t {
  zcStored = 0,
  zcShrunk = 1,
  zcReduce1 = 2,
  zcReduce2 = 3,
  zcReduce3 = 4,
  zcReduce4 = 5,
  zcImplode = 6,
  zcTokenize = 7,
  zcDeflate = 8,
  zcDeflate64 = 9,
  zcPKImplode = 10,
  zcBZIP2 = 12,
  zcLZMA = 14,
  zcTERSE = 18,
  zcLZ77 = 19,
  zcWavePack = 97,
  zcPPMdI1 = 98,
};

// "Stored", "Deflated", ... and "Unknown" for a number without a name.
String ZipCompressionToString(TZipCompression Compression);

// Wraps the archive stream (standing on the entry's first data byte) in a new
// stream for one entry. The reader and the header are there for handlers that
// need them; the built-in ones use the stream only.
using TStreamConstructor =
    std::function<std::unique_ptr<TStream>(TStream& InStream, TZipFile& ZipFile, const TZipHeader& Item)>;

// first: compressing constructor (writers only; may be empty);
// second: decompressing constructor, used by extraction.
using TCompressionHandler = std::pair<TStreamConstructor, TStreamConstructor>;

// Stores the pair under the method, replacing any pair stored there.
// TZipFile::RegisterCompressionHandler forwards here.
void RegisterCompressionHandler(TZipCompression Compression, TStreamConstructor CompressStream,
                                TStreamConstructor DecompressStream);

// The registered pair; EListError "Item not found" when there is none.
// The table holds the built-in handlers (0 stored, then 8 deflated) before the
// first registration or lookup.
const TCompressionHandler& FindCompressionHandler(TZipCompression Compression);
