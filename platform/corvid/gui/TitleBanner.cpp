#include "TitleBanner.h"

#include "GuiSupport.h"

#include <QPainter>
#include <QStyle>

namespace lintel {

TitleBanner::TitleBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lintel.banner"));
    setFont(corvid::gui::DialogFont());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TitleBanner::setTexts(const QString& title, const QStringList& prompts)
{
    m_title = title;
    m_prompts = prompts;
    update();
}

void TitleBanner::setIcon(const QImage& icon)
{
    m_icon = icon;
    update();
}

int TitleBanner::bannerHeight() const
{
    return qRound(50.0 * logicalDpiY() / 96.0);
}

void TitleBanner::place()
{
    if (QWidget* p = parentWidget())
        setGeometry(0, 0, p->width(), bannerHeight());
    raise();
}

QFont TitleBanner::titleFont() const
{
    // Twice the height of the default GUI font.
    QFont base = font();
    QFont title = base;
    int basePixels = qRound(base.pointSizeF() * logicalDpiY() / 72.0);
    title.setPixelSize(2 * basePixels);
    return title;
}

void TitleBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int h = height();
    const double scale = logicalDpiY() / 96.0;
    painter.fillRect(rect(), Qt::white);
    // Two-line separator: shadow above highlight.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, h - 2, width(), h - 2);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, h - 1, width(), h - 1);

    // Icon centred in the left square, one third of the way down.
    QImage icon = m_icon;
    if (icon.isNull()) {
        int size = qRound(32 * scale);
        icon = style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size).toImage();
    }
    const int square = h;
    if (!icon.isNull()) {
        if (icon.width() > square || icon.height() > square)
            icon = icon.scaled(square, square, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        int x = (square - icon.width()) / 2;
        int y = (h - icon.height()) / 3;
        painter.drawImage(x, y, icon);
    }

    const int left = qRound(50 * scale);
    const int right = width() - qRound(6 * scale);
    const int room = std::max(0, right - left);
    QFont title = titleFont();
    QFontMetrics titleMetrics(title);
    QString shownTitle = titleMetrics.elidedText(m_title, Qt::ElideRight, room);
    painter.setPen(Qt::black);
    painter.setFont(title);
    QRect upper(left, 0, room, (h - 2) / 2);
    painter.drawText(upper, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle);

    QFontMetrics promptMetrics(font());
    painter.setFont(font());
    QStringList shownPrompts;
    int y = (h - 2) / 2 + qRound(2 * scale);
    for (const QString& line : m_prompts) {
        QString shown = promptMetrics.elidedText(line, Qt::ElideRight, room);
        shownPrompts << shown;
        painter.drawText(QRect(left, y, room, promptMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine, shown);
        y += promptMetrics.height();
    }
    setProperty("lintel.shownTitle", shownTitle);
    setProperty("lintel.shownPrompts", shownPrompts);
}

} // namespace lintel
