// qxhost create REQUEST.xml [--target PATH] [--progress]: hands a "NewProjectInfo"
// request to the module's creation service and prints the path of the created project.
// --progress creates on the service's worker thread behind its progress dialog.

#include "../Command.h"
#include "../FileChecks.h"
#include "../GuiApplication.h"
#include "../HostSession.h"
#include "../ImportCheck.h"
#include "../UserText.h"

#include "corvid/BundleContext.h"
#include "corvid/ProjectNames.h"
#include "services/ICreateBillProjectService.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "tessel/Log.h"
#include "tessel/Utf8.h"
#include "tessel/Xml.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>


namespace qxhost {

namespace {

// A request is a short list of items; anything larger is not one.
constexpr std::streamsize MaxRequestBytes = 16 * 1024 * 1024;

struct CreateRequest {
    std::string requestFile;
    std::optional<std::string> target;
    bool progress = false;
};

int Parse(const std::vector<std::string>& words, CreateRequest& request)
{
    std::vector<std::string> operands;
    bool options = true;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (options && word == "--") {
            options = false;
        } else if (options && word == "--target") {
            if (i + 1 >= words.size() || words[i + 1].empty())
                return Usage("create", L"选项 --target 需要一个工程文件路径");
            if (request.target)
                return Usage("create", L"选项 --target 只能给一次");
            request.target = words[++i];
        } else if (options && word == "--progress") {
            request.progress = true;
        } else if (options && word.size() > 1 && word[0] == '-') {
            return Usage("create", L"未知选项 " + W(word));
        } else {
            operands.push_back(word);
        }
    }
    if (operands.empty())
        return Usage("create", L"缺少新建请求文件");
    if (operands.size() > 1)
        return Usage("create", L"多余的参数 " + W(operands[1]));
    request.requestFile = operands[0];
    if (request.requestFile.empty())
        return Usage("create", L"新建请求文件的名称为空");
    if (request.target) {
        if (!tessel::text::IsValidUtf8(*request.target))
            return Usage("create", L"工程文件路径不是有效的 UTF-8 文本");
        if (std::wstring problem = RequestPathProblem(*request.target); !problem.empty())
            return Usage("create", problem);
    }
    return ExitOk;
}

int CheckCreate(const std::vector<std::string>& words)
{
    CreateRequest request;
    return Parse(words, request);
}

// The request's file as text; false with the sentence to show.
bool ReadRequestText(const std::string& path, std::wstring& text, std::wstring& problem)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = L"无法读取新建请求文件：" + W(path);
        return false;
    }
    // In chunks: a request is a few KiB, and the limit's buffer would be 16 MiB of zeros.
    std::string bytes;
    char chunk[64 * 1024];
    while (static_cast<std::streamsize>(bytes.size()) <= MaxRequestBytes) {
        in.read(chunk, sizeof chunk);
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (!in)
            break;
    }
    if (in.bad()) {
        problem = L"无法读取新建请求文件：" + W(path);
        return false;
    }
    if (static_cast<std::streamsize>(bytes.size()) > MaxRequestBytes) {
        problem = L"新建请求文件过大（超过 16 MiB）：" + W(path);
        return false;
    }
    if (!tessel::text::IsValidUtf8(bytes)) {
        problem = L"新建请求文件不是有效的 UTF-8 文本：" + W(path);
        return false;
    }
    text = W(bytes);
    return true;
}

// The request with the key's value replaced (a later item wins). A text that is not a
// "NewProjectInfo" document goes to the module as it is: the module decides.
std::wstring WithValue(const std::wstring& request, const std::wstring& key, const std::wstring& value)
{
    tessel::access::CXmlDocument document;
    if (!document.LoadString(request) || document.GetElementRoot().GetElementName() != L"NewProjectInfo")
        return request;
    tessel::access::CXmlElement item = document.GetElementRoot().AppendChild(L"Item");
    item.SetAttribute(L"名称", key);
    item.SetAttribute(L"值", value);
    return document.SaveToString();
}

