#include "plugin/ObjectCreator.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <memory>

extern "C" sof::framework::IObject* createObject(const wchar_t* key);

namespace {

const wchar_t* const ActivatorKey = L"rcp::core::plugin::qxbillnewtbproject";

std::vector<std::wstring> ExpectedLogOfOneLookup(const std::wstring& key)
{
    return {L"[ObjectCreator#ctor] Called",
            L"[ObjectCreator#createObject] Do local search, path='', key='" + key + L"'",
            L"[ObjectCreator#createObject] Do ONLY local search.",
            L"[ObjectCreator#createLocalObject] Called, key: " + key,
            L"[ObjectCreator#getInstanceMap] Called.",
            L"[ObjectCreator#getInstanceMap] Return instance ObjectFactoryMap."};
}

TEST(CreateObject, LogsEveryStepOfASuccessfulCallInOrder)
{
    qxtest::LogCapture capture;
    std::unique_ptr<sof::framework::IObject> object(createObject(ActivatorKey));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(capture.messages(L"ObjectCreation"), ExpectedLogOfOneLookup(ActivatorKey))
        << "the map was created at registration: no 'create it' line now";
}

TEST(CreateObject, AnswersANewObjectOnEveryCall)
{
    std::unique_ptr<sof::framework::IObject> first(createObject(ActivatorKey));
    std::unique_ptr<sof::framework::IObject> second(createObject(ActivatorKey));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
}

TEST(CreateObject, AnswersNullForKeysNobodyRegistered)
{
    const std::wstring keys[] = {L"", L"RCP::core::plugin::qxbillnewtbproject",
                                 L"rcp::core::plugin::qxbillnewtbproject ", L"corvid.rcp.wizards.unknown"};
    for (const std::wstring& key : keys) {
        qxtest::LogCapture capture;
        EXPECT_EQ(createObject(key.c_str()), nullptr) << key.size();
        EXPECT_EQ(capture.messages(L"ObjectCreation"), ExpectedLogOfOneLookup(key))
            << "nothing is logged after the failed lookup";
    }
    EXPECT_EQ(createObject(nullptr), nullptr);
}

TEST(ObjectRegistry, EveryRegisteredKeyCreatesAnObject)
{
    auto& map = sof::framework::GetInstanceMap();
    EXPECT_EQ(map.count(ActivatorKey), 1u);
    for (const auto& [key, factory] : map) {
        if (key.rfind(L"test::", 0) == 0)
            continue;
        std::unique_ptr<sof::framework::IObject> object(createObject(key.c_str()));
        EXPECT_NE(object, nullptr) << std::string(key.begin(), key.end());
    }
}

class Probe : public sof::framework::IObject {
public:
    explicit Probe(int v) : value(v) {}
    int value;
};

template <int V>
class ProbeFactory : public sof::framework::BaseFactory {
public:
    sof::framework::IObject* create() override { return new Probe(V); }
};

TEST(ObjectRegistry, ALaterRegistrationOfAKeyWinsAndIsLogged)
{
    static ProbeFactory<1> first;
    static ProbeFactory<2> second;
    qxtest::LogCapture capture;
    sof::framework::AddFactory(L"test::duplicate", &first);
    sof::framework::AddFactory(L"test::duplicate", &second);
    std::unique_ptr<sof::framework::IObject> object(createObject(L"test::duplicate"));
    ASSERT_NE(dynamic_cast<Probe*>(object.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Probe*>(object.get())->value, 2);

    auto log = capture.messages(L"ObjectCreation");
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], L"[ObjectCreator#addFactory] Called, key: 'test::duplicate'");
    EXPECT_EQ(log[3], L"[ObjectCreator#addFactory] Factory for key 'test::duplicate' added.");
}

TEST(ObjectRegistry, AKeyWithoutFactoryAnswersNullAndSaysSo)
{
    sof::framework::AddFactory(L"test::null", nullptr);
    qxtest::LogCapture capture;
    EXPECT_EQ(createObject(L"test::null"), nullptr);
    auto log = capture.messages(L"ObjectCreation");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), L"[ObjectCreator#createLocalObject] No intantiator for class CORVID_API available.");
}

} // namespace
