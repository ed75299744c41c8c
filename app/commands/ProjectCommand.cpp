// qxhost project ...: authoring of project files for product data and tests
// (docs/project-format.md). Nobody writes verifiers, version stamps or locks by hand.
//
// Every word is checked before the file is touched: a usage error (exit 2) never
// creates, changes or replaces a file.

#include "../Command.h"
#include "../ProjectPtr.h"
#include "../UserText.h"

#include "vemo/ProjectAuthoring.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace qxhost {

namespace {

using VemoProjectLib::IBillProject;
using VemoProjectLib::ProjectInfoEnumToText;

constexpr int kVersionItem = VemoProjectLib::kInfoSavedVersion;
constexpr int kProjectPasswordItem = VemoProjectLib::kInfoProjectPassword;
constexpr int kReadOnlyPasswordItem = VemoProjectLib::kInfoReadOnlyPassword;

// What the words of one action say, checked; the file is not looked at yet.
struct Request {
    std::string action;
    std::string file;
    bool force = false;
    std::optional<std::wstring> itemType;
    std::vector<std::pair<std::wstring, std::wstring>> settings;
    // Password items to set (item, password as typed or "-") and to remove.
    std::vector<std::pair<int, std::string>> passwords;
    std::vector<int> removals;
    std::wstring version;
    bool restricted = false;
};

class Misuse {
public:
    explicit Misuse(std::wstring sentence) : m_sentence(std::move(sentence)) {}
    const std::wstring& Sentence() const { return m_sentence; }

private:
    std::wstring m_sentence;
};

std::wstring Checked(const std::string& word)
{
    if (!tessel::text::IsValidUtf8(word))
        throw Misuse(L"参数不是有效的 UTF-8 文本：" + W(word));
    return W(word);
}

// "1", "2.0", "2.0.3", "2.0.3.15": the saving software's version as the import check
// compares it (major up to 1999, minor and patch up to 999, build up to 65535).
bool IsVersion(const std::string& text)
{
    static constexpr unsigned long kCaps[4] = {1999, 999, 999, 65535};
    std::size_t field = 0;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = text.find('.', at);
        const std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (field >= 4 || part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(part) > kCaps[field])
            return false;
        ++field;
        if (end == std::string::npos)
            return true;
        at = end + 1;
    }
}

void CheckSettingKey(const std::wstring& key)
{
    if (key == ProjectInfoEnumToText(kProjectPasswordItem) || key == ProjectInfoEnumToText(kReadOnlyPasswordItem))
        throw Misuse(L"密码不能用 KEY=VALUE 设置，请用 qxhost project password：" + key);
    if (key == ProjectInfoEnumToText(kVersionItem))
        throw Misuse(L"保存软件版本由保存时写入，要改它请用 qxhost project version：" + key);
}

