#include "corvid/WizardDialog.h"

#include "ControlPeer.h"
#include "GuiSupport.h"
#include "ImagePeer.h"
#include "corvid/GuiEnvironment.h"
#include "rcp/widgets/Image.h"
#include "tessel/HostPath.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QVBoxLayout>

namespace corvid {

using gui::Q;
using gui::W;
using rcp::Interface::IWizard;
using rcp::Interface::IWizardPage;

namespace {

QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setMinimumWidth(gui::DluToPixelsX(50));
    return button;
}

} // namespace

// The dialog itself; it is the wizard's container while it exists.
class WizardWindow : public QDialog, public rcp::Interface::IWizardContainer {
public:
    explicit WizardWindow(tessel::share_ptr<IWizard> wizard, QWidget* parent)
        : QDialog(parent), m_wizard(std::move(wizard))
    {
        setObjectName(QStringLiteral("wizard.dialog"));
        setFont(gui::DialogFont());
        setSizeGripEnabled(false);
        setProperty("qx.windowStyle", static_cast<uint>(rcp::widgets::WS_POPUP | rcp::widgets::WS_CAPTION |
                                                        rcp::widgets::WS_SYSMENU | rcp::widgets::WS_THICKFRAME));

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        m_banner = new QWidget(this);
        m_banner->setObjectName(QStringLiteral("wizard.banner"));
        m_banner->setAutoFillBackground(true);
        QPalette white = m_banner->palette();
        white.setColor(QPalette::Window, Qt::white);
        m_banner->setPalette(white);
        m_banner->setMinimumHeight(58);
        auto* bannerLayout = new QHBoxLayout(m_banner);
        bannerLayout->setContentsMargins(12, 6, 8, 6);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(4);
        m_title = new QLabel(m_banner);
        m_title->setObjectName(QStringLiteral("wizard.title"));
        QFont bold = font();
        bold.setBold(true);
        m_title->setFont(bold);
        m_title->setTextFormat(Qt::PlainText);
        m_message = new QLabel(m_banner);
        m_message->setObjectName(QStringLiteral("wizard.message"));
        m_message->setWordWrap(true);
        m_message->setTextFormat(Qt::PlainText);
        m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Long texts wrap or are cut; they never widen the window.
        m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(m_title);
        texts->addWidget(m_message, 1);
        bannerLayout->addLayout(texts, 1);
        m_image = new QLabel(m_banner);
        m_image->setObjectName(QStringLiteral("wizard.image"));
        m_image->setAlignment(Qt::AlignCenter);
        bannerLayout->addWidget(m_image);
        layout->addWidget(m_banner);
        layout->addWidget(Line());

        m_pageArea = new QWidget(this);
        m_pageArea->setObjectName(QStringLiteral("wizard.pages"));
        m_pageArea->installEventFilter(this);
        layout->addWidget(m_pageArea, 1);
        layout->addWidget(Line());

        auto* buttons = new QHBoxLayout();
        buttons->setContentsMargins(10, 8, 10, 8);
        buttons->addStretch(1);
        m_back = MakeButton(QStringLiteral("< 上一步(&B)"), "wizard.back", this);
        m_next = MakeButton(QStringLiteral("下一步(&N) >"), "wizard.next", this);
        m_finish = MakeButton(QStringLiteral("完成(&F)"), "wizard.finish", this);
        m_cancel = MakeButton(QStringLiteral("取消"), "wizard.cancel", this);
        // As in a Windows wizard: Back and Next side by side, then Finish and Cancel
        // each apart.
        buttons->setSpacing(0);
        buttons->addWidget(m_back);
        buttons->addWidget(m_next);
        buttons->addSpacing(gui::DluToPixelsX(7));
        buttons->addWidget(m_finish);
        buttons->addSpacing(gui::DluToPixelsX(4));
        buttons->addWidget(m_cancel);
        layout->addLayout(buttons);
        connect(m_back, &QPushButton::clicked, this, [this] { Back(); });
        connect(m_next, &QPushButton::clicked, this, [this] { Next(); });
        connect(m_finish, &QPushButton::clicked, this, [this] { Finish(); });
        connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });

        m_pageComposite = std::make_shared<rcp::widgets::Composite>(rcp::widgets::MakePeer(m_pageArea));
        m_shell = std::make_shared<rcp::widgets::Shell>(rcp::widgets::MakePeer(this));
    }

    ~WizardWindow() override
    {
        if (m_wizard && m_wizard->getContainer() == this)
            m_wizard->setContainer(nullptr);
    }

    bool Create()
    {
        if (m_created || !m_wizard)
            return false;
        m_created = true;
        m_wizard->setContainer(this);
        m_wizard->createPageControls(m_pageComposite.get());
        rcp::widgets::Size size{500, 300};
        bool grow = m_wizard->setWizardSize(size);
        QSize area(std::max(1, size.width), std::max(1, size.height));
        for (const auto& page : m_wizard->getPages()) {
            if (QWidget* w = PageWidget(page.get())) {
                w->hide();
                if (grow)
                    area = area.expandedTo(w->childrenRect().united(QRect(0, 0, 1, 1)).size() +
                                           QSize(w->childrenRect().x(), w->childrenRect().y()));
            }
        }
        // Exactly the wizard's size, or at least it when the wizard lets the pages grow it.
        if (grow)
            m_pageArea->setMinimumSize(area);
        else
            m_pageArea->setFixedSize(area);
        // The wizard may have made the window fixed-size before it had its size.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        adjustSize();
        gui::ApplyFrameStyle(this);

        if (IWizardPage* start = m_wizard->getStartingPage()) {
            Switch(start);
            start->pageChanged(nullptr, start);
        } else {
            ShowWhatFinishMakes();
        }
        Refresh();
        return true;
    }

    // A wizard without pages (a user template's) has nothing to ask: the banner and a
    // white page say what Finish makes, from the values the host gave it.
    void ShowWhatFinishMakes()
    {
        m_title->setText(QStringLiteral("新建工程"));
        m_message->setText(QStringLiteral("点击“完成”新建以下工程。"));
        auto* page = new QLabel(m_pageArea);
        page->setObjectName(QStringLiteral("wizard.summary"));
        page->setAutoFillBackground(true);
        QPalette white = page->palette();
        white.setColor(QPalette::Window, Qt::white);
        page->setPalette(white);
        page->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        page->setMargin(gui::DluToPixelsX(12));
        page->setTextFormat(Qt::PlainText);
        page->setWordWrap(true);
        QString text;
        if (auto settings = m_wizard->getDialogSettings()) {
            text = QStringLiteral("工程名称：") + Q(settings->get(L"ProName"));
            const std::string folder = tessel::path::ToPosix(settings->get(L"RealProPath"));
            if (!folder.empty())
                text += QStringLiteral("\n保存位置：") + QString::fromStdString(folder);
        }
        page->setText(text);
        page->setGeometry(m_pageArea->rect());
        m_summary = page;
    }

    // IWizardContainer
    IWizardPage* getCurrentPage() const override { return m_current; }
    void showPage(IWizardPage* page) override
    {
        if (page) {
            Switch(page);
            Refresh();
        }
    }
    void updateButtons() override
    {
        if (!m_current && m_wizard->getPageCount() > 0)
            return;
        bool backVisible = m_wizard->setButtonVisiable();
        bool backEnabled = m_current && m_current->getPreviousPage() != nullptr;
        bool nextEnabled = m_current && m_current->canFlipToNextPage();
        bool finishVisible = m_wizard->needsFinishButton();
        bool finishEnabled = m_wizard->canFinish();
        m_back->setVisible(backVisible);
        m_back->setEnabled(backEnabled);
        m_next->setVisible(m_wizard->getPageCount() > 1);
        m_next->setEnabled(nextEnabled);
        m_finish->setVisible(finishVisible);
        m_finish->setEnabled(finishEnabled);
        m_next->setDefault(nextEnabled);
        m_finish->setDefault(!nextEnabled && finishEnabled);
    }
    void updateTitleBar() override
    {
        if (!m_current)
            return;
        m_title->setText(Q(m_current->getTitle()));
        // The page's picture only where someone can see it (nothing reads it otherwise).
        if (!corvid::WindowsUnseen()) {
            auto image = rcp::widgets::Image::fromDescriptor(m_current->getImageDescriptor());
            m_image->setPixmap(image->isNull() ? QPixmap() : QPixmap::fromImage(image->peer()->picture()));
            m_image->setVisible(!image->isNull());
        }
        updateMessage();
    }
    void updateMessage() override
    {
        if (!m_current)
            return;
        std::wstring text = m_current->getErrorMessage();
        if (text.empty())
            text = m_current->getMessage();
        if (text.empty())
            text = m_current->getDescription();
        m_message->setText(Q(text));
    }
    void updateWindowTitle() override
    {
        const std::wstring title = m_wizard->getWindowTitle();
        setWindowTitle(title.empty() && !m_current ? QStringLiteral("新建工程") : Q(title));
    }
    tessel::share_ptr<rcp::widgets::Shell> getShell() const override { return m_shell; }

    // Buttons.
    bool Back()
    {
        if (!m_current || !Usable(m_back))
            return false;
        IWizardPage* left = m_current;
        IWizardPage* shown = left->getPreviousPage();
        if (!shown || !left->pageChanging(shown))
            return true;
        Switch(shown);
        left->pageChanged(left, shown);
        shown->pageChanged(left, shown);
        Refresh();
        return true;
    }
    bool Next()
    {
        if (!m_current || !Usable(m_next))
            return false;
        IWizardPage* left = m_current;
        IWizardPage* shown = left->getNextPage();
        if (!shown || !left->pageChanging(shown))
            return true;
        shown->setPreviousPage(left);
        Switch(shown);
        left->pageChanged(left, shown);
        shown->pageChanged(left, shown);
        Refresh();
        return true;
    }
    bool Finish()
    {
        if (!Usable(m_finish))
            return false;
        IWizardPage* left = m_current;
        if (left && !left->pageChanging(nullptr))
            return true;
        if (left)
            left->pageChanged(left, nullptr);
        if (m_wizard->finishWizard()) {
            m_finished = true;
            done(QDialog::Accepted);
        } else {
            // A failed creation (finishWizard hides the window first) shows the wizard
            // again on the page the user left, with everything entered still there.
            if (isHidden() && m_shown)
                show();
            Refresh();
        }
        return true;
    }
    bool Cancel()
    {
        if (!Usable(m_cancel))
            return false;
        if (m_wizard->performCancel()) {
            m_cancelled = true;
            done(QDialog::Rejected);
        }
        return true;
    }

    void reject() override { Cancel(); }
    void done(int result) override
    {
        m_ended = true;
        QDialog::done(result);
    }

    bool IsCreated() const { return m_created; }

    // The control of a page (null without one).
    static QWidget* PageWidget(IWizardPage* page)
    {
        if (!page)
            return nullptr;
        auto control = page->getControl();
        return control && control->peer() ? control->peer()->widget.data() : nullptr;
    }

    bool m_finished = false;
    bool m_cancelled = false;
    bool m_shown = false;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_pageArea = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_pageArea && event->type() == QEvent::Resize) {
            if (QWidget* w = PageWidget(m_current))
                w->setGeometry(m_pageArea->rect());
            if (m_summary)
                m_summary->setGeometry(m_pageArea->rect());
        }
        return QDialog::eventFilter(watched, event);
    }
    void showEvent(QShowEvent* event) override
    {
        m_shown = true;
        QDialog::showEvent(event);
    }

