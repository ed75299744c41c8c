#pragma once

// Builds the controls of a dialog template as Qt widgets with their handles.

#include "ResourceScript.h"
#include "rcp/widgets/Control.h"

#include <QSize>

#include <vector>

class QWidget;

namespace corvid::gui {

// Children of parent, in template order, placed in pixels from the template's dialog
// units. Each widget carries "qx.id", "qx.class" and "qx.style". Radio buttons are
// grouped by WS_GROUP runs, as the Windows dialog manager groups them.
std::vector<tessel::share_ptr<rcp::widgets::Control>> BuildTemplateControls(QWidget* parent,
                                                                            const DialogTemplate& dialog);

// The template's client size in pixels.
QSize TemplatePixelSize(const DialogTemplate& dialog);

} // namespace corvid::gui
