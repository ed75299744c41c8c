#pragma once

#include "rcp/wizard/IWizard.h"

namespace rcp::wizard {

// Base of the module's wizards. Keeps the pages (in adding order; the first is the
// starting page), a dialog settings object shared with the pages (made with an empty
// section name; replaceable, possibly by null), and the container while one shows
// the wizard.
class CORVID_API Wizard : public rcp::Interface::IWizard {
public:
    Wizard();
    ~Wizard() override;

    void addPage(const tessel::share_ptr<rcp::Interface::IWizardPage>& page) override;
    std::vector<tessel::share_ptr<rcp::Interface::IWizardPage>> getPages() const override;
    int getPageCount() const override;
    rcp::Interface::IWizardPage* getStartingPage() const override;
    rcp::Interface::IWizardPage* getNextPage(rcp::Interface::IWizardPage* page) const override;
    rcp::Interface::IWizardPage* getPreviousPage(rcp::Interface::IWizardPage* page) const override;

    rcp::Interface::IWizardContainer* getContainer() const override;
    void setContainer(rcp::Interface::IWizardContainer* container) override;
    tessel::share_ptr<DialogSettings> getDialogSettings() const override;
    void setDialogSettings(const tessel::share_ptr<DialogSettings>& settings);
    // The container's shell; null while no container shows the wizard.
    tessel::share_ptr<rcp::widgets::Shell> getShell() const override;

    std::wstring getWindowTitle() const override;
    void setWindowTitle(const std::wstring& title) override;

    // Default: builds the controls of every page that has none yet.
    void createPageControls(rcp::widgets::Composite* pageContainer) override;
    // Default: every page is complete.
    bool canFinish() override;
    // Default: true.
    bool needsFinishButton() override;
    // Default: true.
    bool setButtonVisiable() override;
    // Default: keeps the size, answers true.
    bool setWizardSize(rcp::widgets::Size& size) override;
    // Default: true.
    bool finishWizard() override;
    // Default: true.
    bool performCancel() override;

private:
    std::vector<tessel::share_ptr<rcp::Interface::IWizardPage>> m_pages;
    tessel::share_ptr<DialogSettings> m_settings;
    rcp::Interface::IWizardContainer* m_container = nullptr;
    std::wstring m_windowTitle;
};

} // namespace rcp::wizard