// The last value of a key among the request's items, as the creation reads them.
std::wstring RequestValue(const std::wstring& request, const std::wstring& key)
{
    tessel::access::CXmlDocument document;
    std::wstring value;
    if (!document.LoadString(request) || document.GetElementRoot().GetElementName() != L"NewProjectInfo")
        return value;
    for (const auto& item : document.GetElementRoot().GetChildElements(L"Item"))
        if (item.GetAttribute(L"名称") == key)
            value = item.GetAttribute(L"值");
    return value;
}

// A relative "工程量清单文件" (no leading '\') names a file beside the request, so that
// a request shipped with its bill of quantities works from wherever it lies; an
// absolute one, or one without a file-system form, stays as written.
std::wstring ResolvedBoqFile(const std::string& requestFile, const std::wstring& boqFile)
{
    if (boqFile.empty() || boqFile.front() == L'\\')
        return boqFile;
    const std::string relative = tessel::path::ToPosix(boqFile);
    if (relative.empty())
        return boqFile;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(requestFile, error).parent_path();
    if (error)
        return boqFile;
    return tessel::path::FromPosix((folder / relative).lexically_normal().string());
}

std::string Native(const std::wstring& hostPath)
{
    const std::string posix = tessel::path::ToPosix(hostPath);
    return posix.empty() ? tessel::text::ToUtf8(hostPath) : posix;
}

// Where nobody sees the dialog (offscreen), its text and the bar's position go to
// standard error as they change: "进度：正在新建工程，请稍候...（12/30）". On the
// user-interface thread, while the dialog runs: every 50 ms, and once more as the dialog
// closes, so its last state (the bar at its end) is printed however soon it closes.
class ProgressEcho : public QObject {
public:
    ProgressEcho()
    {
        if (QGuiApplication::platformName() != QStringLiteral("offscreen") || Quiet())
            return;
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && IsProgressDialog(w))
                    Echo(w);
        });
        m_timer.start(50);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType() && IsProgressDialog(watched))
            Echo(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static bool IsProgressDialog(const QObject* object)
    {
        return object->objectName() == QStringLiteral("module.dialog.253");
    }

    void Echo(const QWidget* dialog)
    {
        std::wstring text;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->property("qx.id").toInt() == 1061)
                text = label->text().toStdWString();
        const QProgressBar* bar = dialog->findChild<QProgressBar*>();
        const int position = bar ? bar->value() : 0;
        const int maximum = bar ? bar->maximum() : 0;
        if (text == m_text && position == m_position)
            return;
        m_text = text;
        m_position = position;
        std::cerr << "进度："
                  << Printable(tessel::text::ToUtf8(text) + "（" + std::to_string(std::max(position, 0)) + "/" +
                               std::to_string(maximum) + "）")
                  << "\n";
    }

    QTimer m_timer;
    std::wstring m_text;
    int m_position = -1;
};

