#include "CreationTestSupport.h"

#include "tessel/FaultInjection.h"
#include "tessel/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace createtest {

std::vector<std::pair<std::wstring, std::wstring>> TenderItems(const std::wstring& hostTarget)
{
    return {
        {L"插件名称", L""},
        {L"TemplatePath", L"变电工程\\"},
        {L"新建工程阶段", L"招标控制价"},
        {L"工程文件路径", hostTarget},
        {L"清单规范", L"2017版"},
        {L"电压等级", L"220kV"},
        {L"工程所在地", L"河北"},
        {L"海拔高度", L"2000～2500m"},
        {L"冷却方式", L"风冷"},
    };
}

StderrCapture::StderrCapture()
{
    m_path = m_dir.file("stderr.txt");
    std::fflush(stderr);
    m_saved = ::dup(2);
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    ::dup2(fd, 2);
    ::close(fd);
}

StderrCapture::~StderrCapture()
{
    std::fflush(stderr);
    ::dup2(m_saved, 2);
    ::close(m_saved);
}

std::vector<std::wstring> StderrCapture::lines()
{
    std::fflush(stderr);
    std::istringstream in(qxtest::ReadFile(m_path));
    std::vector<std::wstring> result;
    for (std::string line; std::getline(in, line);)
        result.push_back(tessel::text::FromUtf8(line));
    return result;
}

std::vector<std::wstring> Messages(const std::vector<std::wstring>& lines)
{
    std::vector<std::wstring> result;
    for (const std::wstring& line : lines)
        if (line.rfind(L"新建工程: ", 0) == 0 || line.rfind(L"加载失败: ", 0) == 0)
            result.push_back(line);
    return result;
}

ProjectPtr OpenProject(const std::string& posixPath)
{
    ProjectPtr project(VemoProjectLib::BILLAPI_NewBillProject());
    if (!project->LoadProject(tessel::path::FromPosix(posixPath), L"", 0))
        return nullptr;
    return project;
}

std::wstring InfoOf(const std::string& posixPath, const std::wstring& key)
{
    ProjectPtr project = OpenProject(posixPath);
    if (!project)
        return L"<not a project>";
    return project->GetCommonPart()->GetProjectInfo()->GetInfo(key, L"<none>");
}

std::wstring Host(const std::string& posix)
{
    return tessel::path::FromPosix(posix);
}

tessel::share_ptr<Bill_Rcp::Service_Rcp::ICreateBillProjectService> CreationService(CreationHost& host)
{
    return tessel::dynamic_share_cast<Bill_Rcp::Service_Rcp::ICreateBillProjectService>(
        host.context().getService(L"QD_新建清单工程服务"));
}

void FailRenameIn(const std::string& folder, int nth, int error)
{
    auto count = std::make_shared<int>(0);
    tessel::fault::SetSeam(tessel::fault::Seam::BeforeRename, [folder, nth, error, count] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.path().filename().string().ends_with(".tmp")) {
                if (++*count == nth)
                    tessel::fault::FailNth(tessel::fault::Operation::Rename, 1, error);
                return;
            }
        }
    });
}

} // namespace createtest
