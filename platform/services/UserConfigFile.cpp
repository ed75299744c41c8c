#include "qxservices/UserConfigFile.h"

#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "tessel/Xml.h"

#include <sys/stat.h>

namespace qxservices {

namespace {

using tessel::access::CXmlElement;

void ReadPairs(const CXmlElement& root, const std::wstring& name, std::vector<std::pair<std::wstring, std::wstring>>& out)
{
    for (const CXmlElement& element : root.GetChildElements(name))
        out.emplace_back(element.GetAttribute(L"key"), element.GetAttribute(L"value"));
}

void WritePairs(CXmlElement& root, const std::wstring& name, const std::vector<std::pair<std::wstring, std::wstring>>& pairs)
{
    for (const auto& [key, value] : pairs) {
        CXmlElement element = root.AppendChild(name);
        element.SetAttribute(L"key", key);
        element.SetAttribute(L"value", value);
    }
}

} // namespace

bool ReadUserConfig(const std::string& posixPath, UserConfigData& data, std::wstring& error)
{
    data = UserConfigData();
    struct stat st {};
    if (::stat(posixPath.c_str(), &st) != 0)
        return true;
    tessel::access::CXmlDocument document;
    const std::wstring hostPath = tessel::path::FromPosix(posixPath);
    if (!document.LoadFile(hostPath)) {
        error = L"cannot read the user configuration " + hostPath + L": " + document.GetLastError();
        return false;
    }
    CXmlElement root = document.GetElementRoot();
    if (root.GetElementName() != L"UserConfig") {
        error = L"the user configuration " + hostPath + L" has no <UserConfig> document element";
        return false;
    }
    ReadPairs(root, L"Entry", data.entries);
    ReadPairs(root, L"Store", data.store);
    return true;
}

bool WriteUserConfig(const std::string& posixPath, const UserConfigData& data, std::wstring& error)
{
    const std::wstring hostPath = tessel::path::FromPosix(posixPath);
    tessel::commkit::CFileToolkit::CreateDirectory(tessel::commkit::CFileToolkit::GetFileDirectory(hostPath));
    tessel::access::CXmlDocument document;
    CXmlElement root = document.CreateRoot(L"UserConfig");
    WritePairs(root, L"Entry", data.entries);
    WritePairs(root, L"Store", data.store);
    if (!document.SaveFile(hostPath)) {
        error = L"cannot write the user configuration " + hostPath + L": " + document.GetLastError();
        return false;
    }
    return true;
}

} // namespace qxservices
