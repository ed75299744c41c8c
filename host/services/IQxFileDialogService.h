#pragma once

#include "sof/framework/IService.h"

#include <string>
#include <unordered_map>

namespace service::filedialog {

// One file dialog; released by the caller with Release.
class CORVID_API IQxFileDialog {
public:
    // Context of the choice ("专业类型", "工程类型", "插件名称").
    virtual void SetProperties(const std::unordered_map<std::wstring, std::wstring>& properties) = 0;
    // A filter: display name and pattern such as "*.ext".
    virtual void AddFilter(const std::wstring& displayName, const std::wstring& pattern) = 0;
    virtual void SetTitle(const std::wstring& title) = 0;
    // A folder, or a file whose folder is used.
    virtual void SetInitialLocation(const std::wstring& location) = 0;
    // Shows the dialog; the chosen file's path, "" when cancelled.
    virtual std::wstring Open() = 0;
    virtual void Release() = 0;

protected:
    virtual ~IQxFileDialog() = default;
};

class CORVID_API IQxFileDialogService : public sof::framework::IService {
public:
    // A new open-file dialog, or null.
    virtual IQxFileDialog* CreateFileDialog() = 0;
};

} // namespace service::filedialog
