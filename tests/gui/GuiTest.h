#pragma once

// Shared by the GUI tests: a fixture that fails when a test leaves a top-level window
// behind, and small helpers.

#include "ControlPeer.h"
#include "common/DllModule.h"
#include "rcp/widgets/Composite.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace qxtest {

class GuiTest : public testing::Test {
protected:
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList leaked;
        for (QWidget* w : QApplication::topLevelWidgets())
            leaked << (w->metaObject()->className() + QStringLiteral(" ") + w->objectName());
        EXPECT_TRUE(leaked.isEmpty()) << "top-level windows left behind: " << leaked.join(", ").toStdString();
    }

    static rcp::HINSTANCE Module() { return CDllModule::Get().GetModuleInstance(); }
};

// A top-level window holding a composite, as a page area would; deleted with the holder.
struct CompositeHost {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    tessel::share_ptr<rcp::widgets::Composite> composite;
    explicit CompositeHost(int width = 600, int height = 400)
    {
        window->resize(width, height);
        auto* area = new QWidget(window.get());
        area->setGeometry(0, 0, width, height);
        composite = std::make_shared<rcp::widgets::Composite>(rcp::widgets::MakePeer(area));
    }
};

inline QWidget* WidgetOf(const tessel::share_ptr<rcp::widgets::Control>& control)
{
    return control && control->peer() ? control->peer()->widget.data() : nullptr;
}

} // namespace qxtest
