// qxhost template save|list|rename|remove: the user's project templates, the entries
// "用户工程模板" of the new-project dialog (docs/user-templates.md), made from a project,
// listed, renamed and removed without a file manager. The folder's operations are the
// host services' (qxservices/UserTemplates.h), which the dialog's menu uses too.

#include "../Command.h"
#include "../HostSession.h"
#include "../UserText.h"
#include "NewCommand.h"
#include "ProjectView.h"

#include "corvid/HostPaths.h"
#include "qxservices/UserTemplates.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "tessel/HostPath.h"

#include <iostream>
#include <optional>

namespace qxhost {

namespace {

// Carries out the template command's four actions. Parse checks the words and fills a
// TemplateRequest; CheckTemplate uses only its verdict, and RunTemplate parses again and acts on
// the result. Listing reads the wizard registry, while save, rename and remove go through the
// qxservices functions, which report back by result, path and error text. A save or rename ends in
// Offered, which loads the user's templates anew and looks for the entry in the registry.
const std::wstring UserCategory = L"00corvid.category.UserProject";

// The action decides which fields count: name comes only from save's --name, while the new name of
// a rename is arguments[1].
struct TemplateRequest {
    std::string action;
    std::vector<std::string> arguments;
    // Optional, so that a missing --name differs from an empty one: the missing one is passed on
    // as an empty string, the empty one goes through the name check.
    std::optional<std::string> name;
    bool force = false;
    bool json = false;
};

// How many arguments each action takes, and which options.
int Parse(const std::vector<std::string>& words, TemplateRequest& request)
{
    if (words.empty())
        return Usage("template", L"缺少操作：save、list、rename 或 remove");
    request.action = words.front();
    if (request.action != "save" && request.action != "list" && request.action != "rename" && request.action != "remove")
        return Usage("template", L"未知操作 " + W(Printable(request.action)) + L"（可用：save、list、rename、remove）");
    // Cleared by the first "--" after the action; from then on words with a leading dash are
    // arguments, as in "template remove -- -old".
    bool options = true;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Each option is matched together with its action, so "list --force" matches none of these
        // branches and ends in the message that list has no such option.
        if (options && word == "--") {
            options = false;
        } else if (options && word == "--force" && (request.action == "save" || request.action == "rename")) {
            request.force = true;
        } else if (options && word == "--json" && request.action == "list") {
            request.json = true;
        } else if (options && word == "--name" && request.action == "save") {
            if (request.name)
                return Usage("template", L"--name 只能给一次");
            if (i + 1 >= words.size())
                return Usage("template", L"--name 缺少模板名称");
            // Takes the next word as it is, even one that looks like an option: "--name --force"
            // gives the name "--force". The increment keeps the loop from reading it again as an
            // argument.
            request.name = words[++i];
        } else if (options && word.size() > 1 && word[0] == '-') {
            return Usage("template", L"template " + W(request.action) + L" 没有选项 " + W(Printable(word)));
        } else {
            // A lone "-" and an empty word land here too, since an option needs more than one
            // character.
            request.arguments.push_back(word);
        }
    }
    const std::size_t wanted = request.action == "list" ? 0 : request.action == "rename" ? 2 : 1;
    // The list action wants no arguments and cannot get here, so the last text is for remove
    // alone.
    if (request.arguments.size() < wanted)
        return Usage("template", request.action == "save"     ? L"缺少要存为模板的工程文件"
                                 : request.action == "rename" ? L"缺少模板与它的新名称"
                                                              : L"缺少要删除的模板");
    // Names the first surplus word: for "rename a b c" two are wanted, and arguments[2] is "c".
    if (request.arguments.size() > wanted)
        return Usage("template", L"多余的参数 " + W(Printable(request.arguments[wanted])));
    for (const std::string& word : request.arguments)
        if (!tessel::text::IsValidUtf8(word))
            return Usage("template", L"参数不是有效的 UTF-8 文本：" + W(Printable(word)));
    // A template's name is a file name: the rules of a project's name.
    std::optional<std::string> name = request.name;
    // Puts the new name of a rename through the same checks as save's --name.
    if (request.action == "rename")
        name = request.arguments[1];
    if (name) {
        if (!tessel::text::IsValidUtf8(*name))
            return Usage("template", L"模板名称不是有效的 UTF-8 文本");
        const std::wstring problem = ProjectNameProblem(W(*name));
        // The name check speaks of a project's name. When its message starts with 工程名称, those four
        // characters are cut off and the template wording takes their place; other messages pass
        // unchanged.
        if (!problem.empty())
            return Usage("template", problem.rfind(L"工程名称", 0) == 0 ? L"用户工程模板的名称" + problem.substr(4) : problem);
    }
    if (request.action == "save")
        if (const std::wstring problem = ProjectPathProblem(request.arguments[0]); !problem.empty())
            return Usage("template", problem);
    return ExitOk;
}

// The parsed request is dropped and only the exit code counts. As RunTemplate uses Parse as well,
// both accept the same words.
int CheckTemplate(const std::vector<std::string>& words)
{
    TemplateRequest request;
    return Parse(words, request);
}

// The registry's entry of a template file, after the templates were loaded again.
tessel::share_ptr<rcp::extensionpoint::IWizardDescriptor> EntryOf(const std::string& file)
{
    // Registry ids are converted by ToPosix before the comparison, because file is a native path.
    // The result is null when no entry matches.
    for (const auto& entry : rcp::WorkbenchPlugin::getDefault()->getWizardRegistry()->getWizards())
        if (entry && entry->getCategory() == UserCategory && tessel::path::ToPosix(entry->getId()) == file)
            return entry;
    return nullptr;
}

int Exists(const std::string& path)
{
    return Fail(L"已有同名的用户工程模板：" + W(path) + L"（要替换它请加 --force）");
}

// Said after a change: what the new-project dialog now offers.
int Offered(CommandArgs& args, const std::string& file, const std::wstring& done)
{
    // Must come before EntryOf, or the registry would be searched without the file just written.
    // Without a session the search uses what is already loaded.
    if (args.session)
        args.session->LoadUserTemplates();
    const auto entry = EntryOf(file);
    Tell(done + L"：" + W(file));
    // Only a warning: the file has been saved or renamed by now, so the command still succeeds.
    if (!entry)
        Warn(L"新建工程对话框没有列出这个模板（它不能作为工程打开，原因见上面的消息）");
    return ExitOk;
}

int List(const TemplateRequest& request)
{
    // Gathered once, so the JSON and the plain form show the same entries in registry order.
    std::vector<tessel::share_ptr<rcp::extensionpoint::IWizardDescriptor>> entries;
    for (const auto& entry : rcp::WorkbenchPlugin::getDefault()->getWizardRegistry()->getWizards())
        if (entry && entry->getCategory() == UserCategory)
            entries.push_back(entry);
    for (const std::string& name : corvid::HostPaths::UnlistableUserTemplates())
        Warn(L"用户工程模板的文件名含有反斜杠或不是 UTF-8 的字节，无法列出，请改名：" + W(Printable(name)));
    if (request.json) {
        inspect::Value list = inspect::Value::Array();
        for (const auto& entry : entries) {
            inspect::Value t = inspect::Value::Object();
            t.Set("name", inspect::Value::Text(entry->getTitle()));
            t.Set("path", inspect::Value::Text(W(tessel::path::ToPosix(entry->getId()))));
            t.Set("summary", inspect::Value::Text(entry->getSubtitle()));
            list.Add(std::move(t));
        }
        inspect::Value report = inspect::Value::Object();
        // The folder is part of the report even when there are no templates; the plain form then
        // prints no lines at all.
        report.Set("folder", inspect::Value::Text(W(qxservices::UserProjectTemplateFolder())));
        report.Set("templates", std::move(list));
        std::cout << inspect::ToJson(report) << "\n";
    } else {
        // One template a line: its name, its file and its summary, by tabs.
        for (const auto& entry : entries)
            std::cout << Printable(tessel::text::ToUtf8(entry->getTitle())) << "\t"
                      << Printable(tessel::path::ToPosix(entry->getId())) << "\t"
                      << Printable(tessel::text::ToUtf8(entry->getSubtitle())) << "\n";
    }
    // Buffered output may fail only when it is written out, so the flush has to come before the
    // test; otherwise a full disk could pass as success.
    std::cout.flush();
    if (!std::cout.good())
        return Fail(L"无法写出用户工程模板的列表（标准输出已关闭或已满）");
    return ExitOk;
}

int RunTemplate(CommandArgs& args)
{
    TemplateRequest request;
    if (int misuse = Parse(args.words, request); misuse != ExitOk)
        return misuse;
    if (request.action == "list")
        return List(request);

    std::wstring error;
    std::string path;
    if (request.action == "save") {
        const std::string project = newcmd::Absolute(request.arguments[0]);
        const std::wstring name = request.name ? W(*request.name) : std::wstring();
        // Done and Exists return from inside the switch; Failed breaks out to the error message
        // below it. The rename further down follows the same pattern.
        switch (qxservices::SaveUserTemplate(project, name, request.force, path, error)) {
        case qxservices::TemplateResult::Done: return Offered(args, path, L"已存为用户工程模板“" + qxservices::UserTemplateName(path) + L"”");
        case qxservices::TemplateResult::Exists: return Exists(path);
        case qxservices::TemplateResult::Failed: break;
        }
        return Fail(NativePaths(error, {request.arguments[0]}));
    }
    // Shared by rename and remove. An empty result means no template was found, and error then
    // holds the text to show.
    const std::string file = qxservices::FindUserTemplate(request.arguments[0], error);
    if (file.empty())
        return Fail(error);
    if (request.action == "rename") {
        switch (qxservices::RenameUserTemplate(file, W(request.arguments[1]), request.force, path, error)) {
        case qxservices::TemplateResult::Done:
            // After the rename, file still holds the old path and path the new one, which is how
            // the message can give both names.
            return Offered(args, path, L"已把用户工程模板“" + qxservices::UserTemplateName(file) + L"”改名为“" +
                                           qxservices::UserTemplateName(path) + L"”");
        case qxservices::TemplateResult::Exists: return Exists(path);
        case qxservices::TemplateResult::Failed: break;
        }
        return Fail(error);
    }
    if (!qxservices::RemoveUserTemplate(file, error))
        return Fail(error);
    // Does not go through Offered, whose check would warn about the missing entry, and here the
    // entry is meant to go.
    Tell(L"已删除用户工程模板“" + qxservices::UserTemplateName(file) + L"”：" + W(file));
    return ExitOk;
}

} // namespace

