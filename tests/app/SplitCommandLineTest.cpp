/*
 * Checks SplitCommandLine, which breaks a UTF-16 command line into arguments. Any code from 1 to
 * 32 separates arguments, while code 127 does not. Double quotes group text and may open and close
 * anywhere inside one argument. A backslash never escapes a quote, an unclosed quote runs to the
 * end, and the text ends at code 0. A second test passes a raw char16_t pointer to show the same
 * stop at code 0.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

struct TSplitCase {
  const char* Name;
  String CommandLine;
  std::vector<String> Expected;
};

class SplitCommandLineTest : public testing::TestWithParam<TSplitCase> {};

TEST_P(SplitCommandLineTest, SplitsAsTheCallerWrote)
{
  EXPECT_EQ(SplitCommandLine(GetParam().CommandLine), GetParam().Expected);
}

// A command line with code 0 inside; the raw form ends there.
const String WithNul = String(u"p a") + u'\0' + u" b";
// Every code from 1 to 32 between arguments, runs of them too.
String AllSeparators()
{
  // For each code C from 1 to 32 this appends one C, then "x", then C twice, so single and doubled
  // runs of every separator lie between 32 "x" arguments.
  String S = u"p";
  for (char16_t C = 1; C <= 32; ++C)
    S += String(1, C) + u"x" + String(2, C);
  return S;
}
std::vector<String> AllSeparatorsExpected()
{
  // There are 33 entries: "p" first, then one "x" for each of the 32 separator codes appended by
  // AllSeparators.
  std::vector<String> V(33, u"x");
  V[0] = u"p";
  return V;
}

// The lambda names each instance after its Name field, so a failure names its case. In
// QuotedFolderKeepsBackslash, the backslash before the closing quote stays as text and the quote
// still closes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    testing::Values(
        TSplitCase{"Empty", u"", {}},
        TSplitCase{"OnlySeparators", u" \t\r\n ", {}},
        TSplitCase{"ProgramOnly", u"\"C:\\Program Files\\Q.exe\"", {u"C:\\Program Files\\Q.exe"}},
        TSplitCase{"PlainArguments", u"p  a\tb\r\nc ", {u"p", u"a", u"b", u"c"}},
        TSplitCase{"ControlCharsSeparate", AllSeparators(), AllSeparatorsExpected()},
        TSplitCase{"Code127IsOrdinary", u"p a\u007Fb", {u"p", u"a\u007Fb"}},
        TSplitCase{"QuotedSpaces", u"p \"a b\" c", {u"p", u"a b", u"c"}},
        TSplitCase{"QuotesInsideArgument", u"p out\\\"my dir\"\\y.txt", {u"p", u"out\\my dir\\y.txt"}},
        TSplitCase{"SeveralQuotedStretches", u"p a\"b c\"d\"e\"f", {u"p", u"ab cdef"}},
        TSplitCase{"QuotedFolderKeepsBackslash", u"p \"C:\\My Dir\\\" next",
                   {u"p", u"C:\\My Dir\\", u"next"}},
        TSplitCase{"BackslashBeforeQuoteIsNoEscape", u"p a\\\"b c", {u"p", u"a\\b c"}},
        TSplitCase{"EmptyQuotesCount", u"p \"\" x.txt", {u"p", u"", u"x.txt"}},
        TSplitCase{"EmptyQuotesAtEnd", u"p a \"\"", {u"p", u"a", u""}},
        TSplitCase{"FourQuotesAreOneEmptyArgument", u"p \"\"\"\"", {u"p", u""}},
        TSplitCase{"MissingClosingQuoteRunsToEnd", u"p \"a b  c", {u"p", u"a b  c"}},
        TSplitCase{"QuotedControlChars", u"p \"a\tb\"", {u"p", u"a\tb"}},
        TSplitCase{"EndsAtNul", WithNul, {u"p", u"a"}},
        TSplitCase{"NonAscii", u"p \u00C4\u20AC \U0001F600", {u"p", u"\u00C4\u20AC", u"\U0001F600"}}),
    [](const testing::TestParamInfo<TSplitCase>& Info) { return std::string(Info.param.Name); });

TEST(SplitCommandLine, RawPointerStopsAtNul)
{
  // The literal holds code 0 before "c". Passed as a pointer, the text ends there, so "c" never
  // becomes an argument.
  const char16_t Raw[] = u"p \"a b\"\0c";
  EXPECT_EQ(SplitCommandLine(Raw), (std::vector<String>{u"p", u"a b"}));
}

} // namespace
