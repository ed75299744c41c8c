#pragma once

// The host's file dialog service "qxfiledialogservicename": an open-file dialog over
// the active window. It is Qt's own (non-native) dialog, so the UI driver can answer it
// in tests. Platform code only.
//
// Scripted runs: answers queued with QueueAnswer are taken by the next dialogs, one
// each, in order, without a window. When nobody answers (corvid::IsNonInteractive)
// a dialog with no queued answer prints "title: 没有可选的文件" on standard error and
// answers "" (cancelled).

#include "services/IQxFileDialogService.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace qxservices {

class CORVID_API CQxFileDialogService final : public service::filedialog::IQxFileDialogService {
public:
    service::filedialog::IQxFileDialog* CreateFileDialog() override;

    // The path (host form) the next dialog answers.
    static void QueueAnswer(const std::wstring& hostPath);
    static void ClearAnswers();

    // What the last dialog opened was given (for scripted runs and tests).
    struct Request {
        std::unordered_map<std::wstring, std::wstring> properties;
        std::vector<std::pair<std::wstring, std::wstring>> filters;
        std::wstring title;
        std::wstring initialLocation;
    };
    static Request LastRequest();
};

} // namespace qxservices
