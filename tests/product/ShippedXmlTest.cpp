// Every XML file the installation ships (the product, the examples, the plug-in manifest,
// the icon), and every whole document the docs show, is well-formed XML 1.0 for a
// conforming parser, not only for the lenient one the host reads with: other programs
// read these files too.

#include "TestEnv.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// "" when the bytes are well-formed XML, else "line:column: reason".
std::string WellFormednessError(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return std::string();
    return std::to_string(reader.lineNumber()) + ":" + std::to_string(reader.columnNumber()) + ": " +
           reader.errorString().toStdString();
}

TEST(ShippedXml, TheCheckingParserRefusesWhatStrictParsersRefuse)
{
    EXPECT_EQ(WellFormednessError("<?xml version=\"1.0\"?>\n<!-- a comment -->\n<a b=\"1\"/>"), "");
    for (const char* bad : {"<!-- qxhost create 本文件 --target 路径 -->\n<a/>", "<a b=\"1\" b=\"2\"/>", "<a>&#1;</a>",
                            "<a><b></a></b>", "<a/><b/>"})
        EXPECT_NE(WellFormednessError(bad), "") << bad;
}

TEST(ShippedXml, EveryShippedXmlFileIsWellFormed)
{
    namespace fs = std::filesystem;
    const fs::path source = qxtest::SourceDir();
    std::vector<fs::path> files = {source / "module/plugin.xml", source / "app/desktop/qxhost.svg"};
    for (const char* folder : {"product", "examples"})
        for (const auto& entry : fs::recursive_directory_iterator(source / folder))
            if (entry.is_regular_file() && (entry.path().extension() == ".xml" || entry.path().extension() == ".xmd"))
                files.push_back(entry.path());
    EXPECT_GT(files.size(), 80u) << "the product and the examples hold more XML than that";
    for (const fs::path& file : files) {
        const std::string bytes = qxtest::ReadFile(file.string());
        EXPECT_EQ(WellFormednessError(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))), "")
            << file.lexically_relative(source).string();
    }
}

// The XML documents the docs show (a fenced xml block that starts with the XML
// declaration; shorter blocks are fragments) are well-formed too: readers copy them.
TEST(ShippedXml, EveryWholeDocumentInTheDocsIsWellFormed)
{
    namespace fs = std::filesystem;
    const fs::path source = qxtest::SourceDir();
    int documents = 0;
    for (const auto& entry : fs::directory_iterator(source / "docs")) {
        if (entry.path().extension() != ".md")
            continue;
        const std::string text = qxtest::ReadFile(entry.path().string());
        for (std::size_t open = text.find("```xml\n"); open != std::string::npos;
             open = text.find("```xml\n", open + 1)) {
            const std::size_t begin = open + 7;
            const std::size_t end = text.find("```", begin);
            ASSERT_NE(end, std::string::npos) << entry.path().filename().string() << ": an xml block is not closed";
            const std::string block = text.substr(begin, end - begin);
            if (block.rfind("<?xml", 0) != 0)
                continue;
            ++documents;
            const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(begin), '\n'));
            EXPECT_EQ(WellFormednessError(QByteArray(block.data(), static_cast<qsizetype>(block.size()))), "")
                << entry.path().filename().string() << ", the block at line " << line;
        }
    }
    EXPECT_GE(documents, 5) << "the docs show more whole documents than that";
}

} // namespace
