#pragma once
// The two jobs without a window. Both report nothing and raise nothing the
// caller must handle: their only outcome is the state of the file system.
#include "rtl/String.h"

// Copies Source over Destination, creating Destination's folder chain first
// when it is missing. Nothing happens when Source is not an existing file or
// Destination names no folder (neither '\' nor ':').
void RunCopyJob(const String& Source, const String& Destination);

void RunDeleteJob(const String& Path);
