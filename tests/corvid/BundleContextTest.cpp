#include "corvid/BundleContext.h"

#include <gtest/gtest.h>

namespace {

class Service : public sof::framework::IService {};

TEST(BundleContext, RegistersByDisplayNameAndAnswersNullForTheRest)
{
    corvid::BundleContext context;
    auto first = std::make_shared<Service>();
    sof::framework::Properties properties;
    properties.put(L"vendor", L"host");

    auto registration = context.registerService(L"QD_新建清单工程服务", first, properties);
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->getServiceName(), L"QD_新建清单工程服务");
    registration.reset();
    EXPECT_EQ(context.getService(L"QD_新建清单工程服务"), first) << "releasing the handle keeps the service";
    EXPECT_EQ(context.getServiceProperties(L"QD_新建清单工程服务").get(L"vendor"), L"host");
    EXPECT_EQ(context.getService(L"qd_新建清单工程服务"), nullptr);
    EXPECT_EQ(context.getService(L""), nullptr);

    auto second = std::make_shared<Service>();
    context.registerService(L"QD_新建清单工程服务", second, sof::framework::Properties());
    EXPECT_EQ(context.getService(L"QD_新建清单工程服务"), second) << "a later registration replaces";

    EXPECT_EQ(context.registerService(L"null", nullptr, sof::framework::Properties()), nullptr);
    EXPECT_EQ(context.getServiceNames(), std::vector<std::wstring>{L"QD_新建清单工程服务"});

    context.clear();
    EXPECT_EQ(context.getService(L"QD_新建清单工程服务"), nullptr);
}

} // namespace
