#pragma once
// Reading the unpack job's optional delay argument.
#include <cstdint>

#include "rtl/String.h"

// The whole text as a signed 32-bit integer: any number of spaces, an
// optional '+' or '-', then decimal digits, or hexadecimal digits after
// "$", "x", "X", "0x" or "0X". Anything else (no digits, trailing characters
// or spaces, an empty text) and any value outside the signed 32-bit range
// gives 0. Hexadecimal is a magnitude like decimal, so "$FFFFFFFF" is out of
// range rather than -1.
std::int32_t ReadDelay(const String& Text);
