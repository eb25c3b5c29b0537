/*
 * Tests the text conversions. DecodeUtf8 must accept only well-formed UTF-8 and raise
 * EEncodingError with one fixed message for lone, overlong, surrogate, out-of-range, truncated or
 * broken sequences. DecodeCp437 must turn each of the 256 bytes into exactly one UTF-16 code. The
 * file-name helpers split only at backslash and colon.
 */
#include <gtest/gtest.h>

#include "rtl/Encoding.h"
#include "rtl/Exceptions.h"

namespace {

// Out is compared only when Fails is false.
struct Utf8Case {
  const char* Name;
  TBytes In;
  String Out; // empty with Fails
  bool Fails;
};

TEST(Encoding, StrictUtf8) {
  const Utf8Case Cases[] = {
      {"ascii", {'a', 'b'}, u"ab", false},
      {"nul stays", {'a', 0, 'b'}, String(u"a\0b", 3), false},
      {"two bytes", {0xC3, 0xA4}, u"\u00E4", false},
      {"three bytes", {0xE2, 0x82, 0xAC}, u"\u20AC", false},
      {"bom stays", {0xEF, 0xBB, 0xBF, 'x'}, u"\uFEFFx", false},
      {"four bytes -> surrogate pair", {0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600", false},
      {"max", {0xF4, 0x8F, 0xBF, 0xBF}, u"\U0010FFFF", false},
      {"lone 0xFF", {'a', 0xFF}, u"", true},
      {"lone continuation", {0x80}, u"", true},
      {"overlong slash", {0xC0, 0xAF}, u"", true},
      {"overlong three", {0xE0, 0x80, 0xAF}, u"", true},
      {"surrogate", {0xED, 0xA0, 0x80}, u"", true},
      {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, u"", true},
      {"truncated", {0xE2, 0x82}, u"", true},
      {"bad continuation", {0xC3, 0x41}, u"", true},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    // A case that should fail but decodes is reported by ADD_FAILURE. An exception of any type
    // other than EEncodingError escapes and fails the whole test.
    if (c.Fails) {
      try {
        DecodeUtf8(c.In);
        ADD_FAILURE() << "decoded";
      } catch (const EEncodingError& e) {
        EXPECT_EQ(e.Message(), u"No mapping for the Unicode character exists in the target multi-byte code page");
      }
    } else {
      EXPECT_EQ(DecodeUtf8(c.In), c.Out);
    }
  }
  // Empty input decodes to an empty string without raising.
  EXPECT_EQ(DecodeUtf8(TBytes{}), u"");
}

TEST(Encoding, CodePage437IsFixedAndTotal) {
  EXPECT_EQ(DecodeCp437(TBytes{0xC3, 0xA4}), u"\u251C\u00F1");
  EXPECT_EQ(DecodeCp437(TBytes{0x81, 0xE1, 'A', 0x00}), String(u"\u00FC\u00DFA\0", 4));
  EXPECT_EQ(DecodeCp437(TBytes{0x80, 0x9E, 0xB0, 0xFE, 0xFF}), u"\u00C7\u20A7\u2591\u25A0\u00A0");
  // Builds all 256 byte values in order, so s[i] is the decoding of byte i.
  TBytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  const String s = DecodeCp437(all);
  ASSERT_EQ(s.size(), 256u);
  // Bytes 0x80 to 0xFF must all map to codes of at least 0xA0. Byte 0xFF, for example, gives
  // U+00A0, as checked above.
  for (int i = 0x80; i < 0x100; ++i) EXPECT_GE(s[i], 0xA0) << i; // no C1 controls, no gaps
}

TEST(String, FileNamePartsSplitAtBackslashAndColon) {
  EXPECT_EQ(ExtractFileName(u"C:\\dir\\a.exe"), u"a.exe");
  EXPECT_EQ(ExtractFilePath(u"C:\\dir\\a.exe"), u"C:\\dir\\");
  EXPECT_EQ(ExtractFileName(u"C:a.exe"), u"a.exe");
  EXPECT_EQ(ExtractFilePath(u"C:a.exe"), u"C:");
  // A forward slash is not a separator, so "a/b.txt" stays whole.
  EXPECT_EQ(ExtractFileName(u"a/b.txt"), u"a/b.txt");
  EXPECT_EQ(ExtractFilePath(u"plain"), u"");
  // Round-trips a two-byte sequence and a four-byte sequence, which becomes a surrogate pair in
  // UTF-16.
  EXPECT_EQ(StrToUtf8(StrFromUtf8("\xC3\xA4\xF0\x9F\x98\x80")), "\xC3\xA4\xF0\x9F\x98\x80");
}

} // namespace