// The last two strings list the option that takes a value apart from the plain switches. They and
// the help text have to be kept in step with Parse.
QX_COMMAND("template", "save|list|rename|remove [ARGS...]",
           "把工程存为用户工程模板，列出、重命名或删除用户工程模板（新建工程对话框的“用户工程模板”条目）",
           "  template save PROJECT [--name NAME] [--force]\n"
           "      把工程文件存为用户工程模板（名称默认为工程的文件名），它随即是新建工程对话框的条目；工程本身不改动。\n"
           "      模板不带建设单位、工程编号、创建与修改日期、导入的工程量清单的名称与标记，清单项目与工程量保留；\n"
           "      设有密码的工程不能存为模板。已有同名的模板时拒绝，除非加 --force。\n"
           "  template list [--json]\n"
           "      每行一个模板：名称、文件、摘要，以制表符分隔；--json 输出 {\"folder\", \"templates\": [{\"name\",\n"
           "      \"path\", \"summary\"}]}。\n"
           "  template rename TEMPLATE NAME [--force]\n"
           "      给模板改名；TEMPLATE 是模板的名称（list 的第一列）或它在模板文件夹中的文件。\n"
           "      改到已有的名称时拒绝，除非加 --force。\n"
           "  template remove TEMPLATE\n"
           "      删除模板文件（模板文件夹之外的文件不删）；由它新建的工程不受影响。\n"
           "用户工程模板在用户数据文件夹的 Template/用户模板/工程模板/ 中（见 docs/host-folders.md）。\n",
           false, true, CheckTemplate, RunTemplate, "--name", "--force --json");

} // namespace qxhost
