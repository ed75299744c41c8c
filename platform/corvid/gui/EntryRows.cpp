/*
 * Builds the HTML of the entry list's rows and draws it. EntryHtml marks the matches in the title
 * and adds marked excerpts of other fields, and EntryDelegate::paint draws the HTML found under
 * HtmlRole where the style would put plain text. HeadingRole tells headings from entries, both for
 * drawing and for Groups, which splits the flat list. Match positions count characters of the
 * unescaped text, so text is cut first and each piece escaped afterwards.
 */
#include "EntryRows.h"

#include "GuiSupport.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "tessel/HostPath.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <map>

namespace corvid::gui {

namespace {

// The text with the given places marked (the search's matches).
QString Marked(const std::wstring& text, std::vector<TextMatch> places)
{
    // The loop moves through the text once from left to right, so the places must be in order.
    std::sort(places.begin(), places.end(), [](const TextMatch& a, const TextMatch& b) { return a.begin < b.begin; });
    QString html;
    std::size_t at = 0;
    for (const TextMatch& place : places) {
        // Overlapping places are not marked twice: in "abcdef", places at 0 and 2 of length 3 mark
        // "abc" and then only "de". A place that is wholly covered or past the end is skipped.
        const std::size_t begin = std::max(place.begin, at);
        const std::size_t end = std::min(place.begin + place.length, text.size());
        if (end <= begin)
            continue;
        html += Escaped(text.substr(at, begin - at));
        html += QStringLiteral("<span style=\"background-color:#FFE08A;color:#000000\">") +
                Escaped(text.substr(begin, end - begin)) + QStringLiteral("</span>");
        at = end;
    }
    return html + Escaped(text.substr(std::min(at, text.size())));
}

// A short part of a long text around a match: at most 12 characters on either side.
std::pair<std::wstring, TextMatch> Around(const std::wstring& text, TextMatch match)
{
    constexpr std::size_t Side = 12;
    // For a match at 20 of length 3 in 50 characters, the part runs from 8 to 35. The match then
    // begins at 12 in it, and at 13 once the leading "…" is added.
    const std::size_t from = match.begin > Side ? match.begin - Side : 0;
    const std::size_t to = std::min(text.size(), match.begin + match.length + Side);
    std::wstring part = text.substr(from, to - from);
    match.begin -= from;
    if (from > 0) {
        part = L"…" + part;
        ++match.begin;
    }
    if (to < text.size())
        part += L"…";
    return {part, match};
}

} // namespace

QIcon GroupIcon(const std::wstring& group, const Descriptor& entry)
{
    std::wstring key;
    if (group == L"变电")
        key = L"toolicon16\\substation.png";
    else if (group == L"线路")
        key = L"toolicon16\\line.png";
    else if (group == L"发电")
        key = L"toolicon16\\plant.png";
    else if (group == UserGroup)
        key = L"toolicon16\\usertemplate.png";
    else if (entry)
        key = entry->getIcon();
    if (key.empty())
        return QIcon();
    const QString path = QString::fromStdString(
        tessel::path::ToPosix(rcp::WorkbenchPlugin::getImageDescriptor(key)->getPath()));
    // A missing picture gives an empty icon, as an empty key does.
    return QFileInfo(path).isFile() ? QIcon(path) : QIcon();
}

QString Escaped(const std::wstring& text)
{
    return Q(text).toHtmlEscaped();
}

QString EntryHtml(const std::vector<EntryField>& fields, const std::vector<WordMatch>& matches)
{
    std::vector<TextMatch> inTitle;
    // Being ordered by field number, the map lists the excerpts in field order, whatever the order
    // of the matches.
    std::map<std::size_t, std::vector<TextMatch>> elsewhere;
    for (const WordMatch& match : matches)
        (match.field == 0 ? inTitle : elsewhere[match.field]).push_back(match.match);
    // Field 0 is the title, so fields must not be empty, and each match's field must be an index
    // into it.
    QString html = Marked(fields[0].text, inTitle);
    for (const auto& [field, places] : elsewhere) {
        // One excerpt for each field, around the match that came first in matches; further matches
        // in that field are not marked.
        const auto [part, place] = Around(fields[field].text, places.front());
        html += QStringLiteral("<span style=\"color:#6D6D6D\">　") + Escaped(fields[field].name) +
                QStringLiteral("：") + Marked(part, {place}) + QStringLiteral("</span>");
    }
    return html;
}

void EntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const bool heading = index.data(HeadingRole).toBool();
    if (heading) {
        // Headings are disabled rows, which the style would grey out. They are drawn as enabled
        // and active, and never as selected or hovered.
        item.state |= QStyle::State_Enabled;
        item.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        item.palette.setCurrentColorGroup(QPalette::Active);
    }
    const QString html = heading ? QStringLiteral("<b>") + item.text.toHtmlEscaped() + QStringLiteral("</b>")
                                 : index.data(HtmlRole).toString();
    // With its text removed, the style draws only the background and icon; otherwise the plain
    // text would show under the HTML. A heading's html is made from that text, so it has to be
    // built first.
    item.text.clear();
    // An entry stands in from its heading.
    if (!heading)
        item.rect.setLeft(item.rect.left() + Indent);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    // Asked for after the indent, so that the text moves in together with the icon.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    QTextDocument document;
    document.setDefaultFont(item.font);
    document.setDocumentMargin(0);
    document.setHtml(html);
    QAbstractTextDocumentLayout::PaintContext context;
    const bool selected = (item.state & QStyle::State_Selected) && !heading;
    context.palette.setColor(QPalette::Text, item.palette.color(QPalette::Active, selected ? QPalette::HighlightedText
                                                                                            : QPalette::Text));
    painter->save();
    // Centres the text: 14 pixels in a height of 20 start 3 down. A taller text starts at the top
    // and is clipped below.
    const int top = textRect.top() + std::max(0, (textRect.height() - static_cast<int>(document.size().height())) / 2);
    painter->translate(textRect.left(), top);
    // The clip is set after the translate, so it starts at 0, 0.
    painter->setClipRect(QRect(0, 0, textRect.width(), textRect.height()));
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

std::vector<Group> Groups(const QTreeWidget& tree)
{
    std::vector<Group> groups;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree.topLevelItem(i);
        // Rows before the first heading belong to no group and are left out, and a heading without
        // entries gives an empty group. The items remain the tree's, so the pointers hold only
        // while its rows exist.
        if (item->data(0, HeadingRole).toBool())
            groups.push_back({item, {}});
        else if (!groups.empty())
            groups.back().items.push_back(item);
    }
    return groups;
}


} // namespace corvid::gui
