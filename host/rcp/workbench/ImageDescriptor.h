#pragma once

#include "sof/framework/IObject.h"

#include <string>

namespace rcp {

// Names an image of the host's image registry. The empty key names no image.
class CORVID_API ImageDescriptor : public virtual sof::framework::IObject {
public:
    explicit ImageDescriptor(std::wstring key, std::wstring path);
    ~ImageDescriptor() override;

    const std::wstring& getKey() const;
    // Host path of the image file, "" for the empty key.
    const std::wstring& getPath() const;
    bool isEmpty() const;

private:
    std::wstring m_key;
    std::wstring m_path;
};

} // namespace rcp
