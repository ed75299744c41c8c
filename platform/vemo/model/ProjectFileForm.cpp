#include "vemo/ProjectFileForm.h"

#include "tessel/XmlSafety.h"

#include <cstring>
#include <string>

namespace vemo {

static_assert(kMaxProjectFileBytes == tessel::xml::kMaxXmlBytes, "the model opens what the XML loader reads");

bool StartsAsBillProject(std::string_view head)
{
    head = head.substr(0, kProjectHeadBytes);
    std::size_t at = head.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (true) {
        at = head.find_first_not_of(" \t\r\n", at);
        if (at == std::string_view::npos || head[at] != '<')
            return false;
        const std::string_view rest = head.substr(at);
        const char* end = rest.substr(0, 2) == "<?"     ? "?>"
                          : rest.substr(0, 4) == "<!--" ? "-->"
                          : rest.substr(0, 2) == "<!"   ? ">"
                                                        : nullptr;
        if (!end)
            break;
        const std::size_t close = head.find(end, at + 2);
        if (close == std::string_view::npos)
            return false;
        at = close + std::strlen(end);
    }
    constexpr std::string_view root = "<BillProject";
    return head.substr(at, root.size()) == root && at + root.size() < head.size() &&
           std::strchr(" \t\r\n/>", head[at + root.size()]) != nullptr;
}

} // namespace vemo
