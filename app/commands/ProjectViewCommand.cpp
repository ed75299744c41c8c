// qxhost inspect FILE [--json | --summary]: what a project file holds (docs/project-view.md).

#include "../Command.h"
#include "../ProjectPtr.h"
#include "../UserText.h"
#include "ProjectView.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <iostream>

namespace qxhost {

namespace {

// Turns the words after the command into one file and an output form, opens that project read-only
// and prints its contents as JSON, a summary or indented text. CheckInspect and RunInspect both go
// through Parse, so the same rules accept or refuse a command line in each. RunInspect parses the
// words anew into its own InspectWords, then opens, collects, writes and flushes in that order,
// returning at the first failure.
struct InspectWords {
    std::string file;
    bool json = false;
    bool summary = false;
};

// Usage errors print their line and answer ExitUsage.
int Parse(const std::vector<std::string>& words, InspectWords& parsed)
{
    std::vector<std::string> files;
    // Turns false at the first "--", after which every word is a file: "-- --json" yields the file
    // "--json". A lone "-" is taken as a file too.
    bool options = true;
    for (const std::string& word : words) {
        if (options && word == "--")
            options = false;
        else if (options && word == "--json")
            parsed.json = true;
        else if (options && word == "--summary")
            parsed.summary = true;
        else if (options && word.size() > 1 && word[0] == '-')
            return Usage("inspect", L"未知选项 " + tessel::text::FromUtf8(word));
        else
            files.push_back(word);
    }
    if (parsed.json && parsed.summary)
        return Usage("inspect", L"--json 与 --summary 只能选一个");
    if (files.empty())
        return Usage("inspect", L"缺少工程文件");
    // For the words a b c the message counts 3 - 1 = 2 extra and quotes b, the first of them.
    if (files.size() > 1)
        return Usage("inspect", L"只能查看一个工程文件，多了 " + std::to_wstring(files.size() - 1) + L" 个参数：" +
                                    tessel::text::FromUtf8(files[1]));
    if (const std::wstring problem = ProjectPathProblem(files[0]); !problem.empty())
        return Usage("inspect", problem);
    // Set only after every check has passed; on a usage error it stays empty, though json or
    // summary may already be set.
    parsed.file = files[0];
    return ExitOk;
}

int CheckInspect(const std::vector<std::string>& words)
{
    InspectWords parsed;
    return Parse(words, parsed);
}

int RunInspect(CommandArgs& args)
{
    InspectWords parsed;
    if (int misuse = Parse(args.words, parsed); misuse != ExitOk)
        return misuse;
    ProjectPtr project = NewProject();
    if (!project)
        return Fail(L"内存不足");
    // Read-only: inspecting never changes the file and shares it with other readers.
    if (!project->Open(tessel::path::FromPosix(parsed.file), L"", 0))
        return Fail(NativePaths(project->GetLastError(), {parsed.file}));
    // The report names the file as it was typed, and is written as it is made: a large
    // project's report is never held whole.
    const inspect::Value report = inspect::Collect(*project, tessel::text::FromUtf8(parsed.file));
    // Parse refuses both flags together, so the order of these branches doesn't matter.
    if (parsed.json) {
        inspect::WriteJson(std::cout, report);
    } else if (parsed.summary) {
        inspect::WriteProjectSummary(std::cout, *project, report);
    } else {
        // Parse would reject -v as an unknown option; verbosity comes from args instead.
        inspect::WriteText(std::cout, report, args.verbose);
    }
    // Flushing first lets a write error still held back by buffering show in the stream state
    // tested next, before ExitOk is returned.
    std::cout.flush();
    if (!std::cout.good())
        return Fail(L"无法写出查看结果（标准输出已关闭或已满）");
    return ExitOk;
}

} // namespace

QX_COMMAND("inspect", "FILE [--json | --summary] [-v]", "显示工程文件的内容（缩进文本、摘要，或一个 JSON 文档）",
           "只读打开 FILE（共享锁，从不改动文件），按节显示其内容：清单项目按 编码、名称、单位、工程量、\n"
           "综合单价、合价 列出，费用表按 序号、代码、名称、计算基础、费率 (%)、金额 (元) 列出，没有金额的\n"
           "表标为“未计价”；-v 另列文件的内部字段（kind、导入标记、原始属性名）。--summary 在内存中重新\n"
           "计算工程（不保存），列出工程信息、各项目划分的清单项目与计算基数、各费用表和合计；无法计算时\n"
           "列出原因和文件中保存的金额。--json 输出一个 JSON 文档，键固定、值有类型（数值为数字），见\n"
           "docs/project-view.md。文本形式中，文件里的控制字符（ESC、BEL 等 C0/C1 控制符、双向文字控制符）\n"
           "显示为 \\x1B、\\u202E 这样的转义。\n",
           false, false, CheckInspect, RunInspect, "", "--json --summary");

} // namespace qxhost
