#include "ResourceScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using corvid::gui::DialogTemplate;
using corvid::gui::ParseResourceScript;
using corvid::gui::ScriptError;
using corvid::gui::ValidateDialogTemplate;

const char* const kHeader = "#pragma code_page(65001)\n"
                            "LANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED\n"
                            "500 DIALOGEX 0, 0, 200, 100\n"
                            "STYLE DS_SETFONT | DS_FIXEDSYS | WS_SYSMENU\n"
                            "FONT 8, \"MS Shell Dlg\", 400, 0, 0x86\n"
                            "BEGIN\n";

std::vector<DialogTemplate> Parse(const std::string& body, ScriptError& error, bool& ok)
{
    std::vector<DialogTemplate> dialogs;
    ok = ParseResourceScript(std::string(kHeader) + body, "test.rc", dialogs, error);
    for (const DialogTemplate& d : dialogs)
        ok = ok && ValidateDialogTemplate(d, error);
    return dialogs;
}

TEST(ResourceScript, StatementsGiveTheStylesWindowsWouldGive)
{
    struct Row {
        const char* statement;
        const wchar_t* className;
        unsigned style;
        unsigned exStyle;
    };
    const Row rows[] = {
        {"LTEXT \"招标方\", IDC_STATIC, 33, 11, 36, 11", L"STATIC", 0x50020000, 0},
        {"RTEXT \"a\", 1006, 1, 14, 47, 12, SS_CENTERIMAGE", L"STATIC", 0x50020202, 0},
        {"CONTROL \"b\", -1, \"Static\", SS_RIGHT | SS_CENTERIMAGE | NOT WS_VISIBLE, 3, 82, 45, 12", L"STATIC", 0x40000202, 0},
        {"CONTROL \"\", -1, \"Button\", BS_GROUPBOX, 65, 16, 249, 1", L"BUTTON", 0x50000007, 0},
        {"CONTROL \"r\", 1020, \"button\", BS_AUTORADIOBUTTON | WS_TABSTOP, 59, 25, 103, 12", L"BUTTON", 0x50010009, 0},
        {"GROUPBOX \"g\", 1028, 11, 98, 321, 37, NOT WS_VISIBLE", L"BUTTON", 0x40000007, 0},
        {"PUSHBUTTON \"浏览(&B)...\", 1026, 263, 114, 57, 14", L"BUTTON", 0x50010000, 0},
        {"DEFPUSHBUTTON \"确定\", IDOK, 62, 66, 50, 14", L"BUTTON", 0x50010001, 0},
        {"CONTROL \"\", 1025, \"Edit\", ES_READONLY | NOT WS_VISIBLE, 33, 114, 218, 14, WS_EX_CLIENTEDGE", L"EDIT", 0x40000800, 0x200},
        {"EDITTEXT 1002, 117, 38, 220, 134, ES_MULTILINE | ES_AUTOHSCROLL | ES_READONLY | NOT WS_VISIBLE", L"EDIT", 0x40810884, 0},
        {"EDITTEXT 1030, 10, 41, 156, 16, ES_PASSWORD | ES_AUTOHSCROLL", L"EDIT", 0x508100A0, 0},
        {"COMBOBOX 1044, 55, 11, 89, 86, CBS_DROPDOWNLIST | WS_VSCROLL", L"COMBOBOX", 0x50210003, 0},
        {"COMBOBOX 1042, 55, 79, 90, 89, CBS_DROPDOWNLIST | WS_VSCROLL | NOT WS_VISIBLE", L"COMBOBOX", 0x40210003, 0},
        {"CONTROL \"\", 1081, \"msctls_progress32\", WS_BORDER, 7, 16, 192, 12", L"msctls_progress32", 0x50800000, 0},
        {"CONTROL \"x\", 7, \"Static\", 0x5000000C, 1, 2, 3, 4", L"STATIC", 0x5000000C, 0},
    };
    for (const Row& row : rows) {
        ScriptError error;
        bool ok = false;
        auto dialogs = Parse(std::string("    ") + row.statement + "\nEND\n", error, ok);
        ASSERT_TRUE(ok) << row.statement << ": " << error.describe();
        ASSERT_EQ(dialogs.size(), 1u);
        ASSERT_EQ(dialogs[0].items.size(), 1u) << row.statement;
        const auto& item = dialogs[0].items[0];
        EXPECT_EQ(item.className, row.className) << row.statement;
        EXPECT_EQ(item.style, row.style) << row.statement << std::hex << " got 0x" << item.style;
        EXPECT_EQ(item.exStyle, row.exStyle) << row.statement;
    }
}

