#include "rcp/workbench/ImageDescriptor.h"
#include "rcp/workbench/WorkbenchPlugin.h"

#include "corvid/HostPaths.h"
#include "tessel/HostPath.h"

namespace rcp {

ImageDescriptor::ImageDescriptor(std::wstring key, std::wstring path) : m_key(std::move(key)), m_path(std::move(path)) {}
ImageDescriptor::~ImageDescriptor() = default;

const std::wstring& ImageDescriptor::getKey() const
{
    return m_key;
}

const std::wstring& ImageDescriptor::getPath() const
{
    return m_path;
}

bool ImageDescriptor::isEmpty() const
{
    return m_key.empty();
}

tessel::share_ptr<ImageDescriptor> WorkbenchPlugin::getImageDescriptor(const std::wstring& key)
{
    if (key.empty())
        return std::make_shared<ImageDescriptor>(std::wstring(), std::wstring());
    std::wstring path = tessel::path::FromPosix(corvid::HostPaths::Home()) + L"\\resource\\" + key;
    return std::make_shared<ImageDescriptor>(key, path);
}

} // namespace rcp
