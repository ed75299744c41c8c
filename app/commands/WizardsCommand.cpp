// qxhost wizards: every entry of the host's new-project dialog, as the wizard
// registry holds it once the plug-ins are started.

#include "../Command.h"
#include "../HostSession.h"
#include "../UserText.h"

#include "corvid/HostPaths.h"
#include "ProjectView.h"

#include "corvid/EntryFilter.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <iostream>
#include <optional>

namespace qxhost {

namespace {

std::string U8(const std::wstring& text)
{
    return Printable(tessel::text::ToUtf8(text));
}

struct WizardsRequest {
    bool json = false;
    std::optional<std::wstring> filter;
};

int Parse(const std::vector<std::string>& words, WizardsRequest& request)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--json") {
            request.json = true;
        } else if (word == "--filter") {
            if (request.filter)
                return Usage("wizards", L"--filter 只能给一次");
            if (i + 1 >= words.size())
                return Usage("wizards", L"--filter 缺少要查找的文字");
            if (!tessel::text::IsValidUtf8(words[i + 1]))
                return Usage("wizards", L"--filter 的文字不是有效的 UTF-8 文本");
            request.filter = tessel::text::FromUtf8(words[++i]);
            if (corvid::QueryWords(*request.filter).empty())
                return Usage("wizards", L"--filter 的文字是空白");
        } else {
            return Usage("wizards", (word.size() > 1 && word[0] == '-' ? L"未知选项 " : L"多余的参数 ") +
                                        tessel::text::FromUtf8(Printable(word)));
        }
    }
    return ExitOk;
}

int CheckWizards(const std::vector<std::string>& words)
{
    WizardsRequest request;
    return Parse(words, request);
}

int RunWizards(CommandArgs& args)
{
    WizardsRequest request;
    if (int misuse = Parse(args.words, request); misuse != ExitOk)
        return misuse;
    const bool json = request.json;
    // The user's templates the module cannot list, named so that the user can rename them.
    for (const std::string& name : corvid::HostPaths::UnlistableUserTemplates())
        Warn(L"用户工程模板的文件名含有反斜杠或不是 UTF-8 的字节，无法列出，请改名：" + W(name));
    auto descriptors = rcp::WorkbenchPlugin::getDefault()->getWizardRegistry()->getWizards();
    // The entries the new-project dialog's search finds for the text, in registry order.
    if (request.filter)
        descriptors.erase(std::remove_if(descriptors.begin(), descriptors.end(),
                                         [&](const auto& d) {
                                             return !d || !corvid::MatchEntry(corvid::SearchedFields(*d), *request.filter);
                                         }),
                          descriptors.end());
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

QX_COMMAND("wizards", "[--filter TEXT] [--json]", "列出新建工程对话框的每个条目（标准向导与用户模板）",
           "每行一个条目：标识、类别（清单计价工程、用户工程模板）、标题、扩展名，有副标题时再加副标题，以制表符分隔。\n"
           "--filter TEXT 只列出新建工程对话框的搜索能找到的条目：名称、说明、阶段或专业的一部分，\n"
           "或汉字的拼音、拼音首字母（bd 与 biandian 都找到变电，kzj 找到招标控制价），不分大小写与全角半角；\n"
           "几个词以空格分开时，每个词都要找到。没有找到的条目时输出为空，退出码仍为 0。\n"
           "用户模板的标识显示为用户自己的模板文件的路径（qxhost new --wizard 也接受它）。\n"
           "--json 输出一个 JSON 文档：{\"wizards\": [{\"id\", \"category\", \"title\", \"subtitle\",\n"
           "\"extension\", \"default\"}]}，顺序与注册顺序相同；标识与类别是注册表中的原文。\n",
           false, true, CheckWizards, RunWizards, "--filter", "--json");

} // namespace qxhost
