#include "qxservices/MainModuleService.h"

#include "tessel/HostPath.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::wstring>;

struct Case {
    const char* what;
    Strings given;
    Strings adjusted;
};

std::string Joined(const Strings& list)
{
    std::string text;
    for (const std::wstring& entry : list)
        text += "[" + tessel::path::ToPosix(entry) + "]";
    return text;
}

TEST(MainModuleService, AdjustsTheEditionListInPlace)
{
    const Case cases[] = {
        {"the supported edition alone stays", {L"2014版", L"2017版"}, {L"2014版"}},
        {"its place in the list does not matter", {L"2017版", L"2014版"}, {L"2014版"}},
        {"blanks around it are dropped", {L" 2014版\u3000", L"\t2017版"}, {L"2014版"}},
        {"repeats and empty entries go", {L"2014版", L"", L"  ", L"2014版"}, {L"2014版"}},
        {"no supported edition: the entries stay, cleaned", {L"2017版", L" 2017版", L"", L"2013版"}, {L"2017版", L"2013版"}},
        {"an empty list stays empty", {}, {}},
    };
    qxservices::MainModuleService service;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const wchar_t* profession : {L"线路", L"变电", L""}) {
            Strings list = c.given;
            service.AdjustChoiceList(list, profession);
            EXPECT_EQ(Joined(list), Joined(c.adjusted)) << tessel::path::ToPosix(profession);
        }
    }
}

} // namespace