private:
    static QFrame* Line()
    {
        auto* line = new QFrame();
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    }

    bool Usable(QPushButton* button) const
    {
        return m_created && (m_current || m_wizard->getPageCount() == 0) && !button->isHidden() &&
               button->isEnabled() && !m_ended;
    }


    void Switch(IWizardPage* page)
    {
        if (QWidget* old = PageWidget(m_current); old && m_current != page)
            old->hide();
        m_current = page;
        if (QWidget* w = PageWidget(page)) {
            w->setGeometry(m_pageArea->rect());
            w->show();
            w->raise();
            m_focusPending = true;
        }
    }

    // The first control of the page that Tab reaches; for a radio button the chosen one
    // of its group, as arrow keys move within a group.
    static QWidget* FirstControl(QWidget* page)
    {
        if (!page)
            return nullptr;
        for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
            if (!page->isAncestorOf(w) || !w->isVisibleTo(page) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            if (auto* radio = qobject_cast<QRadioButton*>(w)) {
                if (QButtonGroup* group = radio->group(); group && group->checkedButton())
                    return group->checkedButton();
            }
            return w;
        }
        return nullptr;
    }

    void Refresh()
    {
        updateTitleBar();
        updateButtons();
        updateWindowTitle();
        // As a Windows dialog does: the keyboard starts at the first control of a page
        // just shown, once the page has chosen its values (a restored radio button).
        if (m_focusPending) {
            m_focusPending = false;
            if (QWidget* first = FirstControl(PageWidget(m_current)))
                first->setFocus(Qt::TabFocusReason);
        }
    }

    tessel::share_ptr<IWizard> m_wizard;
    tessel::share_ptr<rcp::widgets::Composite> m_pageComposite;
    tessel::share_ptr<rcp::widgets::Shell> m_shell;
    QWidget* m_banner = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_summary = nullptr;
    IWizardPage* m_current = nullptr;
    bool m_created = false;
    bool m_ended = false;
    bool m_focusPending = false;
};

