/*
 * Parses the delay text by skipping leading spaces, taking a sign, then a base prefix, and adding
 * up digits in 64 bits against a limit that depends on the sign; every failure returns 0.
 */
#include "app/DelayNumber.h"

namespace {

int DigitValue(char16_t C, int Base)
{
  int D = -1;
  if (C >= u'0' && C <= u'9')
    D = C - u'0';
  else if (C >= u'a' && C <= u'f')
    D = C - u'a' + 10;
  else if (C >= u'A' && C <= u'F')
    D = C - u'A' + 10;
  // This also refuses 'a' to 'f' in base 10, so "1a" gives 0 rather than 1.
  return D < Base ? D : -1;
}

} // namespace

std::int32_t ReadDelay(const String& Text)
{
  const std::size_t N = Text.size();
  std::size_t I = 0;
  while (I < N && Text[I] == u' ')
    ++I;

  bool Negative = false;
  if (I < N && (Text[I] == u'+' || Text[I] == u'-')) {
    Negative = Text[I] == u'-';
    ++I;
  }

  int Base = 10;
  if (I < N && (Text[I] == u'$' || Text[I] == u'x' || Text[I] == u'X')) {
    Base = 16;
    ++I;
  } else if (I + 1 < N && Text[I] == u'0' && (Text[I + 1] == u'x' || Text[I + 1] == u'X')) {
    Base = 16;
    I += 2;
  }
  // An empty text, or a sign or prefix with nothing after it such as "-" or "0x", ends here with
  // 0.
  if (I == N)
    return 0;

  // The magnitude may reach 2^31 only for a negative number.
  const std::uint64_t Limit = Negative ? 0x80000000u : 0x7FFFFFFFu;
  std::uint64_t Magnitude = 0;
  for (; I < N; ++I) {
    const int D = DigitValue(Text[I], Base);
    if (D < 0)
      return 0;
    Magnitude = Magnitude * Base + D;
    if (Magnitude > Limit)
      return 0;
  }
  const std::int64_t Value = Negative ? -static_cast<std::int64_t>(Magnitude)
                                      : static_cast<std::int64_t>(Magnitude);
  return static_cast<std::int32_t>(Value);
}