int RunCreate(CommandArgs& args)
{
    CreateRequest request;
    if (int misuse = Parse(args.words, request); misuse != ExitOk)
        return misuse;
    std::wstring text;
    std::wstring problem;
    if (!ReadRequestText(request.requestFile, text, problem))
        return Fail(problem);
    if (request.target)
        text = WithValue(text, L"工程文件路径", tessel::path::FromPosix(*request.target));

    const std::wstring stage = RequestValue(text, L"新建工程阶段");
    const std::wstring written = RequestValue(text, L"工程量清单文件");
    const std::wstring boqFile = ResolvedBoqFile(request.requestFile, written);
    if (boqFile != written)
        text = WithValue(text, L"工程量清单文件", boqFile);
    // The bill an import stage names is checked as the new-project wizard checks it,
    // before the module runs: the same refusals, each with its real reason.
    if (stage == L"工程量清单导招标" || stage == L"工程量清单导投标") {
        if (boqFile.empty())
            return Fail(L"新建请求的阶段是" + stage + L"，但没有给出要导入的工程量清单文件（“工程量清单文件”）");
        ImportExpectation expected;
        expected.nature = RequestValue(text, L"工程性质");
        expected.profession = RequestValue(text, L"专业类型");
        if (expected.profession.empty())
            expected.profession = RequestProfession(RequestValue(text, L"插件名称"), RequestValue(text, L"TemplatePath"));
        if (const std::wstring problem = ImportBillProblem(Native(boqFile), expected); !problem.empty())
            return Fail(problem);
    }

    // The target's folder is made here, so that one that cannot be made says why; a
    // failed creation leaves none of the folders it made.
    MadeFolders made;
    const std::string target = request.target ? *request.target : Native(RequestValue(text, L"工程文件路径"));
    if (const std::size_t slash = target.rfind('/'); slash != std::string::npos && slash > 0) {
        if (std::wstring folderProblem; !MakeFolders(target.substr(0, slash), folderProblem, made.list()))
            return Fail(folderProblem);
        // A folder where nothing can be made is refused before the creation, with its reason.
        if (const std::wstring unwritable = corvid::ProjectFolderProblem(target.substr(0, slash)); !unwritable.empty())
            return Fail(unwritable);
    }

    auto service = tessel::dynamic_share_cast<Bill_Rcp::Service_Rcp::ICreateBillProjectService>(
        corvid::BundleContext::Host().getService(L"QD_新建清单工程服务"));
    if (!service)
        return Fail(L"模块没有注册新建清单工程服务（QD_新建清单工程服务）");

    std::wstring created;
    try {
        if (request.progress) {
            std::unique_ptr<QApplication> application = MakeApplication(false);
            ProgressEcho echo;
            created = service->CreateProjectWithProgress(text);
        } else {
            created = service->CreateProject(text);
        }
    } catch (const std::exception& exception) {
        // The library's own words go to the log; the user reads what happened.
        tessel::commkit::CBLog::WriteLog(1, L"新建工程时发生异常：" + W(exception.what()));
        return Fail(L"新建工程时发生异常，未新建工程（原因已记入日志）");
    } catch (...) {
        return Fail(L"新建工程时发生异常，未新建工程");
    }
    if (created.empty())
        return Fail(L"未能新建工程（原因见上面的消息）");
    made.keep();
    const bool typed = request.target && created == tessel::path::FromPosix(*request.target);
    std::cout << Printable(typed ? *request.target : Native(created)) << "\n";
    std::cout.flush();
    if (!std::cout.good())
        return Fail(L"无法写出新建工程的路径（标准输出已关闭或已满）");
    return ExitOk;
}

} // namespace

QX_COMMAND("create", "REQUEST.xml [--target PATH] [--progress]", "按新建请求（NewProjectInfo）从模板新建工程，输出新工程文件的路径",
           "REQUEST.xml 是新建请求：文档元素 NewProjectInfo，每个 Item 元素的“名称”和“值”是一项设置\n"
           "（同名的项以最后一个为准）。--target PATH 代替请求中的“工程文件路径”。\n"
           "新建失败时，新建过程显示的消息（标题: 内容）输出到标准错误，退出码为 1，目标文件不变。\n"
           "目标文件已存在时被整体替换；目标文件正被打开（被另一程序占用）时不替换。\n"
           "导入工程量清单的阶段中“工程量清单文件”不存在时，标准错误输出一行警告，按模板新建；\n"
           "相对路径的“工程量清单文件”（不以 \\ 开头）相对于新建请求文件所在的文件夹。\n"
           "--progress 在工作线程上新建，其间显示不能关闭的进度对话框；没有窗口系统时对话框画在屏幕外，\n"
           "进度文字和进度条的位置输出到标准错误。新建过程报告的错误在对话框关闭后以一个警告框显示。\n",
           false, true, CheckCreate, RunCreate, "--target", "--progress");

} // namespace qxhost
