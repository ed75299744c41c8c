#include "corvid/WizardDriver.h"

#include "GuiSupport.h"
#include "rcp/wizard/IWizardPage.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace corvid {

using gui::Q;
using gui::W;

namespace {

// A label's text as a key: without the mnemonic and the colon.
std::wstring LabelKey(const QString& text)
{
    QString key = text;
    key.remove(QLatin1Char('&'));
    key = key.trimmed();
    while (key.endsWith(QChar(0xFF1A)) || key.endsWith(QLatin1Char(':')))
        key.chop(1);
    return W(key.trimmed());
}

std::wstring RadioText(const QAbstractButton* radio)
{
    QString text = radio->text();
    text.remove(QLatin1Char('&'));
    return W(text);
}

} // namespace

const std::vector<StageRadio>& StageRadios()
{
    static const std::vector<StageRadio> radios = {
        {L"工程量清单", L"新建工程量清单"},
        {L"招标控制价", L"新建招标控制价"},
        {L"工程量清单导招标", L"导入工程量清单新建招标控制价"},
        {L"投标报价", L"新建投标报价"},
        {L"工程量清单导投标", L"导入工程量清单新建投标报价"},
    };
    return radios;
}

bool IsImportStage(const std::wstring& stage)
{
    return stage == L"工程量清单导招标" || stage == L"工程量清单导投标";
}

std::wstring FoldedForMatching(const std::wstring& text)
{
    std::wstring folded = text;
    for (wchar_t& c : folded) {
        if ((c >= L'\u2010' && c <= L'\u2015') || c == L'\u2212' || c == L'\uFE58' || c == L'\uFE63')
            c = L'-';
        else if (c >= L'\uFF01' && c <= L'\uFF5E')
            c = static_cast<wchar_t>(c - 0xFEE0);
        else if (c == L'\u3000')
            c = L' ';
    }
    return folded;
}

WizardDriver::WizardDriver(WizardDialog& dialog, rcp::wizard::DialogSettings& settings)
    : m_dialog(dialog), m_settings(settings)
{
    gui::AssertGuiThread("WizardDriver");
}

std::vector<LabelledList> WizardDriver::lists() const
{
    std::vector<LabelledList> lists;
    QWidget* page = m_dialog.currentPageWidget();
    if (!page)
        return lists;
    const auto labels = page->findChildren<QLabel*>();
    for (QComboBox* combo : page->findChildren<QComboBox*>()) {
        if (!combo->isVisibleTo(page))
            continue;
        const QRect box(combo->mapTo(page, QPoint(0, 0)), combo->size());
        QLabel* best = nullptr;
        int bestLeft = -1;
        for (QLabel* label : labels) {
            if (!label->isVisibleTo(page) || LabelKey(label->text()).empty())
                continue;
            const QRect at(label->mapTo(page, QPoint(0, 0)), label->size());
            const int middle = at.center().y();
            if (at.left() < box.left() && middle >= box.top() - 4 && middle <= box.bottom() + 4 && at.left() > bestLeft) {
                best = label;
                bestLeft = at.left();
            }
        }
        lists.push_back({best ? LabelKey(best->text()) : std::wstring(), combo});
    }
    return lists;
}

std::vector<std::wstring> WizardDriver::items(QComboBox* list)
{
    std::vector<std::wstring> texts;
    for (int i = 0; list && i < list->count(); ++i)
        texts.push_back(W(list->itemText(i)));
    return texts;
}

int WizardDriver::findItem(QComboBox* list, const std::wstring& value)
{
    if (!list)
        return -1;
    if (const int exact = list->findText(Q(value), Qt::MatchExactly); exact >= 0)
        return exact;
    int found = -1;
    for (int i = 0; i < list->count(); ++i)
        if (FoldedForMatching(W(list->itemText(i))) == FoldedForMatching(value)) {
            if (found >= 0)
                return -1;
            found = i;
        }
    return found;
}

