// QeDuzUzur: carries out one file job for the program that starts it. The
// command line alone selects the job; the caller sees only its effect on the
// file system, never a message, and the exit code is always 0.
#include <windows.h>

#include "app/CommandLine.h"
#include "app/Dispatch.h"
#include "app/FileJobs.h"
#include "app/UnpackJob.h"
#include "rtl/Exceptions.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
  try {
    // The raw command line, not the C runtime's argv: its quoting rules differ
    // (no backslash escapes here).
    const std::vector<String> Args =
        SplitCommandLine(reinterpret_cast<const char16_t*>(::GetCommandLineW()));
    TJobActions Actions;
    Actions.Copy = RunCopyJob;
    Actions.Delete = RunDeleteJob;
    Actions.Wait = [](std::int32_t Milliseconds) { ::Sleep(static_cast<DWORD>(Milliseconds)); };
    Actions.Unpack = RunUnpackJob;
    DispatchCommandLine(Args, Actions);
  } catch (const Exception&) {
    // Every failure of ours ends the job silently.
  } catch (...) {
    // Failures from the C++ library (out of memory) do not derive from our
    // base; letting them escape would end the process with a report and
    // another exit code.
  }
  return 0;
}