TEST(ResourceScript, ReadsTheDialogHeaderTextsAndInitData)
{
    std::string script = std::string(kHeader) +
                         "    LTEXT \"引号\"\"和\\n换行\", 1, 1, 2, 3, 4\n"
                         "    COMBOBOX 1041, 108, 83, 36, 52, CBS_DROPDOWNLIST | WS_VSCROLL\n"
                         "END\n"
                         "500 DLGINIT\nBEGIN\n    1041, 0x403, 4, 0,\n    \"是\\000\",\n"
                         "    1041, 0x403, 3, 0, 0x4241, \"\\000\", 0\nEND\n";
    std::vector<DialogTemplate> dialogs;
    ScriptError error;
    ASSERT_TRUE(ParseResourceScript(script, "init.rc", dialogs, error)) << error.describe();
    ASSERT_EQ(dialogs.size(), 1u);
    const DialogTemplate& d = dialogs[0];
    EXPECT_EQ(d.id, 500);
    EXPECT_EQ(d.language, 2052);
    EXPECT_EQ(d.style, 0x80048u);
    EXPECT_EQ(d.cx, 200);
    EXPECT_EQ(d.cy, 100);
    EXPECT_EQ(d.fontName, L"MS Shell Dlg");
    EXPECT_EQ(d.fontSize, 8);
    EXPECT_EQ(d.fontCharset, 0x86);
    EXPECT_EQ(d.items[0].text, L"引号\"和\n换行");
    EXPECT_EQ(d.items[1].initStrings, (std::vector<std::wstring>{L"是", L"AB"}));
}

// Expressions evaluate as in C: "+" and "-" are arithmetic and bind tighter than "|".
TEST(ResourceScript, ExpressionsAddSubtractAndOrWithCPrecedence)
{
    struct Row {
        const char* expression;
        int value;
    };
    const Row rows[] = {
        {"3+1", 4},
        {"3 + 1", 4},
        {"4-1", 3},
        {"1|1+1", 3},       // 1 | (1 + 1); left to right would give 2
        {"1+1|1", 3},       // (1 + 1) | 1
        {"(1|1)+1", 2},
        {"10-2-3", 5},      // left-associative
        {"-(2+3)", -5},
        {"- -7", 7},
        {"0x10+0x20|1", 0x31},
        {"2147483647", 2147483647},
        {"-0x80000000", -2147483647 - 1},
        {"0xFFFFFFFF", -1}, // an unsigned 32-bit value, as the int it stands for
    };
    for (const Row& row : rows) {
        ScriptError error;
        bool ok = false;
        auto dialogs = Parse(std::string("    LTEXT \"a\", 1, ") + row.expression + ", 1, 10, 10\nEND\n", error, ok);
        ASSERT_TRUE(ok) << row.expression << ": " << error.describe();
        ASSERT_EQ(dialogs[0].items.size(), 1u);
        EXPECT_EQ(dialogs[0].items[0].x, row.value) << row.expression;
    }
}

