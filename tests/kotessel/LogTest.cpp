#include "tessel/Log.h"

#include "TempDir.h"
#include "tessel/LogSink.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

namespace {

using kotessel_test::ReadBytes;
using kotessel_test::TempDir;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line "YYYY-MM-DDTHH:MM:SS.mmm+hh:mm [type] message", split into type and message.
// (std::regex trips a false warning of g++ 12 in the sanitizer build.)
bool ParseLine(const std::string& line, std::string& type, std::string& message)
{
    const std::string shape = "dddd-dd-ddTdd:dd:dd.ddd+dd:dd [";
    if (line.size() < shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = line[i];
        const bool ok = shape[i] == 'd' ? (c >= '0' && c <= '9') : shape[i] == '+' ? (c == '+' || c == '-') : c == shape[i];
        if (!ok) return false;
    }
    const std::size_t close = line.find("] ", shape.size());
    if (close == std::string::npos || close == shape.size()) return false;
    type = line.substr(shape.size(), close - shape.size());
    if (type.find_first_not_of("0123456789") != std::string::npos) return false;
    message = line.substr(close + 2);
    return true;
}

class LogTest : public testing::Test {
protected:
    void TearDown() override
    {
        tessel::log::ClearCapture();
        tessel::log::SetLogFile("");
    }
};

TEST_F(LogTest, WriteLogAppendsOneStampedLine)
{
    TempDir dir;
    const std::string path = dir.Posix("log/子目录/host.log"); // the folders are created
    ASSERT_TRUE(tessel::log::SetLogFile(path));
    EXPECT_EQ(tessel::log::GetLogFile(), path);
    tessel::commkit::CBLog::WriteLog(0, L"\\模板\\a.xml文件不存在！");
    tessel::commkit::CBLog::WriteLog(3, L"two\nlines\r\n");

    const auto lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 2u);
    std::string type, message;
    ASSERT_TRUE(ParseLine(lines[0], type, message)) << lines[0];
    EXPECT_EQ(type, "0");
    EXPECT_EQ(message, "\\模板\\a.xml文件不存在！");
    ASSERT_TRUE(ParseLine(lines[1], type, message)) << lines[1];
    EXPECT_EQ(type, "3");
    EXPECT_EQ(message, "two lines  ");

    // Reopening appends.
    ASSERT_TRUE(tessel::log::SetLogFile(path));
    tessel::log::Write(L"third");
    EXPECT_EQ(Lines(ReadBytes(path)).back(), "third");
}

TEST_F(LogTest, CaptureTakesLinesInsteadOfTheFile)
{
    TempDir dir;
    const std::string path = dir.Posix("host.log");
    ASSERT_TRUE(tessel::log::SetLogFile(path));
    std::vector<std::wstring> captured;
    tessel::log::SetCapture([&](const std::wstring& line) { captured.push_back(line); });
    tessel::log::Write(L"captured\nline");
    tessel::log::ClearCapture();
    tessel::log::Write(L"to the file");
    EXPECT_EQ(captured, std::vector<std::wstring>{L"captured line"});
    EXPECT_EQ(ReadBytes(path), "to the file\n");
}

TEST_F(LogTest, BadLogFileKeepsThePreviousOne)
{
    TempDir dir;
    const std::string path = dir.Posix("host.log");
    ASSERT_TRUE(tessel::log::SetLogFile(path));
    kotessel_test::WriteBytes(dir.Posix("file"), "");
    EXPECT_FALSE(tessel::log::SetLogFile(dir.Posix("file/sub/x.log")));
    EXPECT_FALSE(tessel::log::SetLogFile(dir.posix()));
    EXPECT_EQ(tessel::log::GetLogFile(), path);
    tessel::log::Write(L"kept");
    EXPECT_EQ(ReadBytes(path), "kept\n");
}

TEST_F(LogTest, ConcurrentWritersKeepLinesWhole)
{
    TempDir dir;
    const std::string path = dir.Posix("host.log");
    ASSERT_TRUE(tessel::log::SetLogFile(path));
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                tessel::commkit::CBLog::WriteLog(t, L"线程" + std::wstring(100, static_cast<wchar_t>(L'a' + t)));
        });
    for (auto& t : threads) t.join();
    const auto lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const auto& l : lines) {
        std::string type, message;
        ASSERT_TRUE(ParseLine(l, type, message)) << l;
        const int t = std::stoi(type);
        ASSERT_TRUE(t >= 0 && t < kThreads) << l;
        EXPECT_EQ(message, "线程" + std::string(100, static_cast<char>('a' + t)));
    }
}

} // namespace
