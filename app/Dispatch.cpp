/*
 * Picks an action by the number of arguments after the program path; the unpack switch is checked
 * only for three or more.
 */
#include "app/Dispatch.h"

#include "app/DelayNumber.h"

namespace {

bool IsUnpackSwitch(const String& Arg) { return Arg == u"-u" || Arg == u"/u"; }

} // namespace

void DispatchCommandLine(const std::vector<String>& Args, const TJobActions& Actions)
{
  // An empty list counts as zero and matches no branch.
  const std::size_t N = Args.empty() ? 0 : Args.size() - 1;
  if (N == 2) {
    Actions.Copy(Args[1], Args[2]);
  } else if (N == 1) {
    Actions.Delete(Args[1]);
  } else if (N >= 3 && IsUnpackSwitch(Args[1])) {
    if (N == 4) {
      const std::int32_t Delay = ReadDelay(Args[4]);
      if (Delay > 0)
        Actions.Wait(Delay);
    }
    Actions.Unpack(Args[2], Args[3]);
  }
}
