#pragma once
// Text is UTF-16 code units, counted and compared as the Windows API sees them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using String = std::u16string;
using TBytes = std::vector<std::uint8_t>;

// For messages and literals that are plain ASCII or UTF-8 source text.
String StrFromUtf8(std::string_view Utf8);
// For output to a console or a POSIX system call; unpaired surrogates become U+FFFD.
std::string StrToUtf8(const String& S);

// Appends one code point, as a surrogate pair above U+FFFF.
inline void AppendCodePoint(String& S, char32_t Cp) {
  if (Cp >= 0x10000) {
    Cp -= 0x10000;
    S.push_back(static_cast<char16_t>(0xD800 + (Cp >> 10)));
    S.push_back(static_cast<char16_t>(0xDC00 + (Cp & 0x3FF)));
  } else {
    S.push_back(static_cast<char16_t>(Cp));
  }
}

String IntToStr(std::int64_t Value);
String UIntToHex(std::uint64_t Value, int Digits);

// The text after the last '\' or ':' (all of it when there is neither).
String ExtractFileName(const String& Path);
// The text up to and including the last '\' or ':' (empty when there is neither).
String ExtractFilePath(const String& Path);
