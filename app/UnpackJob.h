#pragma once
// The windowed job: extract an archive while a progress window is shown.
#include "rtl/String.h"

// Starts the application with its extraction window, hands it the two paths
// unchanged and runs its message loop until the window closes.
void RunUnpackJob(const String& ZipFile, const String& TargetDir);
