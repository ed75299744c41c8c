// qxhost wizards: every entry of the host's new-project dialog, as the wizard
// registry holds it once the plug-ins are started.

#include "../Command.h"
#include "../HostSession.h"
#include "../UserText.h"

#include "corvid/HostPaths.h"
#include "ProjectView.h"

#include "corvid/NewProjectDialog.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <iostream>

namespace qxhost {

namespace {

std::string U8(const std::wstring& text)
{
    return Printable(tessel::text::ToUtf8(text));
}

int CheckWizards(const std::vector<std::string>& words)
{
    for (const std::string& word : words)
        if (word != "--json")
            return Usage("wizards", (word.size() > 1 && word[0] == '-' ? L"未知选项 " : L"多余的参数 ") +
                                        tessel::text::FromUtf8(word));
    return ExitOk;
}

int RunWizards(CommandArgs& args)
{
    const bool json = !args.words.empty();
    // The user's templates the module cannot list, named so that the user can rename them.
    for (const std::string& name : corvid::HostPaths::UnlistableUserTemplates())
        Warn(L"用户工程模板的文件名含有反斜杠或不是 UTF-8 的字节，无法列出，请改名：" + W(name));
    const auto descriptors = rcp::WorkbenchPlugin::getDefault()->getWizardRegistry()->getWizards();
    if (json) {
        inspect::Value list = inspect::Value::Array();
        for (const auto& descriptor : descriptors) {
            inspect::Value entry = inspect::Value::Object();
            entry.Set("id", inspect::Value::Text(descriptor->getId()));
            entry.Set("category", inspect::Value::Text(descriptor->getCategory()));
            entry.Set("title", inspect::Value::Text(descriptor->getTitle()));
            entry.Set("subtitle", inspect::Value::Text(descriptor->getSubtitle()));
            entry.Set("extension", inspect::Value::Text(descriptor->getExtension()));
            entry.Set("default", inspect::Value::Bool(descriptor->GetDefault()));
            list.Add(std::move(entry));
        }
        inspect::Value report = inspect::Value::Object();
        report.Set("wizards", std::move(list));
        std::cout << inspect::ToJson(report) << "\n";
    } else {
        // One entry a line: id, category, title, extension and the subtitle where there
        // is one, separated by tabs. The category as the new-project dialog heads it; a
        // user template by the native path of the user's own file (its id is the host
        // path below the installation, which the host maps to that file).
        for (const auto& descriptor : descriptors) {
            const bool user = descriptor->getCategory() == L"00corvid.category.UserProject";
            const std::string file = user ? tessel::path::ToPosix(descriptor->getId()) : std::string();
            std::cout << (file.empty() ? U8(descriptor->getId()) : Printable(file)) << "\t"
                      << U8(corvid::CategoryHeading(descriptor->getCategory())) << "\t"
                      << U8(descriptor->getTitle()) << "\t" << U8(descriptor->getExtension());
            if (!descriptor->getSubtitle().empty())
                std::cout << "\t" << U8(descriptor->getSubtitle());
            std::cout << "\n";
        }
    }
    std::cout.flush();
    if (!std::cout.good())
        return Fail(L"无法写出向导列表（标准输出已关闭或已满）");
    return ExitOk;
}

} // namespace

QX_COMMAND("wizards", "[--json]", "列出新建工程对话框的每个条目（标准向导与用户模板）",
           "每行一个条目：标识、类别（新建工程对话框中的标题）、标题、扩展名，有副标题时再加副标题，以制表符分隔。\n"
           "用户模板的标识显示为用户自己的模板文件的路径（qxhost new --wizard 也接受它）。\n"
           "--json 输出一个 JSON 文档：{\"wizards\": [{\"id\", \"category\", \"title\", \"subtitle\",\n"
           "\"extension\", \"default\"}]}，顺序与注册顺序相同；标识与类别是注册表中的原文。\n",
           false, true, CheckWizards, RunWizards, "", "--json");

} // namespace qxhost
