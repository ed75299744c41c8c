#include "rcp/widgets/Image.h"

#include "ImagePeer.h"
#include "tessel/HostPath.h"

namespace rcp::widgets {

Image::Image(std::wstring path, std::unique_ptr<ImagePeer> peer) : m_path(std::move(path)), m_peer(std::move(peer)) {}
Image::~Image() = default;

tessel::share_ptr<Image> Image::win32_new(const std::wstring& path)
{
    auto peer = std::make_unique<ImagePeer>();
    if (!path.empty())
        peer->posixPath = QString::fromStdString(tessel::path::ToPosix(path));
    return tessel::share_ptr<Image>(new Image(path, std::move(peer)));
}

tessel::share_ptr<Image> Image::fromDescriptor(const tessel::share_ptr<ImageDescriptor>& descriptor)
{
    return win32_new(descriptor && !descriptor->isEmpty() ? descriptor->getPath() : std::wstring());
}

bool Image::isNull() const
{
    return m_peer->picture().isNull();
}

int Image::getWidth() const
{
    return m_peer->picture().width();
}

int Image::getHeight() const
{
    return m_peer->picture().height();
}

} // namespace rcp::widgets