struct WizardDialog::Impl {
    tessel::share_ptr<IWizard> wizard;
    QPointer<WizardWindow> window;
    WizardWindow* Window()
    {
        if (!window && gui::IsGuiThread())
            window = new WizardWindow(wizard, gui::ActiveWindow());
        return window;
    }
};

WizardDialog::WizardDialog(tessel::share_ptr<IWizard> wizard) : m_impl(std::make_unique<Impl>())
{
    m_impl->wizard = std::move(wizard);
}

WizardDialog::~WizardDialog()
{
    delete m_impl->window.data();
}

bool WizardDialog::create()
{
    if (!gui::IsGuiThread() || !m_impl->wizard)
        return false;
    WizardWindow* window = m_impl->Window();
    return window && window->Create();
}

bool WizardDialog::exec()
{
    WizardWindow* window = m_impl->Window();
    if (!window)
        return false;
    if (!window->IsCreated() && !window->Create())
        return false;
    window->setWindowModality(Qt::ApplicationModal);
    gui::PrepareToShow(*window);
    // Hiding a dialog ends its modal loop; a wizard shown again after a failed finish
    // goes on in a new one.
    do
        window->exec();
    while (!window->m_finished && !window->m_cancelled && window->isVisible());
    return window->m_finished;
}

void WizardDialog::show()
{
    if (WizardWindow* window = m_impl->Window()) {
        if (!window->IsCreated())
            window->Create();
        gui::PrepareToShow(*window);
        window->show();
    }
}

