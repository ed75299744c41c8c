#include "WizardTestSupport.h"

#include "corvid/ExtensionRegistry.h"
#include "corvid/PluginRegistry.h"
#include "rcp/workbench/WorkbenchPlugin.h"

namespace {

using namespace wizardtest;
using rcp::extensionpoint::CustomWizardDescriptor;
using rcp::extensionpoint::IWizardDescriptor;

class WizardRegistryTest : public qxtest::GuiTest {};

rcp::WizardRegistry& Registry()
{
    auto* registry = dynamic_cast<rcp::WizardRegistry*>(rcp::WorkbenchPlugin::getDefault()->getWizardRegistry().get());
    EXPECT_NE(registry, nullptr);
    return *registry;
}

std::shared_ptr<CustomWizardDescriptor> UserTemplate(const std::wstring& id)
{
    auto descriptor = std::make_shared<CustomWizardDescriptor>();
    descriptor->SetProperty(L"wizardid", id);
    descriptor->SetProperty(L"category", L"00corvid.category.UserProject");
    descriptor->SetProperty(L"title", L"模板");
    return descriptor;
}

const char* const Manifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<plugin id="qxtest.wizards" library="x.so" activator="rcp::core::plugin::qxbillnewtbproject">
  <extension point="corvid.ui.newWizards">
    <group>
      <wizard id="qxtest.bid" name="投标" class="corvid.rcp.wizards.qd.newwizard" description="投标报价"
              pluginName="变电" templatePath="变电工程\" extension="xmd">
        <Setting key="工程性质" value="检修工程"/>
        <WizardPage class="corvid.rcp.wizards.SelectPrjTypePageTB" TitleImage="toolicon16\wizard.png"/>
        <pages><WizardPage class="corvid.rcp.wizards.SelectPrjTypePage"/></pages>
      </wizard>
    </group>
    <wizard id="qxtest.broken" name="缺页" class="corvid.rcp.wizards.qd.newwizard" category="qxtest.category">
      <WizardPage class="qxtest.NoSuchPage"/>
    </wizard>
  </extension>
  <extension point="qxtest.other"><wizard id="qxtest.elsewhere" name="别处"/></extension>
</plugin>
)";

TEST_F(WizardRegistryTest, ExtensionEntriesBecomeDescriptorsWhoseWizardsCarryTheEntrysSettings)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("plugin.xml"), Manifest);
    std::wstring error;
    ASSERT_TRUE(corvid::PluginRegistry::Load(dir.file("plugin.xml"), QX_MODULE_PATH, error)) << error.size();

    auto bid = Registry().findWizard(L"qxtest.bid");
    ASSERT_NE(bid, nullptr);
    EXPECT_EQ(bid->getTitle(), L"投标");
    EXPECT_EQ(bid->getSubtitle(), L"投标报价");
    EXPECT_EQ(bid->getCategory(), std::wstring(corvid::DefaultWizardCategory));
    EXPECT_EQ(bid->getExtension(), L"xmd");
    EXPECT_TRUE(bid->hasPages());
    EXPECT_EQ(Registry().findWizard(L"qxtest.elsewhere"), nullptr) << "only corvid.ui.newWizards entries";

    auto wizard = bid->createWizard();
    ASSERT_NE(wizard, nullptr);
    ASSERT_EQ(wizard->getPageCount(), 2) << "pages at any depth, in document order";
    EXPECT_NE(dynamic_cast<CSelectPrjTypePageTB*>(wizard->getPages()[0].get()), nullptr);
    auto settings = wizard->getDialogSettings();
    EXPECT_EQ(settings->get(L"插件名称"), L"变电");
    EXPECT_EQ(settings->get(L"TemplatePath"), L"变电工程\\");
    EXPECT_EQ(settings->get(L"extension"), L"xmd");
    EXPECT_EQ(settings->get(L"工程性质"), L"检修工程");

    EXPECT_EQ(corvid::CreateNewWizard(L"qxtest.broken", error), nullptr);
    EXPECT_NE(error.find(L"qxtest.NoSuchPage"), std::wstring::npos);
    EXPECT_EQ(Registry().findWizard(L"qxtest.broken")->getCategory(), L"qxtest.category");
}

TEST_F(WizardRegistryTest, UserTemplatesComeAndGoWithoutTouchingOtherCategories)
{
    auto standard = std::make_shared<CustomWizardDescriptor>();
    standard->SetProperty(L"wizardid", L"qxtest.standard");
    standard->SetProperty(L"category", L"corvid.category.BillProject");
    Registry().AddWizardDescriptor(standard);
    const std::size_t before = Registry().getWizards().size();

    for (int load = 0; load < 2; ++load) {
        for (const auto& descriptor : Registry().getWizards()) {
            if (descriptor->getCategory() == L"00corvid.category.UserProject") {
                EXPECT_TRUE(Registry().RemoveWizardDescriptor(descriptor));
            }
        }
        Registry().AddWizardDescriptor(UserTemplate(L"\\t\\a.xmd"));
        Registry().AddWizardDescriptor(UserTemplate(L"\\t\\b.xmd"));
        EXPECT_EQ(Registry().getWizards().size(), before + 2) << "one descriptor per template after each load";
    }
    EXPECT_EQ(Registry().findWizard(L"qxtest.standard"), standard);
    EXPECT_FALSE(Registry().RemoveWizardDescriptor(UserTemplate(L"\\t\\a.xmd"))) << "not the registered object";

    Registry().AddWizardDescriptor(UserTemplate(L"\\t\\a.xmd"));
    EXPECT_EQ(Registry().getWizards().size(), before + 2) << "the same id replaces in place";
    Registry().AddWizardDescriptor(nullptr);
    EXPECT_EQ(Registry().getWizards().size(), before + 2);

    for (const auto& descriptor : Registry().getWizards())
        if (descriptor->getCategory() == L"00corvid.category.UserProject" || descriptor == standard)
            Registry().RemoveWizardDescriptor(descriptor);
}

