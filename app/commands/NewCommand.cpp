// qxhost new --wizard ID --name NAME --dir DIR [...]: runs the wizard of an entry of the
// new-project dialog as the host does, in its real container, either headless (the
// command chooses, presses Next and Finish and answers the windows) or in a window for
// a person (--gui). qxhost new --gui without --wizard opens the new-project dialog
// itself. Prints the path of the created project. Its options are read in
// NewOptions.cpp, the headless run is NewHeadless.cpp, what it writes NewOutput.cpp.

#include "NewCommand.h"

#include "../Command.h"
#include "../FileChecks.h"
#include "../GuiApplication.h"
#include "../HostSession.h"
#include "../ImportCheck.h"
#include "../UserText.h"

#include "corvid/GuiEnvironment.h"
#include "corvid/HostPaths.h"
#include "corvid/NewProjectDialog.h"
#include "corvid/NewWizards.h"
#include "corvid/ProjectNames.h"
#include "corvid/WizardDialog.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "services/IUserConfigService.h"
#include "tessel/AtomicFile.h"
#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"

#include <QApplication>

#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace qxhost {

namespace {

using namespace newcmd;

int CheckNew(const std::vector<std::string>& words)
{
    NewRequest request;
    if (int misuse = Parse(words, request); misuse != ExitOk)
        return misuse;
    // Refused before anything starts: no folder, configuration or log is touched.
    if (request.gui && DrawsUnseen()) {
        Fail(L"没有可显示窗口的窗口系统（DISPLAY 或 WAYLAND_DISPLAY），--gui 需要显示器");
        return ExitUsage;
    }
    return ExitOk;
}

// qxhost new --gui without --wizard: the host's new-project dialog, which reloads the
// user-template entries each time it opens and starts the chosen entry's wizard.
int RunNewProjectDialog(const NewRequest& request, CommandArgs& args)
{
    std::unique_ptr<QApplication> application = MakeApplication(false);
    IUserConfigService* store = HostStore();
    std::string folder = StartingFolder(request.dir, store);
    if (folder.empty()) {
        // The user's project folder ("用户工程目录", docs/host-folders.md), made when missing.
        if (corvid::HostPaths::User().empty())
            if (const std::wstring problem = corvid::HostPaths::DocumentsFolderProblem(); !problem.empty())
                Warn(problem);
        folder = corvid::HostPaths::ProjectFolder();
        if (std::wstring problem; !MakeFolders(folder, problem))
            return Fail(problem);
    }
    HostSession* session = args.session;
    corvid::NewProjectDialog::Options options;
    options.reload = [session] {
        if (session)
            session->LoadUserTemplates();
    };
    options.name = W(request.name);
    options.posixFolder = folder;
    if (store) {
        options.entry = store->GetValue(RememberedEntryKey);
        options.recent = RecentEntries(*store);
    }
    options.templates = TemplateActions();
    corvid::NewProjectDialog dialog(options);
    if (!dialog.exec())
        return Fail(L"已取消，未新建工程");
    const std::string created = dialog.createdPath();
    struct stat st {};
    if (created.empty() || ::stat(created.c_str(), &st) != 0)
        return Fail(L"向导已完成，但没有新建工程文件：" + W(created));
    if (store) {
        store->SetValue(RememberedEntryKey, dialog.selected());
        RememberRecentEntries(*store, corvid::WithRecentEntry(RecentEntries(*store), dialog.selected()));
        std::string folder = Absolute(dialog.folder());
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        store->SetValue(RememberedFolderKey, tessel::path::FromPosix(folder + "/"));
    }
    // The message is shown whether or not the path could be printed (a closed pipe).
    const int printed = PrintCreated(created);
    ShowCreated(created);
    return printed;
}

int RunNew(CommandArgs& args)
{
    NewRequest request;
    if (int misuse = Parse(args.words, request); misuse != ExitOk)
        return misuse;

    if (request.gui && request.wizardId.empty())
        return RunNewProjectDialog(request, args);

    bool known = false;
    bool userTemplate = false;
    std::wstring extension;
    for (const auto& entry : rcp::WorkbenchPlugin::getDefault()->getWizardRegistry()->getWizards()) {
        const bool user = entry->getCategory() == L"00corvid.category.UserProject";
        // A user template is also named by its file, as qxhost wizards shows it.
        const bool named = entry->getId() == W(request.wizardId) ||
                           (user && !request.wizardId.empty() && request.wizardId.find('\\') == std::string::npos &&
                            tessel::path::ToPosix(entry->getId()) == Absolute(request.wizardId));
        if (named && !known) {
            known = true;
            extension = entry->getExtension();
            userTemplate = user;
            request.wizardId = tessel::text::ToUtf8(entry->getId());
        }
    }
    if (!known)
        return Fail(L"没有标识为 " + W(request.wizardId) + L" 的新建向导（见 qxhost wizards）");
    while (!extension.empty() && extension.front() == L'.')
        extension.erase(extension.begin());
    // A name typed with the entry's extension names the same project ("投标.xmd").
    request.name = tessel::text::ToUtf8(corvid::WithoutExtension(W(request.name), extension));
    if (std::wstring problem = ProjectNameProblem(W(request.name)); !problem.empty())
        return Misuse(problem);
    // Without --dir the project goes into the user's project folder (docs/host-folders.md).
    if (request.dir.empty() && corvid::HostPaths::User().empty())
        if (const std::wstring problem = corvid::HostPaths::DocumentsFolderProblem(); !problem.empty())
            Warn(problem);
    const std::string typedFolder = request.dir.empty() ? corvid::HostPaths::ProjectFolder() : request.dir;
    const std::string folder = Absolute(typedFolder);
    std::string typedTarget = typedFolder + (typedFolder.back() == '/' ? "" : "/") + request.name;
    // A user template's wizard names its file NAME.EXTENSION even with no extension ("NAME.").
    if (!extension.empty() || userTemplate) {
        typedTarget += '.';
        typedTarget += tessel::text::ToUtf8(extension);
    }
    struct stat st {};
    if (!request.force && ::lstat(typedTarget.c_str(), &st) == 0)
        return Fail(ExistsSentence(typedTarget));
    // The file itself (there, a file, not too large, a project that opens); the wizard's
    // own check decides on its kind, version, profession and password.
    if (request.import) {
        ImportExpectation fileOnly;
        fileOnly.fileOnly = true;
        if (const std::wstring problem = ImportBillProblem(*request.import, fileOnly); !problem.empty())
            return Fail(problem);
    }
    // The folders are made as the user named them; those a failed run leaves empty go again.
    MadeFolders made;
    std::wstring problem;
    if (!MakeFolders(folder, problem, made.list()) ||
        (request.screenshots && !MakeFolders(*request.screenshots, problem, made.list())))
        return Fail(problem);
    // A folder where nothing can be made is refused before the wizard, not at its end.
    if (std::wstring unwritable = corvid::ProjectFolderProblem(folder); !unwritable.empty())
        return Fail(unwritable);

    std::optional<std::wstring> password;
    if (request.password && *request.password == "-") {
        std::string line;
        const SecretLine read = ReadSecretLine(L"工程密码", line);
        if (read == SecretLine::EndOfInput)
            return Fail(L"没有从标准输入读到密码");
        if (read == SecretLine::TooLong)
            return Fail(L"从标准输入读到的密码过长（一行超过 " + std::to_wstring(MaxSecretLineBytes) + L" 字节）");
        if (!tessel::text::IsValidUtf8(line))
            return Fail(L"从标准输入读到的密码不是有效的 UTF-8 文本");
        if (const std::wstring problem = PasswordLengthProblem(line); !problem.empty())
            return Fail(L"从标准输入读到的" + problem);
        password = W(line);
    } else if (request.password) {
        password = W(*request.password);
    }

    // Nobody watches a headless run that takes no pictures: its windows are not drawn
    // (and the application needs only the pinned font).
    corvid::SetWindowsUnseen(!request.gui && !request.screenshots);
    std::unique_ptr<QApplication> application = MakeApplication(!request.gui);
    // Headless, the command answers the windows itself: message boxes print and
    // answer at once. In a window a person answers them.
    if (!request.gui)
        corvid::SetAnswerer(corvid::Answerer::Script);

    // The check above is no guard for the end of the wizard: a file that appears
    // meanwhile is never replaced without --force (the final copy does not replace it).
    if (!request.force)
        tessel::file::SetNoReplace(Absolute(typedTarget));

    std::wstring error;
    auto wizard = corvid::CreateNewWizard(W(request.wizardId), error);
    if (!wizard)
        return Fail(error);
    auto settings = wizard->getDialogSettings();
    if (!settings)
        return Fail(L"向导 " + W(request.wizardId) + L" 没有设置，不能新建");
    corvid::PutNewProjectValues(*settings, {W(request.name), tessel::path::FromPosix(folder), false});

    corvid::WizardDialog dialog(wizard);
    if (request.gui) {
        if (!dialog.exec())
            return Fail(L"已取消，未新建工程");
    } else {
        if (!dialog.create())
            return Fail(L"向导 " + W(request.wizardId) + L" 没有页，不能显示");
        dialog.show();
        KeepRememberedFolder keep(request.dir.empty() ? HostStore() : nullptr);
        if (!RunHeadless(request, dialog, *settings, typedTarget, password))
            return ExitFailure;
    }

    // The wizard names the file it created; the host's folder and name otherwise.
    std::wstring created = settings->get(L"工程文件路径");
    if (created.empty())
        created = tessel::path::FromPosix(Absolute(typedTarget));
    if (::stat(tessel::path::ToPosix(created).c_str(), &st) != 0)
        return Fail(L"向导已完成，但没有新建工程文件：" + W(tessel::path::ToPosix(created)));
    const bool asTyped = created == tessel::path::FromPosix(Absolute(typedTarget));
    made.keep();
    const int printed = PrintCreated(asTyped ? typedTarget : tessel::path::ToPosix(created));
    if (request.gui)
        ShowCreated(tessel::path::ToPosix(created));
    else
        WarnOfCreated(tessel::path::ToPosix(created));
    return printed;
}

} // namespace

