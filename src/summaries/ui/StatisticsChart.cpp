/*
 * Draws statistics sections as horizontal bar charts: each section's bold title, then at most
 * MaxBars of its largest counts, then a line naming how many more the list holds. Every bar shares
 * one scale taken from the largest count shown in any section. setSections refreshes the
 * accessible description and asks for new layout and paint; contentHeight counts the lines
 * paintEvent draws.
 */
#include "summaries/ui/StatisticsChart.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

using namespace summaries;

namespace {

constexpr int Margin = 6;

// One colour per group, dark enough for the count beside it to stay readable on any theme.
const QColor &barColour(int section)
{
    // Sections alternate colours by index: sections 0 and 2 get the first, 1 and 3 the second.
    static const QColor colours[] = {QColor(0x3a, 0x6e, 0xb5), QColor(0xc0, 0x6a, 0x1c)};
    return colours[section % 2];
}

// An empty value has no caption of its own in the list; the chart names it.
QString label(const QString &item)
{
    // Used by both describe and paintEvent, so chart and description name an empty value alike.
    return item.isEmpty() ? StatisticsChart::tr("(empty)") : item;
}

} // namespace

StatisticsChart::StatisticsChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatisticsChart"));
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(tr("Device type and vendor chart"));
    setAccessibleDescription(describe(m_sections));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void StatisticsChart::setSections(const QList<Section> &sections)
{
    m_sections = sections;
    setAccessibleDescription(describe(m_sections));
    // The size hint's height depends on the number of lines, so the layout must ask again.
    updateGeometry();
    update();
}

QString StatisticsChart::describe(const QList<Section> &sections)
{
    QStringList parts;
    for (const Section &section : sections) {
        QStringList entries;
        for (const ItemCount &entry : section.counts)
            entries.append(label(entry.item) + QLatin1Char(' ') + QString::number(entry.count));
        parts.append(section.title + QStringLiteral(": ") +
                     (entries.isEmpty() ? tr("none") : entries.join(QStringLiteral(", "))) + QLatin1Char('.'));
    }
    return parts.isEmpty() ? tr("No statistics yet.") : parts.join(QLatin1Char(' '));
}

int StatisticsChart::lineHeight() const
{
    return fontMetrics().height() + 4;
}

int StatisticsChart::contentHeight() const
{
    // A title line per section, up to MaxBars bar lines and one line when counts are left over,
    // plus a Margin after each section: one section of 10 counts at line height 20 gives 12 + 200
    // + 6 = 218 pixels.
    int lines = 0;
    for (const Section &section : m_sections) {
        lines += 1 + int(std::min<qsizetype>(section.counts.size(), MaxBars));
        if (section.counts.size() > MaxBars)
            ++lines;
    }
    return 2 * Margin + std::max(lines, 1) * lineHeight() + int(m_sections.size()) * Margin;
}

QSize StatisticsChart::sizeHint() const
{
    return {fontMetrics().averageCharWidth() * 36, contentHeight()};
}

QSize StatisticsChart::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 20, lineHeight() * 3};
}

void StatisticsChart::changeEvent(QEvent *event)
{
    // Font and style changes alter the line height and character width the size hints use.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void StatisticsChart::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    const QRect area = rect().adjusted(Margin, Margin, -Margin, -Margin);
    const QFontMetrics metrics = fontMetrics();
    const int line = lineHeight();

    // With no sections only the placeholder is drawn; the loops below then do nothing.
    if (m_sections.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, describe(m_sections));
    }

    // One scale for every bar; labels take at most 40 % of the width.
    int largest = 1;
    int labelWidth = 0;
    for (const Section &section : m_sections) {
        for (const ItemCount &entry : LargestCounts(section.counts, MaxBars)) {
            largest = std::max(largest, entry.count);
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label(entry.item)));
        }
    }
    // The label column includes a Margin gap and is capped at two fifths of the area: 300 pixels
    // allow at most 120.
    labelWidth = std::min(labelWidth + Margin, area.width() * 2 / 5);
    const int countWidth = metrics.horizontalAdvance(QString::number(largest)) + Margin;
    const int barSpace = std::max(area.width() - labelWidth - countWidth, 1);

    QFont boldFont = font();
    boldFont.setBold(true);
    int y = area.top();
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections.at(s);
        painter.setFont(boldFont);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(area.left(), y, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter, section.title);
        painter.setFont(font());
        y += line;
        for (const ItemCount &entry : LargestCounts(section.counts, MaxBars)) {
            const QRect labelRect(area.left(), y, labelWidth - Margin, line);
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(label(entry.item), Qt::ElideRight, labelRect.width()));
            // Integer division scales the bar, and any non-zero count gets at least 2 pixels:
            // barSpace 200, largest 500 and count 1 give 0, raised to 2.
            const int length = std::max(entry.count * barSpace / largest, entry.count > 0 ? 2 : 0);
            const QRect bar(area.left() + labelWidth, y + 3, length, line - 6);
            painter.fillRect(bar, barColour(s));
            painter.drawText(QRect(bar.right() + 4, y, countWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::number(entry.count));
            y += line;
        }
        // Counts beyond MaxBars appear only in the list: 10 counts show 8 bars and "and 2 more in
        // the list".
        if (section.counts.size() > MaxBars) {
            painter.setPen(palette().color(QPalette::PlaceholderText));
            painter.drawText(QRect(area.left(), y, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                             tr("and %n more in the list", nullptr, int(section.counts.size() - MaxBars)));
            y += line;
        }
        y += Margin;
    }

    // The chart takes Tab focus, so it draws the style's focus frame just inside its edge.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
