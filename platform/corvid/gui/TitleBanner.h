#pragma once

// The banner the title chrome paints (lintel/CTitleDialogImpl.h describes its look).
// What it last drew is kept in the properties "lintel.shownTitle" (QString) and
// "lintel.shownPrompts" (QStringList), for tests.

#include <QImage>
#include <QStringList>
#include <QWidget>

namespace lintel {

class TitleBanner : public QWidget {
public:
    explicit TitleBanner(QWidget* parent);

    void setTexts(const QString& title, const QStringList& prompts);
    void setIcon(const QImage& icon);
    // 50 pixels at 96 DPI, scaled with the display's DPI.
    int bannerHeight() const;
    // Lays the banner across the top of its parent.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    QString m_title;
    QStringList m_prompts;
    QImage m_icon;
};

} // namespace lintel
