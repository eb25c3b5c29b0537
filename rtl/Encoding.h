#pragma once
// Strict UTF-8 and code page 437 decoding of raw bytes.
#include <cstddef>
#include <cstdint>

#include "rtl/String.h"

// Fails with EEncodingError SNoMappingForUnicode on ill-formed input
// (overlong forms, surrogates, values above U+10FFFF, truncated sequences).
String DecodeUtf8(const std::uint8_t* Data, std::size_t Count);
inline String DecodeUtf8(const TBytes& B) { return DecodeUtf8(B.data(), B.size()); }

// The IBM PC character set: one character per byte; never fails.
String DecodeCp437(const std::uint8_t* Data, std::size_t Count);
inline String DecodeCp437(const TBytes& B) { return DecodeCp437(B.data(), B.size()); }