Request Parse(const std::vector<std::string>& words)
{
    if (words.empty())
        throw Misuse(L"缺少子命令（new、set、password、version 或 restricted）");
    Request request;
    request.action = words[0];
    const std::string& a = request.action;
    if (a != "new" && a != "set" && a != "password" && a != "version" && a != "restricted")
        throw Misuse(L"未知的子命令 " + W(a) + L"（应为 new、set、password、version 或 restricted）");

    std::vector<std::string> operands;
    bool options = true;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (options && word == "--") {
            options = false;
            continue;
        }
        if (!options || word.size() < 2 || word[0] != '-') {
            operands.push_back(word);
            continue;
        }
        auto value = [&]() -> const std::string& {
            if (i + 1 >= words.size())
                throw Misuse(L"选项 " + W(word) + L" 需要一个值");
            return words[++i];
        };
        if (a == "new" && word == "--force") {
            request.force = true;
        } else if (a == "new" && word == "--item-type") {
            const std::wstring type = Checked(value());
            if (VemoProjectLib::TextTobpProjectType(type, -1) == -1)
                throw Misuse(L"未知的工程类型 " + type + L"（--item-type 应为工程量清单、招标控制价、投标报价等工程类型）");
            request.itemType = type;
        } else if (a == "password" && (word == "--project" || word == "--readonly")) {
            const int item = word == "--project" ? kProjectPasswordItem : kReadOnlyPasswordItem;
            const std::string& password = value();
            Checked(password);
            if (password.empty())
                throw Misuse(L"密码不能为空；要去掉密码请用 --remove-project 或 --remove-readonly");
            if (const std::wstring problem = PasswordLengthProblem(password); !problem.empty())
                throw Misuse(problem);
            request.passwords.emplace_back(item, password);
        } else if (a == "password" && (word == "--remove-project" || word == "--remove-readonly")) {
            request.removals.push_back(word == "--remove-project" ? kProjectPasswordItem : kReadOnlyPasswordItem);
        } else {
            throw Misuse(L"未知选项 " + W(word));
        }
    }
    if (operands.empty())
        throw Misuse(L"缺少工程文件");
    request.file = operands[0];
    if (const std::wstring problem = ProjectPathProblem(request.file); !problem.empty())
        throw Misuse(problem);
    const std::vector<std::string> rest(operands.begin() + 1, operands.end());
    auto extra = [&](std::size_t allowed) {
        if (rest.size() > allowed)
            throw Misuse(L"多了 " + std::to_wstring(rest.size() - allowed) + L" 个参数：" + W(rest[allowed]));
    };

    if (a == "new" || a == "set") {
        for (const std::string& word : rest) {
            const std::size_t eq = word.find('=');
            if (eq == std::string::npos || eq == 0)
                throw Misuse(L"信息项应写成 KEY=VALUE：" + W(word));
            const std::wstring key = Checked(word.substr(0, eq));
            CheckSettingKey(key);
            request.settings.emplace_back(key, Checked(word.substr(eq + 1)));
        }
        if (a == "set" && request.settings.empty())
            throw Misuse(L"没有要设置的信息项（KEY=VALUE）");
    } else if (a == "password") {
        extra(0);
        if (request.passwords.empty() && request.removals.empty())
            throw Misuse(L"没有要设置或去掉的密码（--project、--readonly、--remove-project、--remove-readonly）");
        std::vector<int> items;
        for (const auto& [item, password] : request.passwords)
            items.push_back(item);
        items.insert(items.end(), request.removals.begin(), request.removals.end());
        for (std::size_t i = 0; i < items.size(); ++i)
            for (std::size_t j = i + 1; j < items.size(); ++j)
                if (items[i] == items[j])
                    throw Misuse(L"同一个密码只能给一次：" + ProjectInfoEnumToText(items[i]));
    } else if (a == "version") {
        if (rest.empty())
            throw Misuse(L"缺少版本号（如 2.0.0）");
        extra(1);
        if (!IsVersion(rest[0]))
            throw Misuse(L"版本号应为一到四段以点分隔的数字（如 2.0.0；主版本至多 1999，次版本与修订号至多 999）：" +
                         W(rest[0]));
        request.version = W(rest[0]);
    } else if (a == "restricted") {
        if (rest.empty())
            throw Misuse(L"缺少 on 或 off");
        extra(1);
        if (rest[0] != "on" && rest[0] != "off")
            throw Misuse(L"应为 on 或 off，而不是 " + W(rest[0]));
        request.restricted = rest[0] == "on";
    }
    return request;
}

int CheckProject(const std::vector<std::string>& words)
{
    try {
        Parse(words);
        return ExitOk;
    } catch (const Misuse& misuse) {
        return Usage("project", misuse.Sentence());
    }
}

int Save(IBillProject& project, const std::wstring& path, const std::string& typed)
{
    if (!project.SaveAs(path))
        return Fail(NativePaths(project.GetLastError(), {typed}));
    return ExitOk;
}

// The passwords to set, read from standard input where the word is "-" (a password
// on the command line is visible to every user of the machine); one line each.
int ReadPasswords(Request& request)
{
    for (auto& [item, password] : request.passwords) {
        if (password != "-")
            continue;
        const SecretLine read = ReadSecretLine(ProjectInfoEnumToText(item), password);
        if (read == SecretLine::EndOfInput)
            return Fail(L"没有从标准输入读到" + ProjectInfoEnumToText(item));
        if (read == SecretLine::TooLong)
            return Fail(L"从标准输入读到的" + ProjectInfoEnumToText(item) + L"过长（一行超过 " +
                        std::to_wstring(MaxSecretLineBytes) + L" 字节），文件未改动");
        if (password.empty())
            return Fail(L"从标准输入读到的" + ProjectInfoEnumToText(item) +
                        L"为空，文件未改动；要去掉密码请用 --remove-project 或 --remove-readonly");
        if (!tessel::text::IsValidUtf8(password))
            return Fail(L"从标准输入读到的" + ProjectInfoEnumToText(item) + L"不是有效的 UTF-8 文本，文件未改动");
        if (const std::wstring problem = PasswordLengthProblem(password); !problem.empty())
            return Fail(L"从标准输入读到的" + ProjectInfoEnumToText(item) + L"未设置，文件未改动（" + problem + L"）");
    }
    return ExitOk;
}

