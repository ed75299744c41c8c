#include "GuiSupport.h"

#include "corvid/GuiEnvironment.h"
#include "rcp/widgets/WindowStyle.h"
#include "tessel/AtomicFile.h"
#include "tessel/Utf8.h"

#include <QApplication>
#include <QBuffer>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace corvid {

namespace {

std::atomic<Answerer> g_answerer{Answerer::Decide};
std::atomic<GuiLook> g_look{GuiLook::Windows};
std::atomic<int> g_baseX{6};
std::atomic<int> g_baseY{13};

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

void SetAnswerer(Answerer answerer)
{
    g_answerer = answerer;
}

namespace {
std::atomic<bool> g_unseen{false};
} // namespace

void SetWindowsUnseen(bool unseen)
{
    g_unseen = unseen;
}

bool WindowsUnseen()
{
    return g_unseen;
}

namespace gui {

void PrepareToShow(QWidget& window)
{
    if (!g_unseen)
        return;
    // Shown (so visible to its controls and drivers) but not on a screen, and with
    // updates off nothing is painted into its backing store either.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.setUpdatesEnabled(false);
}

} // namespace gui

bool PersonAnswers(const InteractionFacts& facts)
{
    if (!facts.application || facts.answerer == Answerer::Script)
        return false;
    if (facts.answerer == Answerer::Driver)
        return true;
    return !facts.scriptSwitch && !facts.platform.empty() && !IsUnseenPlatform(facts.platform);
}

InteractionFacts CurrentInteractionFacts()
{
    InteractionFacts facts;
    // Asked each time, never kept: before the application exists nobody can answer,
    // and that must not stick once it does.
    facts.application = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (facts.application)
        facts.platform = QGuiApplication::platformName().toStdString();
    const char* script = std::getenv("QX_NONINTERACTIVE");
    facts.scriptSwitch = script && std::strcmp(script, "1") == 0;
    facts.answerer = g_answerer;
    return facts;
}

bool IsNonInteractive()
{
    return !PersonAnswers(CurrentInteractionFacts());
}

bool IsUnseenPlatform(const std::string& platform)
{
    return platform == "offscreen" || platform == "minimal";
}

std::string HostPlatform(bool x11Display, bool waylandDisplay, const std::string& requested)
{
    if (requested.empty())
        return x11Display || waylandDisplay ? std::string() : std::string("offscreen");
    if ((requested == "xcb" && !x11Display) || (requested.rfind("wayland", 0) == 0 && !waylandDisplay))
        return "offscreen";
    return requested;
}

std::string HostPlatformFromEnvironment()
{
    const char* requested = std::getenv("QT_QPA_PLATFORM");
    return HostPlatform(IsSet("DISPLAY"), IsSet("WAYLAND_DISPLAY"), requested ? requested : "");
}

bool SetDialogBaseUnits(int baseX, int baseY)
{
    if (baseX < 1 || baseY < 1)
        return false;
    g_baseX = baseX;
    g_baseY = baseY;
    return true;
}

void GetDialogBaseUnits(int& baseX, int& baseY)
{
    baseX = g_baseX;
    baseY = g_baseY;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    long long product = static_cast<long long>(number) * numerator;
    bool negative = (product < 0) != (denominator < 0);
    long long a = product < 0 ? -product : product;
    long long b = denominator < 0 ? -static_cast<long long>(denominator) : denominator;
    long long q = (a + b / 2) / b;
    return static_cast<int>(negative ? -q : q);
}

namespace {

QtMessageHandler g_nextHandler = nullptr;

// The offscreen platform cannot raise a window or pass on size hints, and says so each
// time; that is how it is meant to work and tells a user nothing.
void QuietOffscreenRaise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && (message == QLatin1String("This plugin does not support raise()") ||
                                 message == QLatin1String("This plugin does not support propagateSizeHints()")))
        return;
    if (g_nextHandler)
        g_nextHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

namespace {

// The light colours of a Windows 10 dialog: light grey window, white fields and lists,
// grey buttons, the blue accent for selections and focus.
QPalette WindowsPalette()
{
    QPalette palette = QApplication::style()->standardPalette();
    const auto set = [&](QPalette::ColorRole role, QColor normal, QColor disabled) {
        palette.setColor(QPalette::Active, role, normal);
        palette.setColor(QPalette::Inactive, role, normal);
        palette.setColor(QPalette::Disabled, role, disabled);
    };
    const QColor window(0xF0, 0xF0, 0xF0), black(0, 0, 0), white(0xFF, 0xFF, 0xFF), grey(0x6D, 0x6D, 0x6D);
    set(QPalette::Window, window, window);
    set(QPalette::WindowText, black, grey);
    set(QPalette::Base, white, window);
    set(QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7), window);
    set(QPalette::Text, black, grey);
    set(QPalette::Button, QColor(0xE1, 0xE1, 0xE1), QColor(0xCC, 0xCC, 0xCC));
    set(QPalette::ButtonText, black, QColor(0x83, 0x83, 0x83));
    set(QPalette::Light, white, white);
    set(QPalette::Midlight, QColor(0xE3, 0xE3, 0xE3), QColor(0xE3, 0xE3, 0xE3));
    set(QPalette::Mid, QColor(0xA0, 0xA0, 0xA0), QColor(0xA0, 0xA0, 0xA0));
    set(QPalette::Dark, QColor(0xAD, 0xAD, 0xAD), QColor(0xBF, 0xBF, 0xBF));
    set(QPalette::Shadow, QColor(0x69, 0x69, 0x69), QColor(0x69, 0x69, 0x69));
    set(QPalette::Highlight, QColor(0x00, 0x78, 0xD7), QColor(0xCC, 0xCC, 0xCC));
    set(QPalette::HighlightedText, white, grey);
    set(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1), QColor(0xFF, 0xFF, 0xE1));
    set(QPalette::ToolTipText, black, black);
    set(QPalette::PlaceholderText, grey, grey);
    set(QPalette::Link, QColor(0x00, 0x66, 0xCC), grey);
    return palette;
}

} // namespace

