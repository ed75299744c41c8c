#include "corvid/ExtensionRegistry.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

struct ManifestCase {
    const char* name;
    const char* text; // nullptr: no file at all
    const wchar_t* errorPart;
};

class ReadPluginManifestRefuses : public testing::TestWithParam<ManifestCase> {};

TEST_P(ReadPluginManifestRefuses, WithAReasonNamingTheFile)
{
    qxtest::TempDir dir;
    const std::string path = dir.file("p/plugin.xml");
    if (GetParam().text)
        qxtest::WriteFile(path, GetParam().text);
    corvid::PluginManifest manifest;
    manifest.id = L"untouched";
    std::wstring error;
    EXPECT_FALSE(corvid::ReadPluginManifest(path, manifest, error));
    EXPECT_NE(error.find(L"plugin.xml"), std::wstring::npos) << "the reason names the file";
    EXPECT_NE(error.find(GetParam().errorPart), std::wstring::npos);
    EXPECT_EQ(manifest.id, L"untouched") << "a refused manifest changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    BadManifests, ReadPluginManifestRefuses,
    testing::Values(ManifestCase{"missing", nullptr, L"无法读取"},
                    ManifestCase{"malformed", "<plugin id='a'><extension point='x'></plugin>", L"无法读取"},
                    ManifestCase{"wrongRoot", "<bundle id='a'/>", L"文档元素不是 <plugin>"},
                    ManifestCase{"noId", "<plugin library='l.so'/>", L"没有插件标识"},
                    ManifestCase{"extensionWithoutPoint", "<plugin id='a'><extension/></plugin>", L"没有 point"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtensionRegistry, KeepsContributionsInLoadOrderAndAnswersNullForUnknownPoints)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("a/plugin.xml"),
                      "<plugin id='a' library='liba.so' activator='k'>"
                      "<extension point='corvid.ui.newWizards'><wizard class='w'><WizardPage class='p' TitleImage='i'/></wizard></extension>"
                      "</plugin>");
    qxtest::WriteFile(dir.file("b/plugin.xml"),
                      "<plugin id='b'><extension point='corvid.ui.newWizards'><wizard class='w2'/></extension></plugin>");
    corvid::ExtensionRegistry registry;
    for (const char* name : {"a/plugin.xml", "b/plugin.xml"}) {
        corvid::PluginManifest manifest;
        std::wstring error;
        ASSERT_TRUE(corvid::ReadPluginManifest(dir.file(name), manifest, error)) << error.size();
        registry.AddManifest(manifest);
    }

    EXPECT_EQ(registry.getExtensionPoint(L"corvid.ui.other"), nullptr);
    auto point = registry.getExtensionPoint(L"corvid.ui.newWizards");
    ASSERT_NE(point, nullptr);
    auto extensions = point->getExtensions();
    ASSERT_EQ(extensions.size(), 2u);
    EXPECT_EQ(extensions[0]->getContributor(), L"a");
    EXPECT_EQ(extensions[1]->getContributor(), L"b");

    auto element = extensions[0]->getConfigurationElement();
    EXPECT_EQ(element->getName(), L"extension");
    auto wizard = element->getChildren().at(0);
    EXPECT_EQ(wizard->getAttribute(L"class"), L"w");
    EXPECT_EQ(wizard->getAttribute(L"absent"), L"");
    auto page = wizard->getChildren().at(0);
    EXPECT_EQ(page->getName(), L"WizardPage");
    EXPECT_EQ(page->getAttribute(L"TitleImage"), L"i");
}

TEST(ReadPluginManifest, ReadsTheModuleManifestOfTheSourceTree)
{
    corvid::PluginManifest manifest;
    std::wstring error;
    ASSERT_TRUE(corvid::ReadPluginManifest(qxtest::SourceDir() + "/module/plugin.xml", manifest, error));
    EXPECT_EQ(manifest.activator, L"rcp::core::plugin::qxbillnewtbproject");
    EXPECT_EQ(manifest.library, L"libqxbillnewtbproject.so");
    ASSERT_FALSE(manifest.extensions.empty());
    EXPECT_EQ(manifest.extensions[0].first, L"corvid.ui.newWizards");
}

} // namespace
