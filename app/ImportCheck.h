#pragma once

// The check of a bill of quantities offered for import, made by qxhost before the module
// runs, so that `create` refuses what the new-project wizard refuses and both say the
// real reason in one sentence: not there, not a file, too large, not a project, in use,
// damaged (cut, nested too deep, not UTF-8, a NUL), newer than this software, not a bill
// of quantities, of another nature or profession, protected by a password.

#include <string>

namespace qxhost {

struct ImportExpectation {
    // The file alone (new --import: the wizard's own check decides on the rest).
    bool fileOnly = false;
    // What the creation makes: "工程性质" and "专业类型"; "" checks nothing of it.
    std::wstring nature;
    std::wstring profession;
};

// "" when the bill may be imported; otherwise the sentence to show, naming the file as
// typed. Only reads the file, never changes it.
std::wstring ImportBillProblem(const std::string& path, const ImportExpectation& expected);

// The profession of the template a "NewProjectInfo" request creates from, as the
// creation resolves it ("工程模板配置文件.xml" below the plug-in's template folder, its
// "TemplatePath"); "" when it cannot be told.
std::wstring RequestProfession(const std::wstring& pluginName, const std::wstring& templatePath);

} // namespace qxhost