TEST(ResourceScript, StylesAddWithinATermAndNotTakesBitsOut)
{
    struct Row {
        const char* style;
        unsigned expected;
    };
    const Row rows[] = {
        {"WS_TABSTOP + WS_GROUP", 0x50030000},
        {"1 + 1", 0x50000002},                      // SS_RIGHT, not SS_CENTER
        {"SS_RIGHT | NOT WS_VISIBLE + 0", 0},       // NOT takes one unary: the "+" is misplaced
        {"NOT WS_VISIBLE | SS_RIGHT + SS_CENTERIMAGE", 0x40000202},
    };
    for (const Row& row : rows) {
        ScriptError error;
        bool ok = false;
        auto dialogs = Parse(std::string("    CONTROL \"b\", -1, \"Static\", ") + row.style + ", 3, 82, 45, 12\nEND\n",
                             error, ok);
        if (row.expected == 0) {
            EXPECT_FALSE(ok) << row.style;
            EXPECT_NE(error.message.find("expected ','"), std::string::npos) << row.style << ": " << error.describe();
            continue;
        }
        ASSERT_TRUE(ok) << row.style << ": " << error.describe();
        EXPECT_EQ(dialogs[0].items[0].style, row.expected) << row.style << std::hex << " got 0x" << dialogs[0].items[0].style;
    }
}

