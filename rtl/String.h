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

String IntToStr(std::int64_t Value);
String UIntToHex(std::uint64_t Value, int Digits);

// The text after the last '\' or ':' (all of it when there is neither).
String ExtractFileName(const String& Path);
// The text up to and including the last '\' or ':' (empty when there is neither).
String ExtractFilePath(const String& Path);
