#pragma once

#include "rcp/wizard/IWizard.h"
#include "rcp/wizard/IWizardPage.h"

namespace rcp::wizard {

// Base of the module's wizard pages. Setters of the title, texts and completeness
// refresh the container when the page is the one shown.
class CORVID_API WizardPage : public virtual rcp::Interface::IWizardPage {
public:
    WizardPage(const std::wstring& name, const std::wstring& title,
               const tessel::share_ptr<ImageDescriptor>& titleImage);
    ~WizardPage() override;

    tessel::share_ptr<rcp::widgets::Control> getControl() const override;
    void setControl(const tessel::share_ptr<rcp::widgets::Control>& control);

    std::wstring getName() const override;
    std::wstring getTitle() const override;
    void setTitle(const std::wstring& title);
    std::wstring getDescription() const override;
    void setDescription(const std::wstring& description);
    std::wstring getMessage() const override;
    int getMessageType() const override;
    void setMessage(const std::wstring& message, int type = rcp::Interface::IMessageProvider::NONE);
    std::wstring getErrorMessage() const override;
    // The banner shows the error message, else the message, else the description.
    void setErrorMessage(const std::wstring& message);
    tessel::share_ptr<ImageDescriptor> getImageDescriptor() const override;
    void setImageDescriptor(const tessel::share_ptr<ImageDescriptor>& image);

    rcp::Interface::IWizard* getWizard() const override;
    void setWizard(rcp::Interface::IWizard* wizard) override;
    // The wizard's settings; null without a wizard.
    tessel::share_ptr<DialogSettings> getDialogSettings() const;
    rcp::Interface::IWizardContainer* getContainer() const;

    // Default: true until setPageComplete(false).
    bool isPageComplete() const override;
    void setPageComplete(bool complete);
    bool canFlipToNextPage() override;
    // Default: the wizard's page after this one.
    rcp::Interface::IWizardPage* getNextPage() override;
    // Default: the page the container came from, else the wizard's page before this one.
    rcp::Interface::IWizardPage* getPreviousPage() override;
    void setPreviousPage(rcp::Interface::IWizardPage* page) override;

    // Defaults: nothing; true.
    void pageChanged(rcp::Interface::IWizardPage* pageLeft, rcp::Interface::IWizardPage* pageShown) override;
    bool pageChanging(rcp::Interface::IWizardPage* targetPage) override;

protected:
    bool isCurrentPage() const;

private:
    std::wstring m_name;
    std::wstring m_title;
    std::wstring m_description;
    std::wstring m_message;
    int m_messageType = rcp::Interface::IMessageProvider::NONE;
    std::wstring m_errorMessage;
    tessel::share_ptr<ImageDescriptor> m_image;
    tessel::share_ptr<rcp::widgets::Control> m_control;
    rcp::Interface::IWizard* m_wizard = nullptr;
    rcp::Interface::IWizardPage* m_previousPage = nullptr;
    bool m_complete = true;
};

} // namespace rcp::wizard
