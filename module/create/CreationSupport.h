#pragma once

// Small pieces the creation's steps share: the creation's message box, the guards that
// close projects and delete working copies on every path, and the service locator.

#include "plugin/ServiceLocator.h"
#include "vemo/model/BillProject.h"

#include <memory>
#include <string>

namespace creation {

// The warning message box of the creation ("新建工程", OK) over the active window;
// waits until it is closed.
void ShowMessage(const std::wstring& text);

// The plug-in's service locator; null before start and after stop.
CServiceLocator* Locator();

// Closes and releases the project it holds.
struct ProjectCloser {
    void operator()(VemoProjectLib::IBillProject* project) const noexcept;
};
using ProjectHandle = std::unique_ptr<VemoProjectLib::IBillProject, ProjectCloser>;

// A new project object (BILLAPI_NewBillProject), possibly null.
ProjectHandle NewProject();

// A new project object that opened path through open (the model's Open or LoadProject)
// with an empty password in that mode; null when there is no object, the open fails
// (the model's reason goes to the log) or throws.
using OpenOperation = bool (VemoProjectLib::IBillProject::*)(const std::wstring&, const std::wstring&, int);
ProjectHandle OpenProject(OpenOperation open, const std::wstring& path, int mode);

// True when the text starts (after blanks) with a number, as _wtof reads it: a
// coefficient read from a text that does not would be 0.
bool StartsWithNumber(const std::wstring& text);

// Recalculates the open project through the host's calculation service
// ("ProjectCalcServiceName"), when the host has one; a calculation that does not
// complete is logged under the label. Exceptions pass to the caller.
void Recalculate(VemoProjectLib::IBillProject* project, const std::wstring& label);

// Deletes the file when it goes out of scope.
class FileRemover {
public:
    explicit FileRemover(std::wstring path) : m_path(std::move(path)) {}
    ~FileRemover();
    FileRemover(const FileRemover&) = delete;
    FileRemover& operator=(const FileRemover&) = delete;

private:
    std::wstring m_path;
};

} // namespace creation