void PinGuiLook()
{
    static const bool filtered = [] {
        g_nextHandler = qInstallMessageHandler(QuietOffscreenRaise);
        return true;
    }();
    (void)filtered;
    gui::EnsureFontSubstitutes();
    const char* look = std::getenv("QX_GUI_LOOK");
    g_look = look && std::strcmp(look, "fusion") == 0 ? GuiLook::Fusion : GuiLook::Windows;
    if (!qApp)
        return;
    if (qApp->style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(g_look == GuiLook::Windows ? WindowsPalette() : QApplication::style()->standardPalette());
    // Qt's own dialogs (the file dialog, standard buttons) in the pages' font.
    QApplication::setFont(gui::DialogFont());
    LoadQtTranslations();
}

GuiLook CurrentGuiLook()
{
    return g_look;
}

void LoadQtTranslations()
{
    if (!qApp || qApp->property("qx.qtTranslations").isValid())
        return;
    // Every text of the host is Simplified Chinese: Qt's own dialogs speak it too,
    // in the variant of a Chinese system locale, else that of China.
    QLocale locale = QLocale::system();
    if (locale.language() != QLocale::Chinese)
        locale = QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    auto* translator = new QTranslator(qApp);
    const bool loaded =
        translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded) {
        QCoreApplication::installTranslator(translator);
        // Dates and sizes in the file dialog follow the language of its words.
        QLocale::setDefault(locale);
    } else {
        delete translator;
    }
    qApp->setProperty("qx.qtTranslations", loaded);
}

} // namespace corvid

namespace corvid::gui {

bool IsGuiThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

void AssertGuiThread(const char* operation)
{
    if (qApp && !IsGuiThread()) {
        std::fprintf(stderr, "corvid: %s called off the user-interface thread\n", operation);
        std::abort();
    }
}

void RunOnGuiThread(const std::function<void()>& fn)
{
    if (!qApp || IsGuiThread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection);
}

void EnsureFontSubstitutes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QString face = QStringLiteral("WenQuanYi Micro Hei");
        for (const char* name : {"MS Shell Dlg", "MS Shell Dlg 2"}) {
            QString family = QString::fromLatin1(name);
            if (QFont::substitutes(family).isEmpty())
                QFont::insertSubstitution(family, face);
        }
    });
}

