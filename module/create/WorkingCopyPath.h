#pragma once

#include <string>

// folder + a new GUID text + ".trpt": the name of a temporary copy of a project file.
// Two calls never give the same name. Throws tessel::Exception when the system has no
// random source.
std::wstring MakeWorkingCopyPath(const std::wstring& folder);
