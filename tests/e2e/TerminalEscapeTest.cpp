// A hostile project file cannot steer the terminal of the user who inspects it: every
// control character of its texts reaches standard output and error as a visible escape.

#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

// The first character that would steer a terminal (C0 but newline, DEL, C1, line
// separators, bidirectional controls), or npos.
std::size_t SteeringAt(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
        if ((c < 0x20 && c != '\n') || c == 0x7F || (c == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) ||
            (c == 0xD8 && next(1) == 0x9C) ||
            (c == 0xE2 && next(1) == 0x80 && (next(2) == 0x8E || next(2) == 0x8F || (next(2) >= 0xA8 && next(2) <= 0xAE))) ||
            (c == 0xE2 && next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9))
            return i;
    }
    return std::string::npos;
}

struct Hostile;
void PrintTo(const Hostile& row, std::ostream* out);

struct Hostile {
    const char* name;
    std::string inFile;   // as written in the XML attribute
    std::string asText;   // what the text form shows
    std::string asJson;   // what the JSON form shows
};

const Hostile kTexts[] = {
    // C0 controls are no XML characters: the loader makes them U+FFFD, so they never
    // reach the terminal at all.
    {"TitleSequence", "\x1b]0;title\x07", "\xEF\xBF\xBD]0;title\xEF\xBF\xBD", "\xEF\xBF\xBD]0;title\xEF\xBF\xBD"},
    {"CharacterReferenceToEscape", "a&#x1b;[2Jb", "a\xEF\xBF\xBD[2Jb", "a\xEF\xBF\xBD[2Jb"},
    {"EightBitCsi", "\xc2\x9b" "31m", "\\u009B31m", "\\u009b31m"},
    {"RightToLeftOverride", "gpj\xe2\x80\xae.exe", "gpj\\u202E.exe", "gpj\\u202e.exe"},
    {"LeftToRightIsolate", "\xe2\x81\xa6x", "\\u2066x", "\\u2066x"},
    {"CarriageReturn", "ok&#13;FAKE", "ok\\rFAKE", "ok\\rFAKE"},
    {"Newline", "one&#10;  工程名称 = fake", "one\\n  工程名称 = fake", "one\\n  工程名称 = fake"},
    {"Delete", "x\x7fy", "x\\x7Fy", "x\\u007fy"},
};

void PrintTo(const Hostile& row, std::ostream* out)
{
    *out << row.name;
}

class InspectHostileText : public ::testing::TestWithParam<Hostile> {};

TEST_P(InspectHostileText, ReachesTheTerminalOnlyAsAnEscape)
{
    const Hostile& row = GetParam();
    qxtest::TempDir dir;
    const std::string file = dir.file("hostile.xmd");
    qxtest::WriteFile(file, "<BillProject FormatVersion=\"1\" ItemTpye=\"" + row.inFile +
                                "\"><CommonPart><ProjectInfo><Item Key=\"k\" Value=\"" + row.inFile +
                                "\"/></ProjectInfo><ParameterTable><Parameter Code=\"P\" Name=\"" + row.inFile +
                                "\" Value=\"1\" Unit=\"" + row.inFile + "\"/></ParameterTable></CommonPart></BillProject>");
    for (bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        // -v: the text form shows the file's ItemTpye only among its internal fields.
        std::vector<std::string> args = {"inspect", file, json ? "--json" : "-v"};
        const qxtest::ProcessResult result = qxtest::RunHost(dir.file("user"), args);
        EXPECT_EQ(SteeringAt(result.out), std::string::npos) << result.out;
        EXPECT_EQ(SteeringAt(result.err), std::string::npos) << result.err;
        // A loader may refuse the text; if it opens, the text is shown escaped.
        if (result.exitCode != 0) {
            EXPECT_EQ(result.exitCode, 1) << result.err;
            continue;
        }
        const std::string& shown = json ? row.asJson : row.asText;
        EXPECT_NE(result.out.find(json ? "\"itemType\": \"" + shown + "\"" : "ItemTpye: " + shown), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find(json ? "\"value\": \"" + shown + "\"" : "k = " + shown + "\n"), std::string::npos)
            << result.out;
        if (!json) {
            EXPECT_NE(result.out.find("1 " + shown + "\n"), std::string::npos) << "the parameter's unit: " << result.out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Qxhost, InspectHostileText, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

TEST(QxhostMessages, AHostileFileNameIsEscapedInTheErrorLine)
{
    qxtest::TempDir dir;
    const qxtest::ProcessResult result =
        qxtest::RunHost(dir.file("user"), {"inspect", dir.file("\x1b[2J\xe2\x80\xae.xmd")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(SteeringAt(result.err), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\\x1B[2J\\u202E.xmd"), std::string::npos) << result.err;
}

} // namespace
