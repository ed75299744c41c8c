#pragma once

#include <pugixml.hpp>

#include <string>

namespace tessel::xml {

// LoadFileChecked without the path in front of the reason.
bool LoadFileReason(pugi::xml_document& doc, const std::string& posixPath, std::wstring& reason);

} // namespace tessel::xml
