#pragma once

#include "rcp/widgets/Image.h"

#include <QImage>

namespace rcp::widgets {

struct ImagePeer {
    QImage image;
};

} // namespace rcp::widgets