bool WizardDialog::pressBack()
{
    return m_impl->window && m_impl->window->Back();
}

bool WizardDialog::pressNext()
{
    return m_impl->window && m_impl->window->Next();
}

bool WizardDialog::pressFinish()
{
    return m_impl->window && m_impl->window->Finish();
}

bool WizardDialog::pressCancel()
{
    return m_impl->window && m_impl->window->Cancel();
}

WizardDialog::ButtonState WizardDialog::buttonState(WizardButton button) const
{
    WizardWindow* w = m_impl->window;
    if (!w)
        return {};
    QPushButton* b = nullptr;
    switch (button) {
    case WizardButton::Back: b = w->m_back; break;
    case WizardButton::Next: b = w->m_next; break;
    case WizardButton::Finish: b = w->m_finish; break;
    case WizardButton::Cancel: b = w->m_cancel; break;
    }
    if (!b)
        return {};
    return ButtonState{!b->isHidden(), b->isEnabled()};
}

IWizardPage* WizardDialog::currentPage() const
{
    return m_impl->window ? m_impl->window->getCurrentPage() : nullptr;
}

QWidget* WizardDialog::currentPageWidget() const
{
    return m_impl->window ? WizardWindow::PageWidget(m_impl->window->getCurrentPage()) : nullptr;
}

bool WizardDialog::isFinished() const
{
    return m_impl->window && m_impl->window->m_finished;
}

bool WizardDialog::isCancelled() const
{
    return m_impl->window && m_impl->window->m_cancelled;
}

bool WizardDialog::isOpen() const
{
    return m_impl->window && m_impl->window->isVisible();
}

std::wstring WizardDialog::windowTitle() const
{
    return m_impl->window ? W(m_impl->window->windowTitle()) : std::wstring();
}

std::wstring WizardDialog::bannerTitle() const
{
    return m_impl->window ? W(m_impl->window->m_title->text()) : std::wstring();
}

std::wstring WizardDialog::bannerMessage() const
{
    return m_impl->window ? W(m_impl->window->m_message->text()) : std::wstring();
}

rcp::widgets::Size WizardDialog::pageAreaSize() const
{
    if (!m_impl->window)
        return {};
    QSize s = m_impl->window->m_pageArea->size();
    return {s.width(), s.height()};
}

bool WizardDialog::isResizable() const
{
    WizardWindow* w = m_impl->window;
    return w && w->minimumSize() != w->maximumSize();
}

bool WizardDialog::saveScreenshot(const std::string& posixPngPath, std::wstring& error) const
{
    if (!m_impl->window) {
        error = L"向导窗口没有打开";
        return false;
    }
    return gui::SaveWidgetPicture(*m_impl->window, posixPngPath, error);
}

} // namespace corvid
