/*
 * Adds an action at the end of a line edit that empties it, with an icon painted in code. A click
 * clears the field, whose textChanged signal then hides the action.
 */
#include "ClearButton.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace corvid::gui {

namespace {

QIcon ClearIcon(qreal ratio)
{
    const int side = 16;
    // At a ratio of 2 the pixmap holds 32 by 32 device pixels, while the drawing below still
    // counts in 16 units.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x99, 0x99, 0x99));
    painter.drawEllipse(QRectF(1.5, 1.5, side - 3, side - 3));
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5.5, 5.5), QPointF(side - 5.5, side - 5.5));
    painter.drawLine(QPointF(side - 5.5, 5.5), QPointF(5.5, side - 5.5));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

void AddClearButton(QLineEdit& field)
{
    QAction* clear = field.addAction(ClearIcon(field.devicePixelRatioF()), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clear"));
    clear->setText(QStringLiteral("清除"));
    clear->setToolTip(QStringLiteral("清除搜索文字"));
    // textChanged reports only later changes, so the starting state is set here.
    clear->setVisible(!field.text().isEmpty());
    // With the field as context, the connection ends with it and the captured reference cannot
    // dangle.
    QObject::connect(clear, &QAction::triggered, &field, [&field] {
        field.clear();
        field.setFocus(Qt::OtherFocusReason);
    });
    QObject::connect(&field, &QLineEdit::textChanged, clear,
                     [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
}

} // namespace corvid::gui