QFont DialogFont(const DialogTemplate* dialog)
{
    EnsureFontSubstitutes();
    QFont font(dialog && !dialog->fontName.empty() ? Q(dialog->fontName) : QStringLiteral("MS Shell Dlg"));
    const int points = dialog && dialog->fontSize > 0 ? dialog->fontSize : 8;
    // A Chinese Windows draws the dialog font "MS Shell Dlg" 8 in a CJK face at 9 points
    // (12 pixels at 96 DPI); the rectangles stay those of the fixed dialog units.
    if (CurrentGuiLook() == GuiLook::Windows)
        font.setPointSizeF(points * 9.0 / 8.0);
    else
        font.setPointSize(points);
    if (dialog) {
        font.setWeight(dialog->fontWeight >= 600 ? QFont::Bold : QFont::Normal);
        font.setItalic(dialog->fontItalic);
    }
    return font;
}

int DluToPixelsX(int dlu)
{
    int bx = 0, by = 0;
    GetDialogBaseUnits(bx, by);
    return MulDiv(dlu, bx, 4);
}

int DluToPixelsY(int dlu)
{
    int bx = 0, by = 0;
    GetDialogBaseUnits(bx, by);
    return MulDiv(dlu, by, 8);
}

QWidget* ActiveWindow()
{
    if (!qApp)
        return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

static QMessageBox::Icon QtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

int ShowMessageBox(QWidget* parent, MessageIcon icon, const std::wstring& title, const std::wstring& text,
                   const std::vector<std::pair<std::wstring, int>>& buttons, int escapeAnswer, int defaultAnswer)
{
    return ShowMessageBoxOver([parent] { return parent; }, icon, title, text, buttons, escapeAnswer, defaultAnswer);
}

int ShowMessageBoxOver(const std::function<QWidget*()>& parent, MessageIcon icon, const std::wstring& title,
                       const std::wstring& text, const std::vector<std::pair<std::wstring, int>>& buttons,
                       int escapeAnswer, int defaultAnswer)
{
    if (defaultAnswer == kFirstButton ||
        std::none_of(buttons.begin(), buttons.end(), [&](const auto& button) { return button.second == defaultAnswer; }))
        defaultAnswer = buttons.empty() ? escapeAnswer : buttons.front().second;
    if (IsNonInteractive()) {
        std::string line = tessel::text::ToUtf8(title) + ": " + tessel::text::ToUtf8(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return defaultAnswer;
    }
    int answer = escapeAnswer;
    RunOnGuiThread([&] {
        QMessageBox box(parent());
        box.setWindowTitle(Q(title));
        box.setText(Q(text));
        box.setTextFormat(Qt::PlainText);
        box.setIcon(QtIcon(icon));
        std::vector<std::pair<QAbstractButton*, int>> made;
        for (const auto& [label, value] : buttons) {
            QPushButton* button = box.addButton(Q(label), QMessageBox::AcceptRole);
            button->setProperty("qx.answer", value);
            made.emplace_back(button, value);
            if (value == escapeAnswer)
                box.setEscapeButton(button);
        }
        for (const auto& [button, value] : made)
            if (value == defaultAnswer) {
                box.setDefaultButton(static_cast<QPushButton*>(button));
                break;
            }
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        answer = escapeAnswer;
        for (const auto& [button, value] : made)
            if (button == clicked)
                answer = value;
    });
    return answer;
}

void ApplyFrameStyle(QWidget* window)
{
    if (!window)
        return;
    QVariant value = window->property("qx.windowStyle");
    if (!value.isValid())
        return;
    unsigned style = value.toUInt();
    if (style & rcp::widgets::WS_THICKFRAME) {
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        window->setFixedSize(window->size());
    }
}

} // namespace corvid::gui

namespace corvid::gui {

bool SaveWidgetPicture(QWidget& widget, const std::string& posixPngPath, std::wstring& error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!widget.grab().save(&buffer, "PNG")) {
        error = L"图片无法编码为 PNG";
        return false;
    }
    return tessel::file::WriteFileAtomically(posixPngPath, std::string_view(bytes.constData(), bytes.size()), error);
}

} // namespace corvid::gui
