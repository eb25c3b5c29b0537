#include "app/UnpackJob.h"

// The extraction window does not exist yet, so the unpack job ends here,
// after the delay the entry routine has already waited. This body becomes the
// application and window start.
void RunUnpackJob(const String& /*ZipFile*/, const String& /*TargetDir*/) {}
