// What the fuzz tree's part of the module finds in place of the GUI's images: the
// targets run the module's readers and its import conversion on their own, without the
// activator (so there is no default plug-in and no locator, and the creation steps run
// without the host's services), and no image is ever drawn.

#include "rcp/widgets/Image.h"

tessel::share_ptr<rcp::widgets::Image> rcp::widgets::Image::win32_new(const std::wstring&)
{
    return nullptr;
}
