#pragma once

// The technical reasons of the file layer, the XML loader and the system, told to the
// user in Chinese (platform code only). The libraries keep their reasons in English for
// the log ("cannot replace the target: No space left on device (errno 28)"); the one
// place that shows a reason to a person turns it into a Chinese phrase here
// ("替换目标文件时磁盘空间已满"), numbers and byte offsets kept.

#include "tessel/Export.h"

#include <string>
#include <string_view>

namespace tessel::text {

// What a system error means to a user, as a phrase without a full stop: "磁盘空间已满",
// "没有权限", "文件系统是只读的", "文件超出了允许的大小"; an errno without its own phrase
// gives "系统错误（编号 N）".
TESSEL_API std::wstring ErrnoReason(int errorNumber);

// A reason of the file layer, the atomic writer, the XML loader (every form
// docs/kotessel.md lists) or pugixml as a Chinese phrase: "文件不完整（在第 3 行中断），
// 可能已被截断", "元素嵌套超过 256 层（第 812 字节处）", "写入时磁盘空间已满". A path in
// front ("/p/a.xml: reason") stays in front. A text already in Chinese is answered as it
// is; an English one of no known form becomes "系统报告的错误（详见日志）".
TESSEL_API std::wstring ReasonForUser(std::wstring_view technical);

} // namespace tessel::text
