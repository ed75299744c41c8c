#pragma once

#include "rcp/widgets/Image.h"

#include <QImage>
#include <QString>

#include <mutex>

namespace rcp::widgets {

// The file is read when its pixels or its size are first asked for, once, from any
// thread: a page that is never drawn reads no picture.
struct ImagePeer {
    QString posixPath;

    const QImage& picture() const
    {
        std::call_once(m_read, [this] {
            if (!posixPath.isEmpty())
                m_picture.load(posixPath);
        });
        return m_picture;
    }

private:
    mutable std::once_flag m_read;
    mutable QImage m_picture;
};

} // namespace rcp::widgets
