#pragma once

// The small pieces every folder of the module shares, one copy each: the service
// locator and the page title images, the warning box, the text replacement and the
// file-name check of placeholder values, the date format, working-copy names, and the guards that close
// projects and delete working copies on every path.

#include "common/ServiceLocator.h"
#include "rcp/widgets/Style.h"
#include "rcp/workbench/ImageDescriptor.h"
#include "tessel/LibToolkit.h"
#include "tessel/share_ptr.h"
#include "vemo/model/BillProject.h"

#include <memory>
#include <string>

namespace common {

// The plug-in's service locator; null before start and after stop.
CServiceLocator* Locator();

// The title image of a wizard page class (its "TitleImage" in the plug-in manifest);
// the host's image of the empty key while the plug-in is not there.
tessel::share_ptr<rcp::ImageDescriptor> PageImage(const std::wstring& pageClassKey);

// The style of the pages' and the user-template classes' warnings; the host shows OK
// only for YES | OK (rcp/widgets/MessageBoxW.h).
inline constexpr int WarningStyle = rcp::widgets::YES | rcp::widgets::OK | rcp::widgets::ICON_WARNING;

// The host's message box over the active shell (over no window when there is none or
// no display); waits until it is closed. The answer is not used.
void ShowWarning(const std::wstring& title, const std::wstring& text, int style = WarningStyle);

// The message of a failed CopyFile with the reason the host gives after it
// ("拷贝临时文件时发生错误。（磁盘空间已满）"); the message alone when it gives none.
std::wstring WithCopyReason(const std::wstring& message);

// Recalculates the open project through the host's calculation service
// ("ProjectCalcServiceName"), when the host has one. False when the calculation did not
// complete (the project's amounts are then as they were), which is logged under the
// label; true when it completed or the host calculates nothing. Exceptions pass to the
// caller.
[[nodiscard]] bool Recalculate(VemoProjectLib::IBillProject* project, const std::wstring& label);

// The warning of a project created whose amounts could not be computed.
inline constexpr const wchar_t* UncalculatedMessage =
    L"工程已新建，但工程中有无法计算的公式，金额未计算，仍是模板中的数值。原因已写入日志。";

// Replaces every what in text by with, from left to right; a with that contains what is
// not searched again. An empty what changes nothing.
void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with);

// True when a value put into a file name would take it into another folder or drive
// ('\\', '/', ':') or carries invisible characters (C0 and C1 controls, DEL).
bool LeavesFolder(const std::wstring& value);

// A date as a project keeps it ("2024-3-7"): year, month and day without leading zeros.
std::wstring FormatDate(const tessel::commkit::CDate& date);

// The project's information set; null for a null project or one without a common part.
VemoProjectLib::IBillProjectInfo* ProjectInfoOf(VemoProjectLib::IBillProject* project);

// folder + a new GUID text + ".trpt": the name of a temporary copy of a project file.
// Two calls never give the same name. Throws tessel::Exception when the system has no
// random source.
std::wstring MakeWorkingCopyPath(const std::wstring& folder);
// The same in a host folder given as the host answers it (made a folder path, and
// created when missing); "" for an empty folder, or when no name can be made.
std::wstring NewWorkingCopyPathIn(const std::wstring& folder);

// Closes and releases the project it holds; an exception of Close is swallowed.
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

// Deletes the file, when there is one, as it goes out of scope; a file that cannot be
// deleted is logged.
class FileRemover {
public:
    explicit FileRemover(std::wstring path) : m_path(std::move(path)) {}
    ~FileRemover();
    FileRemover(const FileRemover&) = delete;
    FileRemover& operator=(const FileRemover&) = delete;

private:
    std::wstring m_path;
};

} // namespace common
