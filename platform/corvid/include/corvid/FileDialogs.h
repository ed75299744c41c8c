#pragma once

// Qt's own file dialog as the host shows it (the import's file dialog, the folder and
// project choosers of the new-project dialog): the non-native dialog, so that the UI
// driver can answer it, speaking Chinese in every column whatever the system locale —
// "文件夹" and "<扩展名> 文件" for the type (Qt's translations leave "Folder"), sizes in KB
// as a whole number, dates as "2024-03-07 09:15" (under C.UTF-8 Qt writes "7 Mar 2024
// 09:15:06"), the columns wide enough for what they show — and with the user's project
// folder and the shipped sample bills in its side bar. Platform code only.

#include "sof/framework/Export.h"

#include <string>
#include <vector>

class QFileDialog;

namespace corvid {

CORVID_API void PrepareFileDialog(QFileDialog& dialog);

// The size of a file as the dialog shows it: "0 KB" for an empty file, else the KB
// rounded up, with thousands separated ("1 KB", "37 KB", "1,024 KB").
CORVID_API std::wstring FileSizeText(unsigned long long bytes);

} // namespace corvid
