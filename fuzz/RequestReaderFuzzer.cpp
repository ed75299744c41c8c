// The creation's reader of "NewProjectInfo" requests (CCreateBillProject::ReadRequest),
// fed what qxhost create hands it: the request file's UTF-8 text. Properties:
//   - of a "NewProjectInfo" document every "Item" child sets its "名称" to its "值", the
//     last item of a name winning, and nothing else is set but "组价方式" when it is
//     empty ("全费用综合单价" under "清单规范" "2017版", else "综合单价");
//   - any other text sets nothing;
//   - what was read, written back as a request the way the wizard writes one (one "Item"
//     per setting), reads back to the same settings.

#include "FuzzSupport.h"

#include "create/CCreateBillProject.h"
#include "tessel/Utf8.h"
#include "tessel/Xml.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

using Settings = std::map<std::wstring, std::wstring>;

Settings Read(const std::wstring& request)
{
    CCreateBillProject creation;
    creation.ReadRequest(request);
    Settings settings;
    for (const std::wstring& key : creation.GetSettings()->keys())
        settings[key] = creation.GetSettings()->get(key);
    return settings;
}

std::string Describe(const Settings& settings)
{
    std::string text;
    for (const auto& [key, value] : settings)
        text += "\n    " + qxfuzz::Around(tessel::text::ToUtf8(key + L"=" + value), 0);
    return text.empty() ? std::string(" (none)") : text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!tessel::text::IsValidUtf8(bytes))
        return 0; // qxhost refuses such a request before the module sees it
    const std::wstring request = tessel::text::FromUtf8(bytes);
    const Settings read = Read(request);

    Settings expected;
    tessel::access::CXmlDocument document;
    if (document.LoadString(request) && document.GetElementRoot().GetElementName() == L"NewProjectInfo") {
        for (const auto& item : document.GetElementRoot().GetChildElements(L"Item"))
            expected[item.GetAttribute(L"名称")] = item.GetAttribute(L"值");
        const auto standard = expected.find(L"清单规范");
        const bool edition2017 = standard != expected.end() && standard->second == L"2017版";
        if (expected[L"组价方式"].empty())
            expected[L"组价方式"] = edition2017 ? L"全费用综合单价" : L"综合单价";
    }
    if (read != expected)
        qxfuzz::Finding("every item of a request is one setting, the last of a name winning",
                        "read:" + Describe(read) + "\n  expected:" + Describe(expected));

    if (read.empty())
        return 0; // not a request: nothing to write back
    tessel::access::CXmlDocument written;
    tessel::access::CXmlElement root = written.CreateRoot(L"NewProjectInfo");
    for (const auto& [key, value] : read) {
        tessel::access::CXmlElement item = root.AppendChild(L"Item");
        item.SetAttribute(L"名称", key);
        item.SetAttribute(L"值", value);
    }
    const Settings again = Read(written.SaveToString());
    if (again != read)
        qxfuzz::Finding("what was read writes back to a request that reads the same",
                        "first:" + Describe(read) + "\n  again:" + Describe(again));
    return 0;
}
