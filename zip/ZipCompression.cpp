// The compression-handler table: a plain map holding the built-in handlers
// (stored, then deflated) from its first use on, which is before any reader
// can look anything up.
#include "zip/ZipCompression.h"

#include <map>

#include "rtl/Exceptions.h"
#include "zip/StoredStream.h"
#include "zip/ZStream.h"

// Gives each named method its display text. Any other byte value falls through the switch and
// reaches the final return.
String ZipCompressionToString(TZipCompression Compression) {
  switch (Compression) {
    case TZipCompression::zcStored: return u"Stored";
    case TZipCompression::zcShrunk: return u"Shrunk";
    case TZipCompression::zcReduce1: return u"Reduced1";
    case TZipCompression::zcReduce2: return u"Reduced2";
    case TZipCompression::zcReduce3: return u"Reduced3";
    case TZipCompression::zcReduce4: return u"Reduced4";
    case TZipCompression::zcImplode: return u"Imploded";
    case TZipCompression::zcTokenize: return u"Tokenized";
    case TZipCompression::zcDeflate: return u"Deflated";
    case TZipCompression::zcDeflate64: return u"Deflated64";
    case TZipCompression::zcPKImplode: return u"Imploded(TERSE)";
    case TZipCompression::zcBZIP2: return u"BZIP2";
    case TZipCompression::zcLZMA: return u"LZMA";
    case TZipCompression::zcTERSE: return u"TERSE";
    case TZipCompression::zcLZ77: return u"LZ77";
    case TZipCompression::zcWavePack: return u"WavPack";
    case TZipCompression::zcPPMdI1: return u"PPMd version I, Rev 1";
  }
  // Reached for numbers that have no enumerator, such as 11 or 255, since the enum's byte may hold
  // any value.
  return u"Unknown";
}

using THandlerTable = std::map<TZipCompression, TCompressionHandler>;

// The table is a function-local static, so the lambda builds it on the first call, whether that is
// a registration or a lookup. It therefore holds the built-ins before any use, whatever the
// static-initialisation order.
static THandlerTable& CompressionHandlerRegistry() {
  static THandlerTable Table = [] {
    THandlerTable Builtin;
    auto Stored = [](TStream& InStream, TZipFile&, const TZipHeader&) -> std::unique_ptr<TStream> {
      return std::make_unique<TStoredStream>(InStream);
    };
    // Stored uses the same constructor in both directions, wrapping the archive stream unchanged.
    Builtin[TZipCompression::zcStored] = {Stored, Stored};
    // Raw deflate (no zlib header). No compressing stream: this program writes no archives.
    Builtin[TZipCompression::zcDeflate] = {
        nullptr, [](TStream& InStream, TZipFile&, const TZipHeader&) -> std::unique_ptr<TStream> {
          return std::make_unique<TZDecompressionStream>(InStream, -15);
        }};
    return Builtin;
  }();
  return Table;
}

void RegisterCompressionHandler(TZipCompression Compression, TStreamConstructor CompressStream,
                                TStreamConstructor DecompressStream) {
  // operator[] inserts or overwrites, so a later registration replaces a built-in pair, for
  // example the one for method 8.
  CompressionHandlerRegistry()[Compression] = {std::move(CompressStream), std::move(DecompressStream)};
}

const TCompressionHandler& FindCompressionHandler(TZipCompression Compression) {
  const THandlerTable& Table = CompressionHandlerRegistry();
  const auto Found = Table.find(Compression);
  // An unregistered method, such as 12 (BZIP2), raises EListError. A pair that is found may still
  // hold an empty constructor, which callers check.
  if (Found == Table.end()) throw EListError(SItemNotFound);
  // Returns a reference into the map. References into a std::map stay valid across later
  // insertions, but registering the same method again reassigns this pair.
  return Found->second;
}
