// qxhost render TEMPLATE-ID OUT.png: draws one of the module's dialog templates
// offscreen and saves the picture, so a page can be looked at without a display.
// qxhost render --list: the ids there are.

#include "../Command.h"
#include "../UserText.h"

#include "corvid/GuiEnvironment.h"
#include "corvid/TemplateRender.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace qxhost {

namespace {

// A name with something before ".png" (any case).
bool EndsWithPng(const std::string& path)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.size() <= 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".png";
}

// The words that are not options; "--" ends the options. The first unknown option
// goes to *option; --list sets *list.
std::vector<std::string> Operands(const std::vector<std::string>& words, std::string* option, bool* list = nullptr)
{
    std::vector<std::string> operands;
    bool options = true;
    for (const std::string& word : words) {
        if (options && word == "--")
            options = false;
        else if (options && word == "--list") {
            if (list)
                *list = true;
        } else if (options && word.size() > 1 && word[0] == '-') {
            if (option && option->empty())
                *option = word;
        } else
            operands.push_back(word);
    }
    return operands;
}

// The words checked before the module is loaded: the id and the picture's name.
int CheckRender(const std::vector<std::string>& words)
{
    std::string option;
    bool list = false;
    const std::vector<std::string> operands = Operands(words, &option, &list);
    if (!option.empty())
        return Usage("render", L"未知选项 " + W(option));
    if (list && !operands.empty())
        return Usage("render", L"--list 不带参数：" + W(operands[0]));
    if (list)
        return ExitOk;
    if (operands.empty())
        return Usage("render", L"缺少模板编号和输出文件");
    if (operands.size() == 1)
        return Usage("render", L"缺少输出文件（.png）");
    if (operands.size() > 2)
        return Usage("render", L"多了 " + std::to_wstring(operands.size() - 2) + L" 个参数：" + W(operands[2]));
    const std::string& id = operands[0];
    if (id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos)
        return Usage("render", L"模板编号应为十进制数字，而不是 " + W(id));
    if (!EndsWithPng(operands[1]))
        return Usage("render", L"只能写 PNG 图片，输出文件名应以 .png 结尾：" + W(operands[1]));
    return ExitOk;
}

// One template a line: id, module, size in dialog units and caption, by tabs.
int ListTemplates()
{
    for (const corvid::DialogTemplateInfo& info : corvid::ListDialogTemplates())
        std::cout << info.id << "\t" << Printable(tessel::text::ToUtf8(info.module)) << "\t" << info.width << "×"
                  << info.height << "\t"
                  << Printable(info.caption.empty() ? std::string("（无标题：向导页或子对话框）")
                                                    : tessel::text::ToUtf8(info.caption))
                  << "\n";
    std::cout.flush();
    return std::cout.good() ? ExitOk : Fail(L"无法写出模板列表（标准输出已关闭或已满）");
}

int RunRender(CommandArgs& args)
{
    bool list = false;
    const std::vector<std::string> operands = Operands(args.words, nullptr, &list);
    if (list)
        return ListTemplates();
    const int id = std::stoi(operands[0]);
    const auto templates = corvid::ListDialogTemplates();
    if (std::none_of(templates.begin(), templates.end(), [id](const auto& info) { return info.id == id; }))
        return Fail(L"没有编号为 " + std::to_wstring(id) + L" 的对话框模板（qxhost render --list 列出全部编号）");
    corvid::PinGuiLook();
    std::wstring error;
    if (!corvid::RenderDialogTemplate(id, operands[1], error))
        return Fail(L"无法绘制对话框模板 " + std::to_wstring(id) + L" 到 " + W(operands[1]),
                    NativePaths(error, {operands[1]}));
    Tell(L"已画出对话框模板 " + std::to_wstring(id) + L"：" + W(operands[1]));
    return ExitOk;
}

} // namespace

QX_COMMAND("render", "TEMPLATE-ID OUT.png | --list", "把模块的一个对话框模板画成 PNG 图片（不需要显示器），或列出全部模板",
           "TEMPLATE-ID 是模块资源中对话框模板的编号（十进制），--list 列出全部编号：每行一个模板，\n"
           "编号、模块、大小（对话框单位）与标题，以制表符分隔。OUT.png 是要写的图片，\n"
           "写入是原子的：先写在旁边，再替换已有的同名文件。只写 PNG；别的扩展名是用法错误。\n",
           true, true, CheckRender, RunRender, "", "--list");

} // namespace qxhost
