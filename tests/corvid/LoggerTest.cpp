#include "corvid/LogFormat.h"
#include "corvid/LogObserver.h"
#include "sof/framework/Logger.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(FillPlaceholders, FillsOnePassAndLeavesOtherPercentSigns)
{
    struct Row {
        const wchar_t* message;
        const wchar_t* arg1;
        const wchar_t* arg2;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {L"key: '%1'", L"a", L"", L"key: 'a'"},
        {L"path='%1', key='%2'", L"", L"k", L"path='', key='k'"},
        {L"%2%1", L"x", L"y", L"yx"},
        {L"an argument holding %2 stays: %1", L"%2", L"never", L"an argument holding never stays: %2"},
        {L"100% and %3 and trailing %", L"a", L"b", L"100% and %3 and trailing %"},
        {L"", L"a", L"b", L""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(corvid::FillPlaceholders(row.message, row.arg1, row.arg2), row.expected) << row.message;
}

TEST(LoggerFactory, AnswersOneLoggerPerNameThatWritesLevelNameAndFilledMessage)
{
    sof::framework::Logger* logger = sof::framework::LoggerFactory::getLogger(L"TestLogger");
    EXPECT_EQ(logger, sof::framework::LoggerFactory::getLogger(L"TestLogger"));
    EXPECT_NE(logger, sof::framework::LoggerFactory::getLogger(L"testlogger"));
    EXPECT_EQ(logger->getName(), L"TestLogger");

    qxtest::LogCapture capture;
    std::vector<std::wstring> observed;
    {
        corvid::ScopedLogObserver observer(L"TestLogger",
                                           [&](int level, const std::wstring& m) { observed.push_back(std::to_wstring(level) + m); });
        logger->log(3, L"[X#y] Called, key: '%1'", L"新建工程阶段");
        logger->log(1, L"two %1 %2", L"a", L"b");
    }
    logger->log(1, L"after the observer");

    const std::vector<std::wstring> expected = {L"DEBUG TestLogger: [X#y] Called, key: '新建工程阶段'",
                                                L"ERROR TestLogger: two a b", L"ERROR TestLogger: after the observer"};
    EXPECT_EQ(capture.lines(), expected);
    EXPECT_EQ(observed, (std::vector<std::wstring>{L"3[X#y] Called, key: '新建工程阶段'", L"1two a b"}));
}

TEST(LoggerFactory, ObjectCreationIsDebugOutputWhateverItsLevel)
{
    EXPECT_EQ(corvid::LoggerLevel(L"ObjectCreation", 1), tessel::log::Level::Debug);
    EXPECT_EQ(corvid::LoggerLevel(L"ObjectCreation", 3), tessel::log::Level::Debug);
    EXPECT_EQ(corvid::LoggerLevel(L"UserConfig", 0), tessel::log::Level::Info);
    EXPECT_EQ(corvid::LoggerLevel(L"UserConfig", 1), tessel::log::Level::Error);
    EXPECT_EQ(corvid::LoggerLevel(L"UserConfig", 2), tessel::log::Level::Warning);
    EXPECT_EQ(corvid::LoggerLevel(L"UserConfig", 3), tessel::log::Level::Debug);
}

} // namespace
