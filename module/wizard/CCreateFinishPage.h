#pragma once

// The last page of the new bill project wizard: a summary of the chosen project
// information, listed by the fields of "新建工程字段配置.xml" marked inFinishPage="true",
// each by the name the key information page gives it ("label", else the key) with its
// unit ("unit"). A priced project on a plateau without an altitude is said to be priced
// at ≤2000m. Leaving it forward remembers the user's choices for the next wizard.

#include "rcp/widgets/Label.h"
#include "rcp/widgets/Text.h"
#include "rcp/wizard/DialogSettings.h"
#include "rcp/wizard/WizardPage.h"

#include <string>

class CCreateFinishPage : public rcp::wizard::WizardPage {
public:
    CCreateFinishPage();
    ~CCreateFinishPage() override;

    void createControl(rcp::widgets::Composite* parent) override;
    rcp::Interface::IWizardPage* getPreviousPage() override;
    void pageChanged(rcp::Interface::IWizardPage* pageLeft, rcp::Interface::IWizardPage* pageShown) override;
    bool pageChanging(rcp::Interface::IWizardPage* targetPage) override;

    // The summary text for the settings, from the field configuration the wizard builds
    // its request from (CNewTBWizard::FieldConfigurationPath); false when it does not load.
    static bool BuildSummary(const rcp::wizard::DialogSettings& settings, std::wstring& summary);
    // The same, with the name the product gives the item division ("项目划分" unless the
    // field configuration labels "工程类别" otherwise), for the page's message.
    static bool BuildSummary(const rcp::wizard::DialogSettings& settings, std::wstring& summary, std::wstring& division);

    std::wstring GetSummary() const { return m_summary ? m_summary->getText() : std::wstring(); }

private:
    tessel::share_ptr<rcp::widgets::Label> m_watermark;
    tessel::share_ptr<rcp::widgets::Label> m_heading;
    tessel::share_ptr<rcp::widgets::Text> m_summary;
};
