// The format version decides whether a file may be opened: one table of what a file
// may claim and what the loader and inspect make of it.

#include "VemoTestUtil.h"

#include "vemo/ProjectAuthoring.h"

#include <gtest/gtest.h>

namespace {

enum class Outcome { Opens, Newer, NotAVersion };

struct Row {
    const char* name;
    std::string attribute; // the whole attribute, or "" for none
    Outcome outcome;
};

TEST(FormatVersion, OnlyDecimalDigitsUpToTheModelsVersionOpen)
{
    const std::string many(100000, '9');
    const Row rows[] = {
        {"absent", "", Outcome::Opens},
        {"one", "FormatVersion=\"1\"", Outcome::Opens},
        {"zero", "FormatVersion=\"0\"", Outcome::Opens},
        {"leading zeros", "FormatVersion=\"" + std::string(100000, '0') + "1\"", Outcome::Opens},
        {"two", "FormatVersion=\"2\"", Outcome::Newer},
        {"beyond int", "FormatVersion=\"2147483648\"", Outcome::Newer},
        {"twenty digits", "FormatVersion=\"99999999999999999999\"", Outcome::Newer},
        {"100,000 digits", "FormatVersion=\"" + many + "\"", Outcome::Newer},
        {"letters", "FormatVersion=\"abc\"", Outcome::NotAVersion},
        {"exponent overflow", "FormatVersion=\"1e400\"", Outcome::NotAVersion},
        {"exponent underflow", "FormatVersion=\"1e-400\"", Outcome::NotAVersion},
        {"hexadecimal", "FormatVersion=\"0x2\"", Outcome::NotAVersion},
        {"fraction", "FormatVersion=\"1.0\"", Outcome::NotAVersion},
        {"negative", "FormatVersion=\"-1\"", Outcome::NotAVersion},
        {"plus sign", "FormatVersion=\"+1\"", Outcome::NotAVersion},
        {"blank before", "FormatVersion=\" 1\"", Outcome::NotAVersion},
        {"empty", "FormatVersion=\"\"", Outcome::NotAVersion},
        {"full-width digit", "FormatVersion=\"１\"", Outcome::NotAVersion},
    };
    qxtest::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = "<BillProject " + row.attribute + "><CommonPart/></BillProject>";
        qxtest::WriteFile(dir.file("v.xmd"), bytes);
        vemotest::ProjectPtr project = vemotest::NewProject();
        const bool opened = project->LoadProject(dir.hostFile("v.xmd"), L"", 1);
        const std::wstring error = project->GetLastError();
        switch (row.outcome) {
        case Outcome::Opens:
            EXPECT_TRUE(opened) << testing::PrintToString(error);
            EXPECT_EQ(vemo::FormatVersionOf(project.get()), row.attribute == "FormatVersion=\"0\"" ? 0 : 1);
            break;
        case Outcome::Newer:
            EXPECT_FALSE(opened);
            EXPECT_NE(error.find(L"高于本软件支持的版本"), std::wstring::npos) << testing::PrintToString(error);
            EXPECT_LT(error.size(), 200u) << "the message shows a shortened version";
            break;
        case Outcome::NotAVersion:
            EXPECT_FALSE(opened);
            EXPECT_NE(error.find(L"不是版本号"), std::wstring::npos) << testing::PrintToString(error);
            break;
        }
        if (!opened) {
            EXPECT_FALSE(project->IsOpen());
            EXPECT_EQ(qxtest::ReadFile(dir.file("v.xmd")), bytes);
        }
    }
}

TEST(FormatVersion, TheParserAgreesWithTheLoader)
{
    const std::pair<std::wstring, int> valid[] = {{L"0", 0}, {L"1", 1}, {L"007", 7}, {L"2147483647", 2147483647},
                                                  {L"2147483648", 2147483647}};
    for (const auto& [text, expected] : valid) {
        int version = -1;
        EXPECT_TRUE(vemo::ParseFormatVersion(text, version)) << testing::PrintToString(text);
        EXPECT_EQ(version, expected);
    }
    for (const std::wstring text : {L"", L"abc", L"0x2", L"1e3", L"-0", L" 1", L"1 ", L"٣"}) {
        int version = -1;
        EXPECT_FALSE(vemo::ParseFormatVersion(text, version)) << testing::PrintToString(text);
        EXPECT_EQ(version, -1);
    }
}

} // namespace
