#pragma once
// The checks a path passes before the copy or delete job hands it to the system.
#include <functional>

#include "rtl/String.h"

using TFolderExists = std::function<bool(const String& Folder)>;

// True when the path is shorter than 260 characters (any length after a
// "\\?\" prefix), not blank, free of the characters Windows refuses in paths
// (< > " | ? * and codes below 32), has no ':' except a drive letter's right
// after the start (or after the prefix), and its folder, the text up to the
// last '\' or ':', exists. A bare file name lies in the current folder.
bool IsValidJobPath(const String& Path, const TFolderExists& FolderExists);
