// What the fuzz tree's part of the module finds in place of its activator and of the
// GUI's images: the targets run the module's readers and its import conversion on their
// own, so there is no started plug-in and the creation steps run without the host's
// services (no locator), and no image is ever drawn.

#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"
#include "rcp/widgets/Image.h"

CQxBillNewZBTBProjectRCPPlugin* getDefaultPlugin()
{
    return nullptr;
}

CServiceLocator* CQxBillNewZBTBProjectRCPPlugin::getServiceLocator() const
{
    return nullptr;
}

// Named by the module's support next to the locator; no page is built here.
tessel::share_ptr<rcp::ImageDescriptor> CQxBillNewZBTBProjectRCPPlugin::GetPageImageDescriptor(const std::wstring&)
{
    return nullptr;
}

tessel::share_ptr<rcp::widgets::Image> rcp::widgets::Image::win32_new(const std::wstring&)
{
    return nullptr;
}