TEST_F(WizardRegistryTest, ACustomDescriptorReadsItsPropertyMap)
{
    CustomWizardDescriptor descriptor;
    EXPECT_EQ(descriptor.getId(), L"");
    EXPECT_EQ(descriptor.createWizard(), nullptr);
    ASSERT_NE(descriptor.GetProperties(), nullptr);
    (*descriptor.GetProperties())[L"icon"] = L"toolicon16\\wizard.png";
    descriptor.SetProperty(L"subtitle", L"说明");
    EXPECT_EQ(descriptor.getIcon(), L"toolicon16\\wizard.png");
    EXPECT_EQ(descriptor.GetImage()->getKey(), L"toolicon16\\wizard.png");
    EXPECT_EQ(descriptor.getSubtitle(), L"说明");
    EXPECT_FALSE(descriptor.GetDefault());
    descriptor.SetDefault(true);
    EXPECT_TRUE(descriptor.GetDefault());
}

TEST_F(WizardRegistryTest, TheHostPutsTheNameAndFolderTheUserGives)
{
    struct Row {
        const wchar_t* folder;
        bool network;
        const wchar_t* expectedFolder;
        const wchar_t* expectedNetwork;
    };
    const Row rows[] = {{L"\\home\\u\\projects", false, L"\\home\\u\\projects\\", L"否"},
                        {L"\\home\\u\\projects\\", true, L"\\home\\u\\projects\\", L"是"}};
    for (const Row& row : rows) {
        rcp::wizard::DialogSettings settings(L"");
        corvid::PutNewProjectValues(settings, {L"变电站", row.folder, row.network});
        EXPECT_EQ(settings.get(L"ProName"), L"变电站");
        EXPECT_EQ(settings.get(L"ProPath"), row.expectedFolder);
        EXPECT_EQ(settings.get(L"RealProPath"), row.expectedFolder);
        EXPECT_EQ(settings.get(L"是否为网络工程"), row.expectedNetwork);
    }
}

// A descriptor that counts how often anyone asks for its id.
class CountingDescriptor : public CustomWizardDescriptor {
public:
    CountingDescriptor(const std::wstring& id, int& asked) : m_asked(asked) { SetProperty(L"wizardid", id); }
    std::wstring getId() const override
    {
        ++m_asked;
        return CustomWizardDescriptor::getId();
    }

private:
    int& m_asked;
};

// A registry that compared every entry's id on each add asked 2,000 entries for their ids
// about two million times: the load of a large template folder grew with its square.
TEST_F(WizardRegistryTest, EachDescriptorIsAskedForItsIdOncePerAddOrRemoveWhateverTheRegistryHolds)
{
    rcp::WizardRegistry registry;
    constexpr int Count = 2000;
    int asked = 0;
    std::vector<std::shared_ptr<CountingDescriptor>> descriptors;
    for (int i = 0; i < Count; ++i) {
        descriptors.push_back(std::make_shared<CountingDescriptor>(L"模板" + std::to_wstring(i), asked));
        registry.AddWizardDescriptor(descriptors.back());
    }
    EXPECT_EQ(asked, Count);
    for (int i = 0; i < Count; i += 97)
        EXPECT_EQ(registry.findWizard(L"模板" + std::to_wstring(i)), descriptors[static_cast<std::size_t>(i)]);
    EXPECT_EQ(registry.findWizard(L"模板"), nullptr);

    // The same id again replaces the entry in its place.
    auto again = std::make_shared<CountingDescriptor>(L"模板5", asked);
    registry.AddWizardDescriptor(again);
    const auto listed = registry.getWizards();
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(Count));
    EXPECT_EQ(listed[5], again);
    EXPECT_EQ(listed[6], descriptors[6]);
    EXPECT_FALSE(registry.RemoveWizardDescriptor(descriptors[5])) << "replaced, so no longer registered";

    asked = 0;
    for (const auto& descriptor : listed)
        EXPECT_TRUE(registry.RemoveWizardDescriptor(descriptor));
    EXPECT_EQ(asked, Count);
    EXPECT_TRUE(registry.getWizards().empty());

    // An id changed after the add still finds the descriptor to remove, and only it.
    registry.AddWizardDescriptor(descriptors[0]);
    registry.AddWizardDescriptor(descriptors[1]);
    descriptors[0]->SetProperty(L"wizardid", L"改名");
    EXPECT_TRUE(registry.RemoveWizardDescriptor(descriptors[0]));
    EXPECT_EQ(registry.findWizard(L"模板0"), nullptr);
    EXPECT_EQ(registry.getWizards(), (std::vector<tessel::share_ptr<IWizardDescriptor>>{descriptors[1]}));
}

} // namespace
