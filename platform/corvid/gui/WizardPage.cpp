#include "rcp/wizard/WizardPage.h"

namespace rcp::wizard {

using rcp::Interface::IWizard;
using rcp::Interface::IWizardContainer;
using rcp::Interface::IWizardPage;

WizardPage::WizardPage(const std::wstring& name, const std::wstring& title,
                       const tessel::share_ptr<ImageDescriptor>& titleImage)
    : m_name(name), m_title(title), m_image(titleImage)
{
}

WizardPage::~WizardPage() = default;

tessel::share_ptr<rcp::widgets::Control> WizardPage::getControl() const
{
    return m_control;
}

void WizardPage::setControl(const tessel::share_ptr<rcp::widgets::Control>& control)
{
    m_control = control;
}

std::wstring WizardPage::getName() const
{
    return m_name;
}

std::wstring WizardPage::getTitle() const
{
    return m_title;
}

void WizardPage::setTitle(const std::wstring& title)
{
    m_title = title;
    if (isCurrentPage())
        getContainer()->updateTitleBar();
}

std::wstring WizardPage::getDescription() const
{
    return m_description;
}

void WizardPage::setDescription(const std::wstring& description)
{
    m_description = description;
    if (isCurrentPage())
        getContainer()->updateMessage();
}

std::wstring WizardPage::getMessage() const
{
    return m_message;
}

int WizardPage::getMessageType() const
{
    return m_messageType;
}

void WizardPage::setMessage(const std::wstring& message, int type)
{
    m_message = message;
    m_messageType = type;
    if (isCurrentPage())
        getContainer()->updateMessage();
}

std::wstring WizardPage::getErrorMessage() const
{
    return m_errorMessage;
}

void WizardPage::setErrorMessage(const std::wstring& message)
{
    m_errorMessage = message;
    if (isCurrentPage())
        getContainer()->updateMessage();
}

tessel::share_ptr<ImageDescriptor> WizardPage::getImageDescriptor() const
{
    return m_image;
}

void WizardPage::setImageDescriptor(const tessel::share_ptr<ImageDescriptor>& image)
{
    m_image = image;
    if (isCurrentPage())
        getContainer()->updateTitleBar();
}

IWizard* WizardPage::getWizard() const
{
    return m_wizard;
}

void WizardPage::setWizard(IWizard* wizard)
{
    m_wizard = wizard;
}

tessel::share_ptr<DialogSettings> WizardPage::getDialogSettings() const
{
    return m_wizard ? m_wizard->getDialogSettings() : nullptr;
}

IWizardContainer* WizardPage::getContainer() const
{
    return m_wizard ? m_wizard->getContainer() : nullptr;
}

bool WizardPage::isPageComplete() const
{
    return m_complete;
}

void WizardPage::setPageComplete(bool complete)
{
    m_complete = complete;
    if (isCurrentPage())
        getContainer()->updateButtons();
}

bool WizardPage::canFlipToNextPage()
{
    return isPageComplete() && getNextPage() != nullptr;
}

IWizardPage* WizardPage::getNextPage()
{
    return m_wizard ? m_wizard->getNextPage(this) : nullptr;
}

IWizardPage* WizardPage::getPreviousPage()
{
    if (m_previousPage)
        return m_previousPage;
    return m_wizard ? m_wizard->getPreviousPage(this) : nullptr;
}

void WizardPage::setPreviousPage(IWizardPage* page)
{
    m_previousPage = page;
}

void WizardPage::pageChanged(IWizardPage*, IWizardPage*) {}

bool WizardPage::pageChanging(IWizardPage*)
{
    return true;
}

bool WizardPage::isCurrentPage() const
{
    IWizardContainer* container = getContainer();
    return container && container->getCurrentPage() == static_cast<const IWizardPage*>(this);
}

} // namespace rcp::wizard
