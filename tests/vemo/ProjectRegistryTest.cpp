#include "vemo/ProjectRegistry.h"

#include "VemoTestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(ProjectRegistry, FindsAProjectOnlyWhileItIsOpen)
{
    qxtest::TempDir dir;
    vemotest::ProjectPtr project = vemotest::NewProject();
    const std::wstring key = project->GetProjectKey();
    EXPECT_EQ(vemo::FindOpenProject(key).project, nullptr); // new, never opened

    ASSERT_TRUE(project->SaveAs(dir.hostFile("a.xmd")));
    const vemo::OpenProject saved = vemo::FindOpenProject(key);
    EXPECT_EQ(saved.project, project.get());
    ASSERT_TRUE(project->Save());
    EXPECT_EQ(vemo::FindOpenProject(key).opening, saved.opening); // still the same opening

    project->Close();
    EXPECT_EQ(vemo::FindOpenProject(key).project, nullptr);

    ASSERT_TRUE(project->LoadProject(dir.hostFile("a.xmd"), L"", 1));
    const vemo::OpenProject reopened = vemo::FindOpenProject(key);
    EXPECT_EQ(reopened.project, project.get());
    EXPECT_NE(reopened.opening, saved.opening);

    // A failed opening leaves the project closed.
    EXPECT_FALSE(project->LoadProject(dir.hostFile("missing.xmd"), L"", 1));
    EXPECT_EQ(vemo::FindOpenProject(key).project, nullptr);

    ASSERT_TRUE(project->LoadProject(dir.hostFile("a.xmd"), L"", 1));
    project.reset(); // released while open
    EXPECT_EQ(vemo::FindOpenProject(key).project, nullptr);
    EXPECT_EQ(vemo::FindOpenProject(L"").project, nullptr);
}

} // namespace