static_assert(VemoProjectLib::MaxPasswordLength == 256, "the help of qxhost new gives the longest password");

QX_COMMAND("new",
           "--wizard ID --name NAME [--dir DIR] [--stage 阶段] [--import FILE] [--set 名称=值 ...] "
           "[--password TEXT|-] [--screenshots DIR] [--force] [--gui] | --gui [--name NAME] [--dir DIR]",
           "运行新建工程对话框中一个条目的向导（无窗口自动完成，或 --gui 在窗口中由用户操作），输出新工程文件的路径",
           "ID 是 qxhost wizards 列出的标识（用户模板也可用它的文件路径）；新工程为 DIR/NAME.<扩展名>，\n"
           "已存在时拒绝，除非加 --force。不给 --dir 时放在用户的工程文件夹（文档/工程）。DIR 不存在时创建。\n"
           "NAME 不能为空白，不能含有 \\ / : * ? \" < > | 与控制字符（工程文件要能交给 Windows 用户），\n"
           "不能以点或空白结尾；带上扩展名（投标.xmd）与不带相同。\n"
           "--stage 在类型页选择新建阶段：工程量清单、招标控制价、工程量清单导招标、投标报价、工程量清单导投标；\n"
           "不给时保持页面恢复的上次选择。导入的两个阶段需要 --import 给出工程量清单文件。\n"
           "--set 名称=值 在列表所在的页上选择该值；名称是列表旁的标签（项目划分）或写入工程的名称（工程类别）。\n"
           "值与列表项只差横线的种类（- 与 –）或全角半角时也算相同。没有给出的列表保持页面的填写（上次的选择或第一项）。\n"
           "--password 在要求输入密码时填入（- 从标准输入读一行）。注意：--password TEXT 写在命令行上，\n"
           "本机的其他用户在进程列表中（ps）能看到它；请用 --password -，从标准输入或终端（不回显）给出密码。\n"
           "密码最多 256 个字符。消息框的“标题: 内容”输出到标准错误。\n"
           "--screenshots DIR 把显示的每一页（含横幅与按钮）存为 DIR/01-….png，DIR 不存在时创建。\n"
           "向导停在某页（该页拒绝继续）或新建失败时退出码为 1，目标文件不变。\n"
           "--gui 在窗口中显示向导，由用户选择与完成（需要窗口系统）。\n"
           "只给 --gui（不给 --wizard）时打开新建工程对话框：列出所有条目（每次打开前重新加载用户工程模板），\n"
           "--name 与 --dir 可省略，只作对话框中工程名称与保存位置的初值（默认为第一个未用的“新建工程”与用户工程文件夹）；\n"
           "确定后运行所选条目的向导。\n",
           false, true, CheckNew, RunNew,
           "--wizard --name --dir --stage --import --set --password --screenshots", "--force --gui");

} // namespace qxhost
