#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"

#include "corvid/BundleContext.h"
#include "corvid/ExtensionRegistry.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Fills the host's extension registry from a plugin.xml text for one test.
class ActivatorTest : public testing::Test {
protected:
    void TearDown() override { corvid::ExtensionRegistry::Instance().Clear(); }

    void Contribute(const std::string& extensionBody)
    {
        qxtest::WriteFile(dir.file("plugin.xml"),
                          "<plugin id='t'><extension point='corvid.ui.newWizards'>" + extensionBody + "</extension></plugin>");
        corvid::PluginManifest manifest;
        std::wstring error;
        ASSERT_TRUE(corvid::ReadPluginManifest(dir.file("plugin.xml"), manifest, error));
        corvid::ExtensionRegistry::Instance().AddManifest(manifest);
    }

    qxtest::TempDir dir;
};

TEST_F(ActivatorTest, StartCreatesTheLocatorAndStopDeletesItTwiceHarmlessly)
{
    corvid::BundleContext context;
    CQxBillNewZBTBProjectRCPPlugin plugin;
    EXPECT_EQ(getDefaultPlugin(), &plugin);
    EXPECT_EQ(plugin.getServiceLocator(), nullptr);

    plugin.start(nullptr);
    EXPECT_EQ(plugin.getServiceLocator(), nullptr) << "a null context leaves the plug-in without a locator";

    plugin.start(&context);
    EXPECT_NE(plugin.getServiceLocator(), nullptr);
    EXPECT_EQ(plugin.GetBundleContext(), &context);
    plugin.stop(&context);
    EXPECT_EQ(plugin.getServiceLocator(), nullptr);
    plugin.stop(&context);
    EXPECT_EQ(plugin.getServiceLocator(), nullptr);
}

TEST_F(ActivatorTest, TheDefaultPluginIsTheLastConstructedUntilItIsDestroyed)
{
    CQxBillNewZBTBProjectRCPPlugin first;
    {
        CQxBillNewZBTBProjectRCPPlugin second;
        EXPECT_EQ(getDefaultPlugin(), &second);
    }
    EXPECT_EQ(getDefaultPlugin(), nullptr) << "never a destroyed activator";
}

TEST_F(ActivatorTest, TitleImageComesFromTheFirstWizardPageOfAClassAtAnyDepth)
{
    Contribute("<wizard class='w'>"
               "  <WizardPage class='corvid.rcp.wizards.SelectPrjTypePage' TitleImage='toolicon16\\first.png'/>"
               "  <WizardPage class='corvid.rcp.wizards.SelectPrjTypePage' TitleImage='toolicon16\\second.png'/>"
               "  <group><inner><WizardPage class='corvid.rcp.wizards.CreateFinishPage' TitleImage='deep.png'>"
               "    <WizardPage class='nested.child' TitleImage='child.png'/></WizardPage></inner></group>"
               "  <WizardPage class='no.image'/>"
               "</wizard>");
    CQxBillNewZBTBProjectRCPPlugin plugin;
    const std::pair<const wchar_t*, const wchar_t*> rows[] = {
        {L"corvid.rcp.wizards.SelectPrjTypePage", L"toolicon16\\first.png"},
        {L"corvid.rcp.wizards.CreateFinishPage", L"deep.png"},
        {L"nested.child", L"child.png"},
        {L"no.image", L""},
        {L"corvid.rcp.wizards.NotListed", L""},
        {L"", L""},
    };
    for (const auto& [page, image] : rows) {
        auto descriptor = plugin.GetPageImageDescriptor(page);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->getKey(), image) << page;
    }
}

TEST_F(ActivatorTest, AnEmptyExtensionPointIsSearchedAgainOnTheNextLookup)
{
    CQxBillNewZBTBProjectRCPPlugin plugin;
    EXPECT_EQ(plugin.GetPageImageDescriptor(L"p")->getKey(), L"");
    Contribute("<wizard class='w'/>");
    EXPECT_EQ(plugin.GetPageImageDescriptor(L"p")->getKey(), L"") << "no WizardPage element yet";
    Contribute("<wizard class='w2'><WizardPage class='p' TitleImage='later.png'/></wizard>");
    EXPECT_EQ(plugin.GetPageImageDescriptor(L"p")->getKey(), L"later.png");

    corvid::ExtensionRegistry::Instance().Clear();
    EXPECT_EQ(plugin.GetPageImageDescriptor(L"p")->getKey(), L"later.png") << "once loaded, the map is kept";
}

} // namespace