// What a saved change did, one sentence a change, to be followed by the file.
std::vector<std::wstring> WhatChanged(const Request& request)
{
    std::vector<std::wstring> done;
    if (request.action == "set") {
        // Each key once, in the order given (a later KEY=VALUE of the same key wins).
        std::vector<std::wstring> keys;
        for (const auto& [key, value] : request.settings)
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
        std::wstring sentence = L"已设置信息项 ";
        for (std::size_t i = 0; i < keys.size(); ++i)
            sentence += (i == 0 ? L"" : L"、") + keys[i];
        done.push_back(sentence);
    } else if (request.action == "password") {
        for (const auto& [item, password] : request.passwords)
            done.push_back(L"已设置" + ProjectInfoEnumToText(item));
        for (int item : request.removals)
            done.push_back(L"已去掉" + ProjectInfoEnumToText(item));
    } else if (request.action == "version") {
        done.push_back(L"已标记保存软件版本 " + request.version);
    } else if (request.action == "restricted") {
        done.push_back(request.restricted ? L"已设置受限标记" : L"已清除受限标记");
    }
    return done;
}

int Run(Request& request)
{
    const std::wstring path = tessel::path::FromPosix(request.file);
    const std::wstring shown = W(request.file);
    if (int misuse = ReadPasswords(request); misuse != ExitOk)
        return misuse;
    ProjectPtr project = NewProject();
    if (!project)
        return Fail(L"内存不足");
    VemoProjectLib::IBillProjectInfo* info = nullptr;

    if (request.action == "new") {
        struct stat st {};
        if (!request.force && ::lstat(request.file.c_str(), &st) == 0)
            return Fail(L"文件已存在：" + shown + L"（要替换它请加 --force）");
        if (request.itemType)
            vemo::SetRootAttribute(project.get(), L"ItemTpye", *request.itemType);
        info = project->GetCommonPart()->GetProjectInfo();
        for (const auto& [key, value] : request.settings)
            info->SetInfo(key, value, std::wstring());
        if (int failed = Save(*project, path, request.file); failed != ExitOk)
            return failed;
        Tell(L"已新建工程文件：" + shown);
        return ExitOk;
    }
    if (!project->LoadProject(path, L"", 1))
        return Fail(NativePaths(project->GetLastError(), {request.file}));
    info = project->GetCommonPart()->GetProjectInfo();
    if (request.action == "set") {
        for (const auto& [key, value] : request.settings)
            info->SetInfo(key, value, std::wstring());
    } else if (request.action == "password") {
        for (const auto& [item, password] : request.passwords) {
            // Always hashed here: a typed text that happens to look like a verifier is
            // still a password.
            const std::wstring verifier = VemoProjectLib::BILLAPI_MakePasswordVerifier(W(password));
            if (verifier.empty() || !info->SetInfo(ProjectInfoEnumToText(item), verifier, std::wstring()))
                return Fail(L"无法生成密码校验值，文件未改动：" + shown);
        }
        for (int item : request.removals)
            info->RemoveInfo(ProjectInfoEnumToText(item));
    } else if (request.action == "version") {
        info->SetInfo(ProjectInfoEnumToText(kVersionItem), request.version, std::wstring());
        vemo::SetStampVersionOnSave(project.get(), false);
    } else if (request.action == "restricted") {
        vemo::SetRestricted(project.get(), request.restricted);
    }
    if (int failed = Save(*project, L"", request.file); failed != ExitOk)
        return failed;
    for (const std::wstring& done : WhatChanged(request))
        Tell(done + L"：" + shown);
    return ExitOk;
}

int RunProject(CommandArgs& args)
{
    Request request;
    try {
        request = Parse(args.words);
    } catch (const Misuse& misuse) {
        return Usage("project", misuse.Sentence());
    }
    return Run(request);
}

} // namespace

QX_COMMAND("project", "new|set|password|version|restricted FILE [ARGS...]",
           "编写工程文件：新建、设置信息项、设置或去掉密码、标记保存软件版本、受限标记",
           "  project new FILE [--item-type 类型] [--force] [KEY=VALUE ...]\n"
           "      新建一个带全部标准表的工程。FILE 已存在时拒绝，除非加 --force。\n"
           "      --item-type 为工程类型（工程量清单、招标控制价、投标报价……）。\n"
           "  project set FILE KEY=VALUE ...\n"
           "      设置信息项（至少一项）。密码与保存软件版本有各自的子命令。\n"
           "  project password FILE [--project PW] [--readonly PW] [--remove-project] [--remove-readonly]\n"
           "      设置工程密码、工程只读密码（只存校验值，从不存明文），或去掉它们。\n"
           "      PW 为 - 时从标准输入读一行；密码不能为空。\n"
           "  project version FILE VERSION\n"
           "      让文件声称由 VERSION（如 2.0.0）保存。\n"
           "  project restricted FILE on|off\n"
           "      设置或清除受限标记。\n"
           "用法错误（退出码 2）不会创建或改动任何文件；-- 之后的词都不是选项。\n",
           false, false, CheckProject, RunProject, "--item-type --project --readonly",
           "--force --remove-project --remove-readonly");

} // namespace qxhost
