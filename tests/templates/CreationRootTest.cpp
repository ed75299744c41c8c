#include "templates/CreationRoot.h"

#include <gtest/gtest.h>

namespace {

TEST(CreationRoot, TemplateFolderIsRemovedOnlyAsAWholePathComponent)
{
    const std::pair<const wchar_t*, const wchar_t*> rows[] = {
        {L"D:\\App\\Template\\", L"D:\\App\\"},
        {L"Template\\", L""},
        {L"\\opt\\qx\\plugins\\输变电\\Template\\", L"\\opt\\qx\\plugins\\输变电\\"},
        {L"D:\\App\\Template\\Template\\", L"D:\\App\\"},
        {L"D:\\Template\\App\\Template\\", L"D:\\App\\"},
        {L"D:/App/Template\\", L"D:/App/"},
        {L"D:\\MyTemplate\\", L"D:\\MyTemplate\\"},
        {L"D:\\App\\MyTemplate\\Template\\", L"D:\\App\\MyTemplate\\"},
        {L"D:\\App\\Template", L"D:\\App\\Template"},
        {L"D:\\App\\template\\", L"D:\\App\\template\\"},
        {L"", L""},
    };
    for (const auto& [path, expected] : rows)
        EXPECT_EQ(RemoveTemplateFolder(path), expected) << path;
}

TEST(CreationRoot, ComesFromThePluginPathOrElseTheApplicationRoot)
{
    struct Row {
        const wchar_t* pluginPath;
        const wchar_t* applicationRoot;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {L"D:\\App\\Template\\", L"E:\\Other\\", L"D:\\App\\"},
        {L"Template\\", L"E:\\Other\\", L"E:\\Other\\"},
        {L"Template\\", L"E:\\Other", L"E:\\Other\\"},
        {L"", L"E:\\Other", L"E:\\Other\\"},
        {L"D:\\MyTemplate\\", L"E:\\Other\\", L"D:\\MyTemplate\\"},
        {L"", L"", L""},
    };
    for (const Row& row : rows) {
        rcp::wizard::DialogSettings settings(L"");
        settings.put(L"插件路径", row.pluginPath);
        settings.put(L"应用程序根目录", row.applicationRoot);
        EXPECT_EQ(GetCreationRoot(settings), row.expected) << row.pluginPath << " | " << row.applicationRoot;
    }
}

} // namespace
