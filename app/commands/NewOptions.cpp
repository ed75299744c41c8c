// The options of qxhost new: read and checked before anything starts.

#include "NewCommand.h"

#include "../Command.h"
#include "../UserText.h"

#include "corvid/WizardDriver.h"

#include <set>

#include <unistd.h>

namespace qxhost::newcmd {

namespace {

std::wstring StageList()
{
    std::wstring list;
    for (const corvid::StageRadio& row : corvid::StageRadios())
        list += (list.empty() ? L"" : L"、") + std::wstring(row.stage);
    return list;
}

} // namespace

int Misuse(const std::wstring& sentence)
{
    return Usage("new", sentence);
}

std::string Absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char buffer[4096];
    const char* cwd = ::getcwd(buffer, sizeof buffer);
    return cwd ? std::string(cwd) + "/" + path : path;
}

int Parse(const std::vector<std::string>& words, NewRequest& request)
{
    std::set<std::string> given;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!tessel::text::IsValidUtf8(word))
            return Misuse(L"参数不是有效的 UTF-8 文本");
        if (word == "--gui" || word == "--force") {
            (word == "--gui" ? request.gui : request.force) = true;
            continue;
        }
        static const std::set<std::string> valued = {"--wizard", "--name",     "--dir",        "--stage",
                                                     "--import", "--set",      "--password",   "--screenshots"};
        if (!valued.count(word))
            return Misuse((word.size() > 1 && word[0] == '-' ? L"未知选项 " : L"多余的参数 ") + W(word));
        if (i + 1 >= words.size() || words[i + 1].empty())
            return Misuse(L"选项 " + W(word) + L" 需要一个值");
        const std::string value = words[++i];
        if (!tessel::text::IsValidUtf8(value))
            return Misuse(L"选项 " + W(word) + L" 的值不是有效的 UTF-8 文本");
        if (word != "--set" && !given.insert(word).second)
            return Misuse(L"选项 " + W(word) + L" 只能给一次");
        if (word == "--wizard") {
            request.wizardId = value;
        } else if (word == "--name") {
            request.name = value;
        } else if (word == "--dir") {
            request.dir = value;
        } else if (word == "--stage") {
            request.stage = W(value);
        } else if (word == "--import") {
            request.import = value;
        } else if (word == "--password") {
            if (value != "-")
                if (const std::wstring problem = PasswordLengthProblem(value); !problem.empty())
                    return Misuse(L"--password 的" + problem);
            request.password = value;
        } else if (word == "--screenshots") {
            request.screenshots = value;
        } else {
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0)
                return Misuse(L"--set 需要 名称=值：" + W(value));
            const std::wstring key = W(value.substr(0, equals));
            for (const auto& set : request.sets)
                if (set.first == key)
                    return Misuse(L"--set 的名称 " + key + L" 给了两次");
            request.sets.emplace_back(key, W(value.substr(equals + 1)));
        }
    }
    // --gui without --wizard opens the new-project dialog: --name and --dir only fill
    // its fields.
    const bool dialog = request.gui && request.wizardId.empty();
    if (request.wizardId.empty() && !dialog)
        return Misuse(L"缺少 --wizard（向导的标识见 qxhost wizards；只给 --gui 时打开新建工程对话框）");
    if (request.name.empty() && !dialog)
        return Misuse(L"缺少 --name（工程名称）");
    // The name and every path that goes into the request are checked in one place.
    if (!request.name.empty())
        if (std::wstring problem = ProjectNameProblem(W(request.name)); !problem.empty())
            return Misuse(problem);
    if (!request.dir.empty())
        if (std::wstring problem = RequestPathProblem(request.dir); !problem.empty())
            return Misuse(problem);
    if (request.import)
        if (std::wstring problem = RequestPathProblem(*request.import); !problem.empty())
            return Misuse(problem);
    if (request.gui) {
        if (request.stage || request.import || !request.sets.empty() || request.password || request.screenshots)
            return Misuse(L"--gui 由用户在窗口中选择，不能与 --stage、--import、--set、--password、--screenshots 同用");
        if (dialog && request.force)
            return Misuse(L"新建工程对话框在替换已有的工程文件前会询问，不用 --force");
        return ExitOk;
    }
    if (request.stage) {
        bool known = false;
        for (const corvid::StageRadio& row : corvid::StageRadios())
            known = known || *request.stage == row.stage;
        if (!known)
            return Misuse(L"未知的新建阶段 " + *request.stage + L"（可选：" + StageList() + L"）");
        if (corvid::IsImportStage(*request.stage) && !request.import)
            return Misuse(L"阶段 " + *request.stage + L" 需要 --import 给出工程量清单文件");
    }
    if (request.import && !(request.stage && corvid::IsImportStage(*request.stage)))
        return Misuse(L"--import 只用于导入工程量清单的阶段（工程量清单导招标、工程量清单导投标）");
    return ExitOk;
}

} // namespace qxhost::newcmd
