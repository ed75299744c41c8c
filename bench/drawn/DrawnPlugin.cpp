// A Qt generic plug-in for the launch bench: loaded into any Qt program by the
// environment (QT_PLUGIN_PATH naming this build's bench plug-in folder,
// QT_QPA_GENERIC_PLUGINS=qxdrawn), it ends the program the moment its first window has
// been drawn: after the first expose of a visible top-level window has been painted and
// flushed, and the display server has taken the picture (a round trip), the process
// exits with 0 at once. The program measured needs no hook of its own, so the product
// and the bare floor are timed to the same event.

#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

namespace {

class FirstDrawn : public QObject {
public:
    explicit FirstDrawn(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter runs before the window handles its expose (which paints and
        // flushes it): the check comes after, from the event loop.
        if (event->type() == QEvent::Expose && !m_waiting) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isTopLevel() && window->isVisible()) {
                m_waiting = true;
                QTimer::singleShot(0, this, [this, window] {
                    m_waiting = false;
                    if (!window->isExposed())
                        return;
                    QGuiApplication::sync();
                    ::_exit(0);
                });
            }
        }
        return false;
    }

private:
    bool m_waiting = false;
};

} // namespace

class DrawnPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "drawn.json")

public:
    QObject* create(const QString& key, const QString&) override
    {
        if (key.compare(QLatin1String("qxdrawn"), Qt::CaseInsensitive) != 0 || !QCoreApplication::instance())
            return nullptr;
        auto* watcher = new FirstDrawn(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
        return watcher;
    }
};

#include "DrawnPlugin.moc"
