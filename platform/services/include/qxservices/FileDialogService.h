#pragma once

// The host's file dialog service "qxfiledialogservicename": an open-file dialog over
// the active window. It is Qt's own (non-native) dialog, so the UI driver can answer it
// in tests. Platform code only.
//
// Scripted runs: answers queued with QueueAnswer on the registered service are taken by
// the next dialogs it creates, one each, in order, without a window. When nobody answers
// (corvid::IsNonInteractive) a dialog with no queued answer prints "title: 没有可选的文件"
// on standard error and answers "" (cancelled); with a person at the window it waits.

#include "services/IQxFileDialogService.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvid {
class BundleContext;
}

namespace qxservices {

class CORVID_API CQxFileDialogService final : public service::filedialog::IQxFileDialogService {
public:
    CQxFileDialogService();
    ~CQxFileDialogService() override;

    service::filedialog::IQxFileDialog* CreateFileDialog() override;

    // The path (host form) the next dialog answers.
    void QueueAnswer(const std::wstring& hostPath);
    void ClearAnswers();
    // Runs the action (a click that opens a file dialog) with that path as the only
    // queued answer; no answer is left queued afterwards, taken or not.
    void AnswerDuring(const std::wstring& hostPath, const std::function<void()>& action);

    // What the last dialog opened was given (for scripted runs and tests).
    struct Request {
        std::unordered_map<std::wstring, std::wstring> properties;
        std::vector<std::pair<std::wstring, std::wstring>> filters;
        std::wstring title;
        std::wstring initialLocation;
    };
    Request LastRequest() const;

    // The service registered in the context under "qxfiledialogservicename"; null when
    // it is another or none.
    static std::shared_ptr<CQxFileDialogService> Registered(corvid::BundleContext& context);

    struct Script;

private:
    // Shared with the dialogs it created, which may outlive it.
    std::shared_ptr<Script> m_script;
};

} // namespace qxservices
