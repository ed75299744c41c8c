#include "tessel/Reasons.h"

#include "tessel/RegularFile.h"

#include <cerrno>
#include <cwctype>
#include <utility>

namespace tessel::text {

namespace {

bool StartsWith(std::wstring_view text, std::wstring_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The decimal number that starts at text[at], "" when none does.
std::wstring NumberAt(std::wstring_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && text[end] >= L'0' && text[end] <= L'9')
        ++end;
    return std::wstring(text.substr(at, end - at));
}

// The number after the first occurrence of marker, "" when there is none.
std::wstring NumberAfter(std::wstring_view text, std::wstring_view marker)
{
    const std::size_t at = text.find(marker);
    return at == std::wstring_view::npos ? std::wstring() : NumberAt(text, at + marker.size());
}

// " at byte offset N" as "（第 N 字节处）", "" when the text has none.
std::wstring Where(std::wstring_view text)
{
    const std::wstring offset = NumberAfter(text, L"at byte offset ");
    return offset.empty() ? std::wstring() : L"（第 " + offset + L" 字节处）";
}

// The text between the first two quotation marks after marker.
std::wstring QuotedAfter(std::wstring_view text, std::wstring_view marker)
{
    const std::size_t at = text.find(marker);
    if (at == std::wstring_view::npos)
        return {};
    const std::size_t open = text.find(L'"', at + marker.size());
    const std::size_t close = open == std::wstring_view::npos ? open : text.find(L'"', open + 1);
    return close == std::wstring_view::npos ? std::wstring() : std::wstring(text.substr(open + 1, close - open - 1));
}

// The English kind of tessel::file::KindReason back as its Chinese noun.
std::wstring KindInChinese(std::wstring_view english)
{
    using file::FileKind;
    for (FileKind kind : {FileKind::Regular, FileKind::Folder, FileKind::Fifo, FileKind::CharDevice,
                          FileKind::BlockDevice, FileKind::Socket, FileKind::SymbolicLink, FileKind::Unknown})
        if (StartsWith(english, file::KindReason(kind)))
            return file::KindText(kind);
    return file::KindText(FileKind::Unknown);
}

// pugixml's descriptions of a parse error.
std::wstring ParseErrorInChinese(std::wstring_view description)
{
    static const std::pair<const wchar_t*, const wchar_t*> table[] = {
        {L"Error parsing document declaration/processing instruction", L"XML 声明或处理指令有误"},
        {L"Error parsing document type declaration", L"文档类型声明有误"},
        {L"Error parsing start element tag", L"开始标签有误"},
        {L"Error parsing element attribute", L"属性有误"},
        {L"Error parsing end element tag", L"结束标签有误"},
        {L"Error parsing comment", L"注释有误"},
        {L"Error parsing CDATA section", L"字符数据段有误"},
        {L"Error parsing PCDATA section", L"文字内容有误"},
        {L"Start-end tags mismatch", L"开始标签与结束标签不匹配"},
        {L"Could not determine tag type", L"无法识别的标签"},
        {L"Could not allocate memory", L"内存不足"},
        {L"No document element found", L"没有文档元素"},
        {L"Error reading from file/stream", L"读取出错"},
        {L"File was not found", L"文件不存在"},
    };
    for (const auto& [english, chinese] : table)
        if (StartsWith(description, english))
            return chinese;
    return L"格式有误";
}

// "writing failed: …" and the other steps of the file layer that carry a system error,
// as the phrase that goes before its meaning.
std::wstring StepOf(std::wstring_view text)
{
    static const std::pair<const wchar_t*, const wchar_t*> steps[] = {
        {L"writing failed", L"写入时"},
        {L"reading", L"读取时"},
        {L"cannot replace the target", L"替换目标文件时"},
        {L"cannot create a temporary file beside the target", L"在目标文件旁创建临时文件时"},
        {L"flushing the new content failed", L"把内容写入磁盘时"},
        {L"written, but flushing the folder failed", L"文件已写入，但把文件夹写入磁盘时"},
        {L"cannot examine", L"查看文件时"},
        {L"cannot open the folder", L"打开文件夹时"},
        {L"cannot open", L"打开文件时"},
        {L"cannot lock the new file", L"锁定新文件时"},
        {L"cannot set the permissions", L"设置权限时"},
        {L"cannot set the modification time", L"设置修改时间时"},
    };
    for (const auto& [english, chinese] : steps)
        if (StartsWith(text, english))
            return chinese;
    return {};
}

bool HasChinese(std::wstring_view text)
{
    for (wchar_t c : text)
        if (c >= 0x3000 && c <= 0x9FFF)
            return true;
    return false;
}

// One reason without a path in front; "" when its form is not known.
std::wstring Known(std::wstring_view r)
{
    if (const std::wstring number = NumberAfter(r, L"(errno "); !number.empty() && number.size() < 6)
        return StepOf(r) + ErrnoReason(std::stoi(number));
    if (StartsWith(r, L"no usable file name") || StartsWith(r, L"no usable source file name"))
        return L"文件名为空或含有 NUL 字符";
    if (StartsWith(r, L"not a file name"))
        return L"不是文件名";
    if (StartsWith(r, L"the target is a symbolic link"))
        return L"目标是符号链接，不经由它写入";
    if (StartsWith(r, L"the target is a folder"))
        return L"目标是文件夹";
    if (StartsWith(r, L"the target already exists"))
        return L"目标文件已存在";
    if (StartsWith(r, L"the target is read-only"))
        return L"目标文件是只读的";
    if (StartsWith(r, L"the target is in use"))
        return L"目标文件正被另一程序使用";
    if (StartsWith(r, L"the target has "))
        return L"目标文件有 " + NumberAt(r, 15) + L" 个硬链接，替换它会让其他名称仍是旧的内容";
    if (StartsWith(r, L"the target is "))
        return L"目标是" + KindInChinese(r.substr(14)) + L"，不是普通文件";
    if (StartsWith(r, L"the content could not be made"))
        return L"内容未能生成";
    if (StartsWith(r, L"the source \"")) {
        const std::wstring source = L"源文件 " + QuotedAfter(r, L"the source");
        if (r.find(L"\" does not exist") != std::wstring_view::npos)
            return source + L" 不存在";
        if (r.find(L"is too large to open as a project") != std::wstring_view::npos)
            return source + L" 太大，不能作为工程打开（" + NumberAfter(r, L"project (") + L" 字节，最多 " +
                   NumberAfter(r, L"at most ") + L" 字节）";
        if (const std::size_t is = r.find(L"\" is "); is != std::wstring_view::npos)
            return source + L" 是" + KindInChinese(r.substr(is + 5)) + L"，不是普通文件";
    }
    if (StartsWith(r, L"file not found"))
        return L"文件不存在";
    if (StartsWith(r, L"not a regular file"))
        return L"不是普通文件";
    if (StartsWith(r, L"the file is too large (more than ") || StartsWith(r, L"the text is too large (more than "))
        return L"文件太大（超过 " + NumberAfter(r, L"more than ") + L" 字节）";
    if (StartsWith(r, L"the file is too large (") || StartsWith(r, L"the text is too large ("))
        return L"文件太大（" + NumberAfter(r, L"large (") + L" 字节，最多读取 " + NumberAfter(r, L"at most ") + L" 字节）";
    if (StartsWith(r, L"the file changed while it was read"))
        return L"文件在读取时被改动了";
    if (StartsWith(r, L"the text is UTF-16"))
        return L"文本是 UTF-16 编码，不是 UTF-8";
    if (StartsWith(r, L"the text holds a NUL character"))
        return L"含有 NUL 字符，不是文本" + Where(r);
    if (StartsWith(r, L"the text is not valid UTF-8"))
        return L"不是有效的 UTF-8 文本" + Where(r);
    if (StartsWith(r, L"elements are nested deeper than "))
        return L"元素嵌套超过 " + NumberAfter(r, L"deeper than ") + L" 层" + Where(r);
    if (StartsWith(r, L"the text holds a character reference to U+0000"))
        return L"含有指向 U+0000 的字符引用" + Where(r);
    if (StartsWith(r, L"the document has text outside its document element"))
        return L"文档元素之外还有文字，不是 XML 文档" + Where(r);
    if (StartsWith(r, L"the document is too large to open: "))
        return L"文档太大，无法打开：" + NumberAfter(r, L"open: ") + L" 个元素、" + NumberAfter(r, L"elements, ") +
               L" 个属性和 " + NumberAfter(r, L"attributes and ") + L" 段文字约需 " + NumberAfter(r, L"need about ") +
               L" MiB 内存（最多 " + NumberAfter(r, L"(at most ") + L" MiB）";
    if (StartsWith(r, L"the document has no document element"))
        return L"不是 XML 文档（没有文档元素）";
    if (StartsWith(r, L"the document has more than one document element"))
        return L"有不止一个文档元素";
    if (StartsWith(r, L"the document ends before it is complete")) {
        const std::wstring line = NumberAfter(r, L"(line ");
        return L"文件不完整（" + (line.empty() ? L"在第 " + NumberAfter(r, L"at byte offset ") + L" 字节处中断"
                                                : L"在第 " + line + L" 行中断") +
               L"），可能已被截断";
    }
    if (StartsWith(r, L"duplicate attribute \""))
        return L"元素“" + QuotedAfter(r, L" on element") + L"”的属性“" + QuotedAfter(r, L"duplicate attribute") +
               L"”重复" + Where(r);
    if (StartsWith(r, L"XML parse error")) {
        const std::wstring line = NumberAfter(r, L"(line ");
        const std::size_t colon = r.find(L": ");
        return L"XML 格式错误（" + (line.empty() ? std::wstring() : L"第 " + line + L" 行，") + L"第 " +
               NumberAfter(r, L"at byte offset ") + L" 字节处）：" +
               ParseErrorInChinese(colon == std::wstring_view::npos ? std::wstring_view() : r.substr(colon + 2));
    }
    if (StartsWith(r, L"an element fails the checks"))
        return L"有元素未通过检查";
    if (StartsWith(r, L"the path has no file-system form"))
        return L"路径无法对应到文件系统中的名称";
    if (StartsWith(r, L"unknown document format "))
        return L"未知的文档格式 " + NumberAfter(r, L"format ");
    if (StartsWith(r, L"another process kept the configuration folder locked for more than "))
        return L"另一程序锁住配置文件夹超过 " + NumberAfter(r, L"more than ") + L" 秒";
    return {};
}

} // namespace

std::wstring ErrnoReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC: return L"磁盘空间已满";
    case EDQUOT: return L"磁盘配额已用完";
    case EACCES:
    case EPERM: return L"没有权限";
    case EROFS: return L"文件系统是只读的";
    case EIO: return L"读写设备时出错";
    case EFBIG: return L"文件太大（超出了允许的文件大小）";
    case ENAMETOOLONG: return L"名称过长";
    case ENOENT: return L"文件或文件夹不存在";
    case ENOTDIR: return L"路径中有一级不是文件夹";
    case EISDIR: return L"这是文件夹";
    case ELOOP: return L"符号链接太多或成环";
    case EEXIST: return L"同名的文件已存在";
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: return L"文件正被使用";
    case EMFILE:
    case ENFILE: return L"同时打开的文件太多";
    case ENOMEM: return L"内存不足";
    case EXDEV: return L"不在同一个文件系统上";
    case ENOTEMPTY: return L"文件夹不是空的";
    case EINVAL: return L"文件系统不支持这一操作";
    case ENXIO:
    case ENODEV: return L"设备不存在";
    default: return L"系统错误（编号 " + std::to_wstring(errorNumber) + L"）";
    }
}

std::wstring ReasonForUser(std::wstring_view technical)
{
    if (technical.empty())
        return {};
    // "<path>: <reason>", also "<what>: <reason>" nested: the first split whose rest is
    // known. A path stays in front; an English step ("cannot write the user
    // configuration X") is left out.
    const bool pathFirst = technical.front() == L'/' || technical.front() == L'\\';
    if (!pathFirst)
        if (std::wstring known = Known(technical); !known.empty())
            return known;
    for (std::size_t at = technical.find(L": "); at != std::wstring_view::npos; at = technical.find(L": ", at + 1)) {
        std::wstring known = Known(technical.substr(at + 2));
        if (known.empty())
            continue;
        const std::wstring_view front = technical.substr(0, at);
        const std::size_t path = std::min(front.find(L'/'), front.find(L'\\'));
        if (path != std::wstring_view::npos)
            return std::wstring(front.substr(path)) + L"：" + known;
        return known;
    }
    if (pathFirst)
        if (std::wstring known = Known(technical); !known.empty())
            return known;
    // Already a sentence of ours (a Chinese text, perhaps naming paths).
    if (HasChinese(technical))
        return std::wstring(technical);
    return L"系统报告的错误（详见日志）";
}

} // namespace tessel::text
