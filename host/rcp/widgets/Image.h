#pragma once

#include "rcp/workbench/ImageDescriptor.h"
#include "sof/framework/IObject.h"
#include "tessel/share_ptr.h"

#include <memory>
#include <string>

namespace rcp::widgets {

struct ImagePeer;

// A picture read from a BMP or PNG file. A missing or unreadable file gives a null
// image (isNull), which shows nothing. Images may be made on any thread; the file is
// read when the picture is first needed.
class CORVID_API Image : public virtual sof::framework::IObject {
public:
    // Reads the file at a host path ('\' separators).
    static tessel::share_ptr<Image> win32_new(const std::wstring& path);
    // The image a descriptor names; a null image for the empty descriptor.
    static tessel::share_ptr<Image> fromDescriptor(const tessel::share_ptr<ImageDescriptor>& descriptor);

    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool isNull() const;
    int getWidth() const;
    int getHeight() const;
    const std::wstring& getPath() const { return m_path; }

    ImagePeer* peer() const { return m_peer.get(); }

private:
    Image(std::wstring path, std::unique_ptr<ImagePeer> peer);
    std::wstring m_path;
    std::unique_ptr<ImagePeer> m_peer;
};

} // namespace rcp::widgets
