/*
 * Converts between UTF-8 and the UTF-16 String, formats integers as text and splits Windows paths
 * at their last delimiter.
 */
#include "rtl/String.h"

String StrFromUtf8(std::string_view Utf8) {
  // Source literals and system texts are trusted here; bad bytes become U+FFFD.
  String Out;
  Out.reserve(Utf8.size());
  for (std::size_t i = 0; i < Utf8.size();) {
    unsigned char c = static_cast<unsigned char>(Utf8[i]);
    char32_t cp;
    int len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { Out.push_back(0xFFFD); ++i; continue; }
    // A sequence cut off by the end of the input yields one U+FFFD and ends decoding.
    if (i + len > Utf8.size()) { Out.push_back(0xFFFD); break; }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(Utf8[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      // Each continuation byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Only the lead byte is skipped, so the byte that broke the sequence is read again as a new
    // lead.
    if (!ok) { Out.push_back(0xFFFD); ++i; continue; }
    i += len;
    AppendCodePoint(Out, cp);
  }
  return Out;
}

std::string StrToUtf8(const String& S) {
  std::string Out;
  Out.reserve(S.size());
  for (std::size_t i = 0; i < S.size(); ++i) {
    char32_t cp = S[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < S.size() && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF) {
      // A high and a low surrogate merge: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600, written below as four bytes.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (S[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      Out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      Out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      Out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      Out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      Out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      Out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      Out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      Out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      Out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      Out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return Out;
}

String IntToStr(std::int64_t Value) {
  std::string s = std::to_string(Value);
  return String(s.begin(), s.end());
}

String UIntToHex(std::uint64_t Value, int Digits) {
  static const char16_t Hex[] = u"0123456789ABCDEF";
  String Out;
  do {
    // Digits come lowest first and are inserted at the front; the do-while makes zero print as
    // "0".
    Out.insert(Out.begin(), Hex[Value & 0xF]);
    Value >>= 4;
  } while (Value != 0);
  while (static_cast<int>(Out.size()) < Digits) Out.insert(Out.begin(), u'0');
  return Out;
}

static std::size_t AfterLastDelimiter(const String& Path) {
  std::size_t p = Path.find_last_of(u"\\:");
  // Only backslash and ':' count, not '/': "C:x.txt" gives 2, so the path is "C:" and the name
  // "x.txt".
  return p == String::npos ? 0 : p + 1;
}

String ExtractFileName(const String& Path) { return Path.substr(AfterLastDelimiter(Path)); }
String ExtractFilePath(const String& Path) { return Path.substr(0, AfterLastDelimiter(Path)); }
