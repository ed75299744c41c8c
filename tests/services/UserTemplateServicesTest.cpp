#include "qxservices/HostServices.h"
#include "qxservices/SoftwareListenerService.h"
#include "qxservices/UserTemplates.h"

#include "TestEnv.h"
#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(SoftwareListenerService, IsRegisteredWithTheHostServicesAndLogsEachEvent)
{
    corvid::BundleContext context;
    std::wstring error;
    qxservices::RegisterHostServices(context, error);
    auto listener = std::dynamic_pointer_cast<qxservices::SoftwareListenerService>(context.getService(L"QD_软件监听服务"));
    ASSERT_NE(listener, nullptr);

    qxtest::LogCapture log;
    listener->NotifyEvent(L"加载向导前", 0);
    listener->NotifyEvent(L"其他", -2);
    EXPECT_EQ(log.messages(L"SoftwareListener"), (std::vector<std::wstring>{L"事件：加载向导前，0", L"事件：其他，-2"}));
    EXPECT_EQ(listener->Events().size(), 2u);
}

// An installation with one shipped user template and a user folder, chosen for the test.
struct Folders {
    qxtest::TempDir root;
    std::string oldHome = corvid::HostPaths::Home();
    std::string oldUser = corvid::HostPaths::User();
    Folders()
    {
        qxtest::WriteFile(root.file("home/Template/用户模板/工程模板/样板.xmd"), "<Project/>");
        ::mkdir(root.file("home/Template/用户模板/工程模板/子目录").c_str(), 0755);
        corvid::HostPaths::Configure(root.file("home"), root.file("user"));
    }
    ~Folders() { corvid::HostPaths::Configure(oldHome, oldUser); }
    std::string UserTemplate(const std::string& name) const { return root.file("user/Template/用户模板/工程模板/" + name); }
};

TEST(SeedUserTemplates, ANewUserGetsTheShippedTemplatesOnceAndKeepsWhatHeChangesLater)
{
    Folders folders;
    EXPECT_EQ(corvid::HostPaths::UserTemplateFolder(), folders.root.file("user/Template/用户模板"));
    std::wstring error;
    ASSERT_TRUE(qxservices::SeedUserTemplates(error)) << error.size();
    EXPECT_EQ(qxtest::ReadFile(folders.UserTemplate("样板.xmd")), "<Project/>");
    EXPECT_FALSE(qxtest::Exists(folders.UserTemplate("子目录"))) << "files only";

    ::unlink(folders.UserTemplate("样板.xmd").c_str());
    qxtest::WriteFile(folders.UserTemplate("我的.xmd"), "<Mine/>");
    ASSERT_TRUE(qxservices::SeedUserTemplates(error));
    EXPECT_FALSE(qxtest::Exists(folders.UserTemplate("样板.xmd"))) << "a template the user deleted stays deleted";
    EXPECT_EQ(qxtest::ReadFile(folders.UserTemplate("我的.xmd")), "<Mine/>");
}

TEST(SeedUserTemplates, AFolderThatCannotBeMadeIsAnError)
{
    Folders folders;
    qxtest::WriteFile(folders.root.file("user/Template"), "a file where the folder goes");
    std::wstring error;
    EXPECT_FALSE(qxservices::SeedUserTemplates(error));
    EXPECT_NE(error.find(L"无法创建用户模板目录"), std::wstring::npos);
}

} // namespace