void WizardDriver::pick(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

bool WizardDriver::type(QComboBox* list, const std::wstring& text)
{
    if (!list || !list->isEditable() || !list->lineEdit())
        return false;
    list->lineEdit()->setText(Q(text));
    emit list->lineEdit()->textEdited(Q(text));
    return true;
}

bool WizardDriver::isExplicitChoice(QComboBox* list)
{
    return list && list->property(gui::kExplicitChoiceProperty).toBool();
}

void WizardDriver::chooseFirstWhereEmpty()
{
    for (int guard = 0; guard < 64; ++guard) {
        QComboBox* empty = nullptr;
        for (const LabelledList& entry : lists()) {
            QComboBox* list = entry.list;
            const bool unchosen = list->isEditable() ? list->currentText().isEmpty() : list->currentIndex() < 0;
            if (!empty && list->isEnabled() && list->count() > 0 && unchosen && !isExplicitChoice(list))
                empty = list;
        }
        if (!empty)
            return;
        pick(empty, 0);
    }
}

QComboBox* WizardDriver::listWritingKey(const std::wstring& key, const std::vector<LabelledList>& lists)
{
    rcp::Interface::IWizardPage* page = m_dialog.currentPage();
    rcp::Interface::IWizardPage* previous = page ? page->getPreviousPage() : nullptr;
    if (!previous)
        return nullptr;
    const auto write = [&] { page->pageChanged(page, previous); };
    QComboBox* found = nullptr;
    for (const LabelledList& entry : lists) {
        QComboBox* combo = entry.list;
        if (combo->count() < 1)
            continue;
        const int original = combo->currentIndex();
        write();
        const std::wstring before = m_settings.get(key);
        for (int trial = 0; trial < combo->count() && !found; ++trial) {
            if (W(combo->itemText(trial)) == before)
                continue;
            combo->setCurrentIndex(trial);
            write();
            if (m_settings.get(key) == W(combo->itemText(trial)))
                found = combo;
            break;
        }
        combo->setCurrentIndex(original);
        if (found)
            break;
    }
    write();
    return found;
}

std::vector<std::wstring> WizardDriver::offeredStages() const
{
    std::vector<std::wstring> offered;
    QWidget* page = m_dialog.currentPageWidget();
    if (!page)
        return offered;
    for (QRadioButton* radio : page->findChildren<QRadioButton*>()) {
        if (!radio->isVisibleTo(page))
            continue;
        for (const StageRadio& row : StageRadios())
            if (RadioText(radio) == row.radio)
                offered.push_back(row.stage);
    }
    return offered;
}

bool WizardDriver::chooseStage(const std::wstring& stage)
{
    QWidget* page = m_dialog.currentPageWidget();
    if (!page)
        return false;
    std::wstring text;
    for (const StageRadio& row : StageRadios())
        if (stage == row.stage)
            text = row.radio;
    if (text.empty())
        return false;
    for (QRadioButton* radio : page->findChildren<QRadioButton*>())
        if (radio->isVisibleTo(page) && RadioText(radio) == text) {
            radio->click();
            return true;
        }
    return false;
}

namespace {

QPushButton* BrowseButton(QWidget* page)
{
    for (QPushButton* button : page ? page->findChildren<QPushButton*>() : QList<QPushButton*>())
        if (button->isVisibleTo(page) && button->isEnabled() && button->text().startsWith(QStringLiteral("浏览")))
            return button;
    return nullptr;
}

} // namespace

bool WizardDriver::canBrowse() const
{
    return BrowseButton(m_dialog.currentPageWidget()) != nullptr;
}

bool WizardDriver::pressBrowse()
{
    QPushButton* button = BrowseButton(m_dialog.currentPageWidget());
    if (!button)
        return false;
    button->click();
    return true;
}

struct ModalAnswerer::State {
    Options options;
    QTimer timer;
    QPointer<QWidget> window;
    QElapsedTimer since;
    bool typed = false;
    Problem problem = Problem::None;

    // A modal window that only shows progress: no field to type in, no enabled push
    // button (the creation's progress dialog).
    static bool OnlyShowsProgress(QWidget* window)
    {
        if (!window->findChildren<QLineEdit*>().isEmpty())
            return false;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->isVisible() && button->isEnabled())
                return false;
        return true;
    }

    static void Close(QWidget* window)
    {
        QPointer<QWidget> target(window);
        QTimer::singleShot(0, window, [target] {
            if (target)
                target->close();
        });
    }

    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (modal != window) {
            window = modal;
            since.start();
            typed = false;
        }
        QLineEdit* field = nullptr;
        for (QLineEdit* edit : modal->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->echoMode() != QLineEdit::Normal)
                field = edit;
        if (field) {
            if (typed || !options.password) {
                problem = options.password ? Problem::WrongPassword : Problem::PasswordNeeded;
                Close(modal);
                return;
            }
            typed = true;
            field->setText(Q(*options.password));
            field->setFocus();
            QPointer<QWidget> target(modal);
            // Queued: the answer may open a message box or end the dialog.
            QTimer::singleShot(0, modal, [target] {
                if (!target)
                    return;
                for (QPushButton* button : target->findChildren<QPushButton*>())
                    if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                        button->click();
                        return;
                    }
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(target->focusWidget() ? target->focusWidget() : target.data(), &enter);
            });
            return;
        }
        if (!OnlyShowsProgress(modal) && since.elapsed() > options.patienceMilliseconds) {
            if (options.closedUnanswered)
                options.closedUnanswered(W(modal->windowTitle()));
            Close(modal);
        }
    }
};

ModalAnswerer::ModalAnswerer(Options options) : m_state(std::make_unique<State>())
{
    gui::AssertGuiThread("ModalAnswerer");
    m_state->options = std::move(options);
    State* state = m_state.get();
    QObject::connect(&state->timer, &QTimer::timeout, [state] { state->Poll(); });
    state->timer.start(20);
}

ModalAnswerer::~ModalAnswerer() = default;

ModalAnswerer::Problem ModalAnswerer::problem() const
{
    return m_state->problem;
}

} // namespace corvid
