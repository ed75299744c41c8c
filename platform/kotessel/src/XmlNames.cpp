#include "XmlNames.h"

namespace tessel::xml {

namespace {

bool IsNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

} // namespace

bool IsXmlName(std::string_view utf8Name)
{
    if (utf8Name.empty() || !IsNameStart(static_cast<unsigned char>(utf8Name[0]))) return false;
    for (char c : utf8Name)
        if (!IsNameChar(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace tessel::xml
