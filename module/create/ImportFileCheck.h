#pragma once

// How a creation takes the bill of quantities that an import stage names, decided
// before anything is copied.

#include <string>

enum class ImportFile {
    Missing, // nothing at the path (a link to nothing included): the creation stops, naming it
    Usable,  // a regular file that is not the target
    Refused, // see CheckImportFile
};

// Refused, with the sentence to show in error, when something other than a regular
// file stands at the path (a folder, a FIFO, a device, a link loop, a path that cannot
// be examined), or when the path names the target itself by any name (the same file):
// the creation would replace the user's bill of quantities with the converted project.
[[nodiscard]] ImportFile CheckImportFile(const std::wstring& boqFile, const std::wstring& target, std::wstring& error);
