#include "common/ServiceLocator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testing::_;
using testing::Return;

class MockBundleContext : public sof::framework::IBundleContext {
public:
    MOCK_METHOD(tessel::share_ptr<sof::framework::IServiceRegistration>, registerService,
                (const std::wstring&, tessel::share_ptr<sof::framework::IService>, const sof::framework::Properties&),
                (override));
    MOCK_METHOD(tessel::share_ptr<sof::framework::IService>, getService, (const std::wstring&), (override));
    MOCK_METHOD(std::vector<std::wstring>, getServiceNames, (), (const, override));
};

class PlainService : public sof::framework::IService {};

class FakeCreationService : public Bill_Rcp::Service_Rcp::ICreateBillProjectService {
public:
    std::wstring CreateProject(const std::wstring&) override { return L"a"; }
    std::wstring CreateProjectWithProgress(const std::wstring&) override { return L"b"; }
};

TEST(CServiceLocator, AsksTheContextOncePerNameAndCachesNullAnswers)
{
    MockBundleContext context;
    auto service = std::make_shared<PlainService>();
    EXPECT_CALL(context, getService(std::wstring(L"present"))).Times(1).WillOnce(Return(service));
    EXPECT_CALL(context, getService(std::wstring(L"absent"))).Times(1).WillOnce(Return(nullptr));

    CServiceLocator locator(&context);
    EXPECT_EQ(locator.GetService(L"present"), service);
    EXPECT_EQ(locator.GetService(L"present"), service);
    EXPECT_EQ(locator.GetService(L"absent"), nullptr);
    EXPECT_EQ(locator.GetService(L"absent"), nullptr);
}

TEST(CServiceLocator, ATypedAccessorAnswersNullForAServiceOfAnotherInterface)
{
    MockBundleContext context;
    auto wrong = std::make_shared<PlainService>();
    EXPECT_CALL(context, getService(std::wstring(L"QD_新建清单工程服务"))).Times(1).WillOnce(Return(wrong));

    CServiceLocator locator(&context);
    EXPECT_EQ(locator.GetCreateBillProjectService(), nullptr);
    EXPECT_EQ(locator.GetService(L"QD_新建清单工程服务"), wrong) << "the untyped answer stays";
}

TEST(CServiceLocator, ATypedAnswerSharesTheServicesCount)
{
    MockBundleContext context;
    auto service = std::make_shared<FakeCreationService>();
    EXPECT_CALL(context, getService(_)).WillOnce(Return(service));
    CServiceLocator locator(&context);
    auto typed = locator.GetCreateBillProjectService();
    ASSERT_EQ(typed.get(), service.get());
    EXPECT_EQ(service.use_count(), 3) << "this test, the cache and the typed answer";
}

TEST(CServiceLocator, EachAccessorAsksForItsDisplayName)
{
    const std::pair<std::function<bool(CServiceLocator&)>, const wchar_t*> rows[] = {
        {[](CServiceLocator& l) { return !l.GetMainModuleService(); }, L"QD_主程序模块服务"},
        {[](CServiceLocator& l) { return !l.GetCreateBillProjectService(); }, L"QD_新建清单工程服务"},
        {[](CServiceLocator& l) { return !l.GetUserConfigService(); }, L"QD_用户配置服务"},
        {[](CServiceLocator& l) { return !l.GetUserConfigStore(); }, L"service_userconfigservice"},
        {[](CServiceLocator& l) { return !l.GetLoadSystemConfigService(); }, L"QD_加载系统配置文件服务"},
        {[](CServiceLocator& l) { return !l.GetTemplateConfigService(); }, L"QD_配置模板服务"},
        {[](CServiceLocator& l) { return !l.GetSoftwareListenerService(); }, L"QD_软件监听服务"},
        {[](CServiceLocator& l) { return !l.GetCostTableUpdateService(); }, L"费用表更新服务"},
        {[](CServiceLocator& l) { return !l.GetStatManagerService(); }, L"service_statmanagerservice"},
        {[](CServiceLocator& l) { return !l.GetFileDialogService(); }, L"qxfiledialogservicename"},
        {[](CServiceLocator& l) { return !l.GetProjectCalcService(); }, L"ProjectCalcServiceName"},
    };
    for (const auto& [accessor, name] : rows) {
        MockBundleContext context;
        EXPECT_CALL(context, getService(std::wstring(name))).Times(1).WillOnce(Return(nullptr));
        CServiceLocator locator(&context);
        EXPECT_TRUE(accessor(locator)) << "missing service answers null";
    }
}

} // namespace
