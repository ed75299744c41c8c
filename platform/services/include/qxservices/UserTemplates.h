#pragma once

// The user's own template folder (corvid::HostPaths::UserTemplateFolder, the host's view
// of the installation's "Template\用户模板\"): its shipped templates, and a project saved
// as a template, renamed or removed there (qxhost template, the new-project dialog;
// docs/user-templates.md). Paths are POSIX, UTF-8. Platform code only.

#include "sof/framework/Export.h"

#include <string>
#include <vector>

namespace qxservices {

// Gives a user who has no "工程模板" folder of user templates yet the installation's
// shipped ones: creates the folder and copies each regular file of the installation's
// own "Template/用户模板/工程模板/" into it (atomically, never over a file). A user who
// has the folder, even an empty one, keeps it as it is. False with a reason when the
// folder cannot be made or a file cannot be copied (the files copied stay).
CORVID_API bool SeedUserTemplates(std::wstring& error);

// The folder of the user's project templates (UserTemplateFolder() + "/工程模板") and the
// extension its templates have (System.xmd's TemplateExtendNameList/用户工程模板, with its
// dot; ".xmd" when the installation names none).
CORVID_API std::string UserProjectTemplateFolder();
CORVID_API std::wstring UserTemplateExtension();
// The file a template of that name is: <folder>/<name><extension>.
CORVID_API std::string UserTemplatePath(const std::wstring& name);
// The template's name: the file name up to the first occurrence of the extension, as
// the new-project dialog titles it.
CORVID_API std::wstring UserTemplateName(const std::string& path);
// The regular files of the folder with the extension, sorted by name.
CORVID_API std::vector<std::string> UserTemplateFiles();
// The template file a word names: a file of the folder by its path (a path elsewhere is
// not a template), else the template of that name (with or without the extension). ""
// with the reason when there is none.
CORVID_API std::string FindUserTemplate(const std::string& word, std::wstring& error);

enum class TemplateResult { Done, Exists, Failed };

// Saves a project as the template NAME (the project's file name when empty): a copy made
// in the temporary folder, opened as a project, without what belongs to the project
// itself and not to a template (the owner 建设单位 and the project number 工程编号, the
// creation and modification dates, the imported bill's name 工程量清单名称 and the mark
// 工程量清单转换, the marks of imported items on every layer node, bill item and table
// row; the bill items, their quantities and prices stay), named NAME (工程名称), and put
// into the folder. A project with a password (工程密码 or 工程只读密码) is refused: a
// template carries none. A template of that name is replaced only with replace
// (otherwise Exists, nothing written). The project itself is only read. saved answers
// the template's path.
CORVID_API TemplateResult SaveUserTemplate(const std::string& project, const std::wstring& name, bool replace,
                                           std::string& saved, std::wstring& error);
// Gives a template of the folder another name; an existing template of that name is
// replaced only with replace (otherwise Exists). renamed answers the new path.
CORVID_API TemplateResult RenameUserTemplate(const std::string& file, const std::wstring& name, bool replace,
                                             std::string& renamed, std::wstring& error);
// Removes a template of the folder (a file elsewhere is refused).
CORVID_API bool RemoveUserTemplate(const std::string& file, std::wstring& error);

} // namespace qxservices
