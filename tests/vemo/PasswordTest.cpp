// Passwords are stored as salted verifiers and checked against them.

#include "VemoTestUtil.h"

#include "vemo/PasswordCost.h"
#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

using namespace VemoProjectLib;

namespace {

class Passwords : public ::testing::Test {
protected:
    void SetUp() override { vemo::SetPasswordCost(vemo::PasswordCost::Minimal); }
    void TearDown() override { vemo::SetPasswordCost(vemo::PasswordCost::Interactive); }
};

TEST_F(Passwords, TheItemsHoldAVerifierThatAcceptsOnlyThePassword)
{
    vemotest::ProjectPtr project = vemotest::NewProject();
    IBillProjectInfo* info = vemotest::Info(project.get());
    const std::wstring& key = ProjectInfoEnumToText(117);
    ASSERT_TRUE(info->SetInfo(key, L"工程口令Ab1", L""));
    const std::wstring verifier = info->GetInfo(key, L"");
    EXPECT_EQ(verifier.rfind(L"$argon2id$", 0), 0u);
    EXPECT_EQ(verifier.find(L"工程口令"), std::wstring::npos);
    EXPECT_TRUE(BILLAPI_VerifyPassword(verifier, L"工程口令Ab1"));
    EXPECT_FALSE(BILLAPI_VerifyPassword(verifier, L"工程口令ab1"));
    EXPECT_FALSE(BILLAPI_VerifyPassword(verifier, L""));
    // A verifier is kept as it is: copying it between projects keeps the password.
    vemotest::ProjectPtr copy = vemotest::NewProject();
    ASSERT_TRUE(vemotest::Info(copy.get())->SetInfo(key, verifier, L""));
    EXPECT_EQ(vemotest::Info(copy.get())->GetInfo(key, L""), verifier);
    // Two verifiers of one password differ (salted).
    EXPECT_NE(BILLAPI_MakePasswordVerifier(L"x"), BILLAPI_MakePasswordVerifier(L"x"));
    EXPECT_EQ(BILLAPI_MakePasswordVerifier(L""), L"");
}

TEST_F(Passwords, ATextThatIsNotAWholeVerifierWithinTheCapsIsHashedLikeAnyPassword)
{
    const std::wstring rows[] = {
        L"$argon2id$v=19$m=65536,t=2,p=1$",                                     // no salt, no hash
        L"$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$",                         // no hash
        L"$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$aGFz aA",                  // not base64
        L"$argon2id$v=19$m=4194304,t=2,p=1$c29tZXNhbHQ$aGFzaGhhc2hoYXNoaGFzaA", // beyond the caps
        L"$argon2i$v=19$m=65536,t=2,p=4$c29tZXNhbHQ$aGFzaGhhc2hoYXNoaGFzaA",    // four lanes
    };
    const std::wstring& key = ProjectInfoEnumToText(117);
    for (const std::wstring& typed : rows) {
        SCOPED_TRACE(testing::PrintToString(typed));
        vemotest::ProjectPtr project = vemotest::NewProject();
        IBillProjectInfo* info = vemotest::Info(project.get());
        ASSERT_TRUE(info->SetInfo(key, typed, L""));
        EXPECT_NE(info->GetInfo(key, L""), typed);
        EXPECT_TRUE(BILLAPI_VerifyPassword(info->GetInfo(key, L""), typed)) << "the typed text opens the file";
    }
    // BILLAPI_MakePasswordVerifier hashes even a whole verifier.
    const std::wstring verifier = BILLAPI_MakePasswordVerifier(L"口令");
    EXPECT_TRUE(BILLAPI_VerifyPassword(BILLAPI_MakePasswordVerifier(verifier), verifier));
}

TEST_F(Passwords, OpeningWithAPasswordChecksIt)
{
    qxtest::TempDir dir;
    vemotest::ProjectPtr project = vemotest::NewProject();
    vemotest::Info(project.get())->SetInfo(ProjectInfoEnumToText(117), L"写", L"");
    vemotest::Info(project.get())->SetInfo(ProjectInfoEnumToText(118), L"读", L"");
    ASSERT_TRUE(project->SaveAs(dir.hostFile("p.xmd")));
    project->Close();
    vemotest::ProjectPtr other = vemotest::NewProject();
    EXPECT_TRUE(other->Open(dir.hostFile("p.xmd"), L"", 1)) << "an empty password leaves the asking to the caller";
    other->Close();
    EXPECT_FALSE(other->Open(dir.hostFile("p.xmd"), L"错", 1));
    EXPECT_NE(other->GetLastError().find(L"密码不正确"), std::wstring::npos);
    EXPECT_FALSE(other->Open(dir.hostFile("p.xmd"), L"读", 1)) << "the read-only password does not open for editing";
    EXPECT_TRUE(other->Open(dir.hostFile("p.xmd"), L"读", 0));
    other->Close();
    EXPECT_TRUE(other->Open(dir.hostFile("p.xmd"), L"写", 1));
}

TEST_F(Passwords, CostlyOrMalformedVerifiersAreRefused)
{
    const std::wstring rows[] = {
        L"$argon2id$v=19$m=4194304,t=2,p=1$c29tZXNhbHQ$aGFzaGhhc2hoYXNoaGFzaA", // 4 GiB
        L"$argon2id$v=19$m=65536,t=1000,p=1$c29tZXNhbHQ$aGFzaGhhc2hoYXNoaGFzaA",
        L"$argon2id$v=19$m=65536,t=2,p=8$c29tZXNhbHQ$aGFzaGhhc2hoYXNoaGFzaA",
        L"$argon2id$v=19$m=,t=2,p=1$c29tZXNhbHQ$aGFzaA",
        L"$2y$10$abcdefghijklmnopqrstuv",
        L"明文密码",
        L"",
    };
    for (const std::wstring& verifier : rows) {
        SCOPED_TRACE(testing::PrintToString(verifier));
        EXPECT_FALSE(BILLAPI_VerifyPassword(verifier, L"明文密码"));
    }
}

TEST(PasswordsAtProductionCost, VerifierAcceptsTheRightPassword)
{
    vemo::SetPasswordCost(vemo::PasswordCost::Interactive);
    const std::wstring verifier = BILLAPI_MakePasswordVerifier(L"正式密码");
    EXPECT_NE(verifier.find(L"m=65536"), std::wstring::npos);
    EXPECT_TRUE(BILLAPI_VerifyPassword(verifier, L"正式密码"));
    EXPECT_FALSE(BILLAPI_VerifyPassword(verifier, L"正式密碼"));
}

} // namespace