TEST(ResourceScript, RefusesWhatTheBuilderDoesNotKnowWithTheLine)
{
    struct Row {
        const char* name;
        std::string script;
        int line;
        const char* message;
    };
    const std::string header(kHeader); // the controls start on line 7
    const Row rows[] = {
        {"unknown class", header + "    CONTROL \"\", 1, \"SysListView32\", 0, 1, 1, 10, 10\nEND\n", 7, "unknown control class"},
        {"unknown symbol", header + "    LTEXT \"a\", 1, 1, 1, 10, 10, SS_SUNKEN\nEND\n", 7, "unknown symbol 'SS_SUNKEN'"},
        {"unknown combo bit", header + "    COMBOBOX 1, 1, 1, 10, 10, CBS_DROPDOWNLIST | 0x100\nEND\n", 7, "unknown style bits 0x100"},
        {"simple combo", header + "    COMBOBOX 1, 1, 1, 10, 10, 0x1\nEND\n", 7, "unsupported control type"},
        {"non-auto radio", header + "    CONTROL \"r\", 1, \"Button\", 0x4, 1, 1, 10, 10\nEND\n", 7, "unsupported control type"},
        {"unknown statement", header + "    LISTBOX 1, 1, 1, 10, 10\nEND\n", 7, "unsupported control statement 'LISTBOX'"},
        {"missing END", header + "    LTEXT \"a\", 1, 1, 1, 10, 10\n", 8, "expected END"},
        {"other code page", "#pragma code_page(936)\n", 1, "only code page 65001"},
        {"include", "#include \"resource.h\"\n", 1, "unsupported preprocessor line"},
        {"old DIALOG", "1 DIALOG 0, 0, 10, 10\n", 1, "DIALOG is not supported"},
        {"no font", "1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_POPUP\nBEGIN\nEND\n", 1, "needs DS_SETFONT and a FONT"},
        {"init for a label", header + "    LTEXT \"a\", 7, 1, 1, 10, 10\nEND\n500 DLGINIT\nBEGIN\n 7, 0x403, 2, 0, \"x\\000\", 0\nEND\n", 9, "not a combo box"},
        {"init without NUL", header + "    COMBOBOX 7, 1, 1, 10, 10, CBS_DROPDOWNLIST\nEND\n500 DLGINIT\nBEGIN\n 7, 0x403, 1, 0, \"x\", 0\nEND\n", 11, "must end with"},
        {"unterminated text", header + "    LTEXT \"a, 1, 1, 1, 10, 10\nEND\n", 7, "unterminated string"},
        {"dialog twice", header + "END\n500 DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n", 8, "defined twice"},
        // Hostile scripts: deep nesting, values beyond 32 bits, texts and comments that never end.
        {"200000 parentheses", header + "    LTEXT \"a\", 1, " + std::string(200000, '(') + "1, 1, 1, 10, 10\nEND\n", 7,
         "nested deeper than 64 levels"},
        {"200000 minus signs", header + "    LTEXT \"a\", 1, " + std::string(200000, '-') + "1, 1, 1, 10, 10\nEND\n", 7,
         "nested deeper than 64 levels"},
        {"65 parentheses", header + "    LTEXT \"a\", 1, " + std::string(65, '(') + "1" + std::string(65, ')') +
                               ", 1, 10, 10\nEND\n", 7, "nested deeper than 64 levels"},
        {"nesting in a style", header + "    LTEXT \"a\", 1, 1, 1, 10, 10, NOT " + std::string(100, '(') + "\nEND\n", 7,
         "nested deeper than 64 levels"},
        {"sum past 32 bits", header + "    LTEXT \"a\", 1, 0xFFFFFFFF + 1, 1, 10, 10\nEND\n", 7, "32-bit range"},
        {"difference past 32 bits", header + "    LTEXT \"a\", 1, -0x80000000 - 1, 1, 10, 10\nEND\n", 7, "32-bit range"},
        {"negation past 32 bits", header + "    LTEXT \"a\", 1, -0xFFFFFFFF, 1, 10, 10\nEND\n", 7, "32-bit range"},
        {"number past 32 bits", header + "    LTEXT \"a\", 1, 0x100000000, 1, 10, 10\nEND\n", 7, "number too large"},
        {"comment open at the end", header + "    LTEXT \"a\", 1, 1, 1, 10, 10\nEND\n/* never closed\n\n", 9,
         "unterminated comment"},
        {"comment open inside", header + "    LTEXT \"a\", 1, /* 1, 1, 10, 10\nEND\n", 7, "unterminated comment"},
        {"comment of one star", header + "END\n/*/\n", 8, "unterminated comment"},
        {"text at the end", header + "    LTEXT \"a", 7, "unterminated string"},
        {"escape at the end", header + "    LTEXT \"a\\", 7, "unterminated string"},
        {"unknown escape", header + "    LTEXT \"a\\q\", 1, 1, 1, 10, 10\nEND\n", 7, "unknown escape \\q"},
        {"NUL in a text", header + "    LTEXT \"a\\000b\", 1, 1, 1, 10, 10\nEND\n", 7, "NUL character"},
        {"control bytes of a directive shown escaped", "#pragma \x1b]0;x\x07\r\n", 1,
         "unsupported preprocessor line: #pragma \\x1B]0;x\\x07"},
        {"control bytes of a resource type shown escaped", "1 \"\x1b[2J\"\n", 1, "unsupported resource type '\\x1B[2J'"},
        {"language past its 10 bits", "LANGUAGE 0x400, 1\n", 1, "out of range"},
        {"sub-language past its 6 bits", "LANGUAGE 4, 0x40\n", 1, "out of range"},
        {"negative language", "LANGUAGE -1, 0\n", 1, "out of range"},
        {"init length of -1", header + "    COMBOBOX 7, 1, 1, 10, 10, CBS_DROPDOWNLIST\nEND\n500 DLGINIT\nBEGIN\n 7, 0x403, IDC_STATIC, 0, 0\nEND\n", 11,
         "DLGINIT data length -1 is not positive"},
        {"init length of 0", header + "    COMBOBOX 7, 1, 1, 10, 10, CBS_DROPDOWNLIST\nEND\n500 DLGINIT\nBEGIN\n 7, 0x403, 3-3, 0, 0\nEND\n", 11,
         "DLGINIT data length 0 is not positive"},
        {"control byte after a backslash shown escaped", header + "    LTEXT \"a\\\x01\", 1, 1, 1, 10, 10\nEND\n", 7,
         "unknown escape \\\\x01"},
        {"control byte shown escaped", header + "    LTEXT \"a\", 1, 1, 1, 10, 10\x1b]0;x\x07\nEND\n", 7,
         "unexpected character '\\x1B'"},
    };
    for (const Row& row : rows) {
        std::vector<DialogTemplate> dialogs;
        ScriptError error;
        bool ok = ParseResourceScript(row.script, "bad.rc", dialogs, error);
        for (const DialogTemplate& d : dialogs)
            ok = ok && ValidateDialogTemplate(d, error);
        EXPECT_FALSE(ok) << row.name;
        EXPECT_EQ(error.line, row.line) << row.name << ": " << error.describe();
        EXPECT_NE(error.message.find(row.message), std::string::npos) << row.name << ": " << error.describe();
        EXPECT_EQ(error.source, "bad.rc") << row.name;
    }
}

} // namespace
