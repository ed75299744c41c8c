// qxhost wizards: every entry of the host's new-project dialog, as the wizard
// registry holds it once the plug-ins are started.

#include "../Command.h"
#include "../HostSession.h"
#include "../UserText.h"
#include "ProjectView.h"

#include "rcp/workbench/WorkbenchPlugin.h"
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
        // is one, separated by tabs.
        for (const auto& descriptor : descriptors) {
            std::cout << U8(descriptor->getId()) << "\t" << U8(descriptor->getCategory()) << "\t"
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
           "每行一个条目：标识、类别、标题、扩展名，有副标题时再加副标题，以制表符分隔。\n"
           "--json 输出一个 JSON 文档：{\"wizards\": [{\"id\", \"category\", \"title\", \"subtitle\",\n"
           "\"extension\", \"default\"}]}，顺序与注册顺序相同。\n",
           false, true, CheckWizards, RunWizards, "", "--json");

} // namespace qxhost
