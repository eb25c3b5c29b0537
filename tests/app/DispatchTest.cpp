/*
 * Tests how DispatchCommandLine turns an argument list into jobs, recording each requested action
 * instead of touching files.
 */
#include <gtest/gtest.h>

#include "app/Dispatch.h"

namespace {

// Records the jobs the dispatch asks for, one line each.
std::vector<String> Dispatch(const std::vector<String>& Args)
{
  std::vector<String> Calls;
  // Each action appends one line as it is called, so the comparison checks both the jobs and their
  // order.
  TJobActions Actions;
  Actions.Copy = [&](const String& S, const String& D) { Calls.push_back(u"copy " + S + u" " + D); };
  Actions.Delete = [&](const String& P) { Calls.push_back(u"delete " + P); };
  // The delay is recorded in decimal, so a hex argument shows up here as its decimal value.
  Actions.Wait = [&](std::int32_t Ms) { Calls.push_back(u"wait " + IntToStr(Ms)); };
  Actions.Unpack = [&](const String& Z, const String& T) { Calls.push_back(u"unpack " + Z + u" " + T); };
  DispatchCommandLine(Args, Actions);
  return Calls;
}

struct TDispatchCase {
  const char* Name;
  std::vector<String> Args;
  std::vector<String> Calls;
};

class DispatchTest : public testing::TestWithParam<TDispatchCase> {};

TEST_P(DispatchTest, PicksTheJob) { EXPECT_EQ(Dispatch(GetParam().Args), GetParam().Calls); }

// The cases fix the rules: the first element is the program path; one argument deletes and two
// copy, whatever they say; three unpack only when the first is exactly "-u" or "/u"; a fourth
// argument that is a positive decimal or '$' hex number adds a wait before the unpack, while zero,
// negative, non-numeric or empty ones are skipped; five or more with the switch still unpack but
// never wait; three without the switch do nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchTest,
    testing::Values(
        TDispatchCase{"NoProgramPath", {}, {}},
        TDispatchCase{"NoArguments", {u"q.exe"}, {}},
        TDispatchCase{"OneDeletes", {u"q.exe", u"a"}, {u"delete a"}},
        TDispatchCase{"OneSwitchDeletes", {u"q.exe", u"-u"}, {u"delete -u"}},
        TDispatchCase{"TwoCopy", {u"q.exe", u"a", u"b"}, {u"copy a b"}},
        TDispatchCase{"TwoWithSwitchCopy", {u"q.exe", u"-u", u"b"}, {u"copy -u b"}},
        TDispatchCase{"EmptyAndPathCopy", {u"q.exe", u"", u"b"}, {u"copy  b"}},
        TDispatchCase{"DashU", {u"q.exe", u"-u", u"z", u"t"}, {u"unpack z t"}},
        TDispatchCase{"SlashU", {u"q.exe", u"/u", u"z", u"t"}, {u"unpack z t"}},
        TDispatchCase{"UpperCaseIsNoSwitch", {u"q.exe", u"-U", u"z", u"t"}, {}},
        TDispatchCase{"SlashUpperCaseIsNoSwitch", {u"q.exe", u"/U", u"z", u"t"}, {}},
        TDispatchCase{"DoubleDashIsNoSwitch", {u"q.exe", u"--u", u"z", u"t"}, {}},
        TDispatchCase{"OtherSwitch", {u"q.exe", u"-x", u"z", u"t"}, {}},
        TDispatchCase{"ThreePlainArguments", {u"q.exe", u"a", u"b", u"c"}, {}},
        TDispatchCase{"DelayDecimal", {u"q.exe", u"-u", u"z", u"t", u"250"}, {u"wait 250", u"unpack z t"}},
        TDispatchCase{"DelayHex", {u"q.exe", u"/u", u"z", u"t", u"$FA"}, {u"wait 250", u"unpack z t"}},
        TDispatchCase{"DelayNegative", {u"q.exe", u"-u", u"z", u"t", u"-5"}, {u"unpack z t"}},
        TDispatchCase{"DelayZero", {u"q.exe", u"-u", u"z", u"t", u"0"}, {u"unpack z t"}},
        TDispatchCase{"DelayNotANumber", {u"q.exe", u"-u", u"z", u"t", u"12abc"}, {u"unpack z t"}},
        TDispatchCase{"DelayEmpty", {u"q.exe", u"-u", u"z", u"t", u""}, {u"unpack z t"}},
        TDispatchCase{"FiveNeverWait", {u"q.exe", u"-u", u"z", u"t", u"250", u"x"}, {u"unpack z t"}},
        TDispatchCase{"ManyNeverWait", {u"q.exe", u"-u", u"z", u"t", u"250", u"x", u"y"}, {u"unpack z t"}}),
    [](const testing::TestParamInfo<TDispatchCase>& Info) { return std::string(Info.param.Name); });

} // namespace
