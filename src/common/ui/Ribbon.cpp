/*
 * Builds a ribbon-style toolbar and its parts. Hint helpers keep a widget's hint title and notes
 * in dynamic properties and show them as tool tips, and event filters give menus and item views
 * the same hint time. The painted controls are a large or small button, an on/off switch, a count
 * label and a column-filled check box group. Ribbon stacks a title bar that drags the window above
 * a tab widget whose pages scroll a body of RibbonGroups. Resizes, font, style and screen changes
 * and page layout requests lead to fitContent, which searches for the largest content font at
 * which every page fits and keeps each size's measurements until the font, screen scale or widget
 * count changes.
 */
#include "common/ui/Ribbon.h"

#include "common/ui/Palette.h"

#include "common/ui/ThemedStyle.h"
#include <QAbstractItemView>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

using namespace common;

namespace {

// Dynamic property names that HintTitle and HintNotes read back; both setters write both, so a
// widget that goes from a titled hint to a plain one keeps no stale notes.
const char HintTitleProperty[] = "hintTitle";
const char HintNotesProperty[] = "hintNotes";

// Assistive technology reads the indicator as a label named by its hint, with the count as its
// value and description.
class AccessibleIndicator : public QAccessibleWidget
{
public:
    // Reported with the StaticText role; the text it exposes comes from the label itself.
    explicit AccessibleIndicator(QWidget *w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        // The factory creates this interface only for objects of class ChangeIndicator, a QLabel
        // subclass, so the cast holds.
        auto *label = static_cast<QLabel *>(widget());
        switch (t) {
        case QAccessible::Name:
            return label->accessibleName();
        case QAccessible::Value:
        case QAccessible::Description:
            return label->text();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

// Qt asks each installed factory with the object's class name; returning nullptr for every other
// class lets the default interfaces apply.
QAccessibleInterface *ribbonAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ChangeIndicator") && object && object->isWidgetType())
        return new AccessibleIndicator(static_cast<QWidget *>(object));
    return nullptr;
}

void installAccessibleFactory()
{
    // A function-local static is initialised once, so the factory is installed a single time
    // however many ribbons and indicators are built.
    static const bool installed = [] {
        QAccessible::installFactory(ribbonAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

// Q_INIT_RESOURCE cannot be expanded inside a namespace, so it lives in this file-scope function
// that the namespaced InitQuorvaneResources calls.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

void common::InitQuorvaneResources()
{
    // The static guard registers the icon resources once, however often this is called.
    static const bool loaded = [] {
        initIconResources();
        return true;
    }();
    Q_UNUSED(loaded);
}

// Only the tool tip wake-up delay is changed; every other hint comes from the wrapped style.
int RibbonStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                           QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return HintShowDelay;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

// Leaves an existing RibbonStyle in place, so repeated calls do not wrap proxy inside proxy;
// otherwise the Fusion style is wrapped and installed for the whole application.
void common::ApplyHintDelays()
{
    if (!qobject_cast<RibbonStyle *>(QApplication::style()))
        QApplication::setStyle(new RibbonStyle(QStringLiteral("Fusion")));
}

// An accessible name set before this call is kept; the hint becomes the name only when there is
// none.
void common::SetPlainHint(QWidget *widget, const QString &hint)
{
    widget->setProperty(HintTitleProperty, hint);
    widget->setProperty(HintNotesProperty, QString());
    widget->setToolTip(hint);
    widget->setToolTipDuration(HintHideTime);
    if (widget->accessibleName().isEmpty())
        widget->setAccessibleName(hint);
}

// The markup is filled by number, not by position: the fourth argument, the shortcut, lands right
// after the title. For title "Save", notes "a\nb" and Ctrl+S the tip reads a bold "Save
// (Ctrl+S)", then "a" and "b" on two lines, a rule and the italic footer.
void common::SetTitleNotesHint(QWidget *widget, const QString &title, const QString &notes,
                               const QKeySequence &shortcut)
{
    widget->setProperty(HintTitleProperty, title);
    widget->setProperty(HintNotesProperty, notes);
    const QString footer = QWidget::tr("Press F1 for more help.");
    // Notes may hold line breaks (the gateway's address and MAC); rich text would fold them.
    QString shownNotes = notes.toHtmlEscaped();
    // "\r\n" is replaced before the lone "\n" so a Windows line break yields one break and leaves
    // no stray carriage return behind.
    shownNotes.replace(QStringLiteral("\r\n"), QStringLiteral("<br/>"))
        .replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    const QString keys = shortcut.toString(QKeySequence::NativeText);
    const QString shownKeys = keys.isEmpty() ? QString() : QStringLiteral("&nbsp;&nbsp;(%1)").arg(keys.toHtmlEscaped());
    widget->setToolTip(QStringLiteral("<p style='white-space:pre'><b>%1</b>%4</p><p>%2</p><hr/><p><i>%3</i></p>")
                           .arg(title.toHtmlEscaped(), shownNotes, footer.toHtmlEscaped(), shownKeys));
    widget->setToolTipDuration(HintHideTime);
    // The accessible description holds the notes unescaped, since it is read as plain text and
    // never rendered as markup.
    widget->setAccessibleDescription(keys.isEmpty() ? notes : QStringLiteral("%1 (%2)").arg(notes, keys));
}

namespace {

// A menu shows its entries' tool tips for a time that depends on their length; this gives them the
// program's hint time instead.
class MenuHintFilter : public QObject
{
public:
    using QObject::QObject;

    // Returning true consumes the tool tip event, so the menu's own length-based tip never shows;
    // menus with tool tips turned off are left to their default handling.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *menu = qobject_cast<QMenu *>(watched);
        if (event->type() != QEvent::ToolTip || !menu || !menu->toolTipsVisible())
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        QAction *action = menu->actionAt(help->pos());
        if (!action)
            return false;
        // QAction::toolTip() falls back to the caption; an action made with the same caption tells
        // that fallback apart from a hint of its own.
        const QString hint = action->toolTip();
        // With no hint of its own any tip still on show from another entry is hidden.
        if (hint.isEmpty() || hint == QAction(action->text()).toolTip())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, menu, menu->actionGeometry(action), HintHideTime);
        return true;
    }
};

// An item view shows its cells' tool tips through their delegate, for the default time; this
// shows them for the program's hint time.
class ViewHintFilter : public QObject
{
public:
    explicit ViewHintFilter(QAbstractItemView *view) : QObject(view), m_view(view) {}

    // Installed on the viewport, so the event position is in viewport coordinates, the ones
    // indexAt expects.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        const QString hint = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, m_view->viewport(), m_view->visualRect(index), HintHideTime);
        // An empty hint is consumed too, so the delegate cannot show its own tip with the default
        // time.
        return true;
    }

private:
    QAbstractItemView *m_view;
};

// The filters are parented to the menu or view, so scanning its children tells whether one is
// already installed. They declare no Q_OBJECT, so dynamic_cast stands in for qobject_cast.
template <class Filter>
bool hasFilter(const QObject *owner)
{
    for (QObject *child : owner->children())
        if (dynamic_cast<Filter *>(child))
            return true;
    return false;
}

} // namespace

// Safe to call again: the check on the view's children keeps the viewport from getting a second
// filter.
void common::SetViewHints(QAbstractItemView *view)
{
    if (!hasFilter<ViewHintFilter>(view))
        view->viewport()->installEventFilter(new ViewHintFilter(view));
}

void common::SetMenuHints(QMenu *menu)
{
    // The filter acts only while tool tips are visible, so this must be turned on for it to do
    // anything.
    menu->setToolTipsVisible(true);
    if (!hasFilter<MenuHintFilter>(menu))
        menu->installEventFilter(new MenuHintFilter(menu));
}

// A widget that never got a hint has no such property and yields an empty string.
QString common::HintTitle(const QWidget *widget)
{
    return widget->property(HintTitleProperty).toString();
}

QString common::HintNotes(const QWidget *widget)
{
    return widget->property(HintNotesProperty).toString();
}

// ---------------------------------------------------------------------------------------------

RibbonButton::RibbonButton(const QString &objectName, const QString &caption, const QIcon &icon, Size size,
                           QWidget *parent)
    : QToolButton(parent), m_size(size)
{
    // Both sizes use a fixed size policy, so the button keeps its size hint instead of stretching
    // with the group.
    setObjectName(objectName);
    setText(caption);
    setIcon(icon);
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    if (size == Large) {
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setIconSize(QSize(32, 32));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setIconSize(QSize(16, 16));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
}

// updateGeometry is needed because a large button's size hint grows by ArrowWidth once it has a
// menu.
void RibbonButton::setDropDownMenu(QMenu *menu)
{
    setMenu(menu);
    setPopupMode(QToolButton::InstantPopup);
    updateGeometry();
    // The menu held the mouse: the button learns that the pointer left it only at the next move,
    // and would stay lit until then (behind a dialog the menu opened, say).
    connect(menu, &QMenu::aboutToHide, this, [this] {
        // Queued so the check runs after the menu has closed and the cursor position is current.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!rect().contains(mapFromGlobal(QCursor::pos())))
                    setAttribute(Qt::WA_UnderMouse, false);
                update();
            },
            Qt::QueuedConnection);
    });
}

// Splits the caption at the space closest to its middle; with equal distances the earlier space
// wins. "Open Recent File" (16 characters, middle 8) has spaces at 4 and 11, distances 4 and 3, so
// it becomes "Open Recent" and "File". A caption without spaces stays one line.
QStringList RibbonButton::captionLines() const
{
    const QString caption = text();
    int best = -1;
    for (int i = 0; i < caption.size(); ++i)
        if (caption.at(i) == QLatin1Char(' ') &&
            (best < 0 || qAbs(i - caption.size() / 2) < qAbs(best - caption.size() / 2)))
            best = i;
    if (best < 0)
        return {caption};
    return {caption.left(best), caption.mid(best + 1)};
}

namespace {
// Room for the drop-down triangle: a 3-pixel gap, the 5-pixel triangle and one pixel of margin.
constexpr int ArrowWidth = 9;

// The off track of a switch: the design's grey on light pages, a lighter shade on dark ones.
QColor ThemedOffFill(const ThemeColours &colours)
{
    // A page with lightness of 128 or more counts as light.
    if (colours.page.lightness() >= 128)
        return QColor(Palette::SwitchOff);
    return colours.page.lighter(160);
}
} // namespace

// The height always reserves two text lines, even for a one-line caption, so large buttons in a
// row share one height: a 32-pixel icon and a 16-pixel font give 4 + 32 + 3 + 32 + 4 = 75. The
// width is the larger of icon and widest line, plus 8 pixels.
QSize RibbonButton::sizeHint() const
{
    if (m_size == Small)
        return QToolButton::sizeHint();
    const QFontMetrics fm(font());
    const QStringList lines = captionLines();
    int textWidth = 0;
    for (const auto &line : lines)
        textWidth = qMax(textWidth, fm.horizontalAdvance(line));
    if (menu())
        textWidth += ArrowWidth;
    const int w = qMax(iconSize().width() + 8, textWidth + 8);
    const int h = 4 + iconSize().height() + 3 + 2 * fm.height() + 4;
    return QSize(w, h);
}

void RibbonButton::paintEvent(QPaintEvent *event)
{
    if (m_size == Small) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool enabled = isEnabled();
    const ThemeColours &colours = CurrentColours();
    // A checked button or one whose menu is open draws as pressed, so it stays marked while its
    // menu is on show.
    const bool pressed = enabled && (isDown() || isChecked() || (menu() && menu()->isVisible()));
    const bool hovered = enabled && underMouse();
    if (pressed || hovered) {
        p.setPen(colours.buttonHoverBorder);
        p.setBrush(pressed ? colours.buttonPressed : colours.buttonHover);
        p.drawRoundedRect(frame, 3, 3);
    }
    if (hasFocus()) {
        // Where the frame colour equals the page the ring would vanish, so the page text colour is
        // used instead.
        p.setPen(QPen(colours.frame == colours.page ? colours.pageText : colours.frame, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, 3, 3);
    }

    const QSize iconSz = iconSize();
    const QPixmap pm = icon().pixmap(iconSz, devicePixelRatio(), enabled ? QIcon::Normal : QIcon::Disabled);
    // The icon's top at 4 and the text start below it mirror the spacing sizeHint reserves.
    p.drawPixmap(QPoint((width() - iconSz.width()) / 2, 4), pm);

    const QFontMetrics fm(font());
    p.setPen(enabled ? colours.pageText : colours.disabledText);
    const QStringList lines = captionLines();
    int y = 4 + iconSz.height() + 3;
    // Each line is centred with the arrow counted into its width, so the last line and its arrow
    // centre together; the text rectangle excludes the arrow.
    for (int i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        const int arrow = (last && menu()) ? ArrowWidth : 0;
        const int lineWidth = fm.horizontalAdvance(lines.at(i)) + arrow;
        const int x = (width() - lineWidth) / 2;
        p.drawText(QRect(x, y, lineWidth - arrow, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
        if (arrow) {
            const qreal ax = x + lineWidth - arrow + 3;
            const qreal ay = y + fm.height() / 2.0 - 1;
            QPainterPath triangle;
            triangle.moveTo(ax, ay);
            triangle.lineTo(ax + 5, ay);
            triangle.lineTo(ax + 2.5, ay + 3);
            triangle.closeSubpath();
            // Filled with the pen colour, so the arrow greys out along with the caption on a
            // disabled button.
            p.fillPath(triangle, p.pen().color());
        }
        y += fm.height();
    }
}

// ---------------------------------------------------------------------------------------------

RibbonSwitch::RibbonSwitch(const QString &objectName, const QString &hint, bool on, QWidget *parent)
    : QAbstractButton(parent), m_onCaption(tr("On")), m_offCaption(tr("Off"))
{
    setObjectName(objectName);
    setCheckable(true);
    setChecked(on);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(hint);
    // The accessible name set just above is kept, since SetPlainHint fills it only when empty.
    SetPlainHint(this, hint);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The size hint depends on both captions, so the layout must be told to ask again.
void RibbonSwitch::setStateCaptions(const QString &onCaption, const QString &offCaption)
{
    m_onCaption = onCaption;
    m_offCaption = offCaption;
    updateGeometry();
    update();
}

// The width fits the wider caption plus a knob-sized part, so toggling never resizes the switch. A
// 16-pixel font gives h = 20; with 20-pixel captions the switch is 20 + 20 + 14 = 54 pixels wide.
QSize RibbonSwitch::sizeHint() const
{
    const QFontMetrics fm(font());
    const int textWidth = qMax(fm.horizontalAdvance(m_onCaption), fm.horizontalAdvance(m_offCaption));
    const int h = qMax(18, fm.height() + 4);
    return QSize(textWidth + h + 14, h);
}

// Any point inside the widget counts as a hit, so the caption area toggles as well as the knob.
bool RibbonSwitch::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void RibbonSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track is inset by one pixel so the focus ring drawn half a pixel outside it stays inside
    // the widget.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    const ThemeColours &colours = CurrentColours();
    // On: the frame colour (the highlight where frame and page are one); off: a shade of the page.
    const QColor onFill = ContrastRatio(colours.frame, colours.page) < 1.5 ? colours.progressChunk : colours.frame;
    const QColor offFill = ThemedOffFill(colours);
    QColor fill = on ? onFill : offFill;
    // Disabled lightens more (130) than hover (112), so the two states stay distinct.
    if (!isEnabled())
        fill = fill.lighter(130);
    else if (underMouse())
        fill = fill.lighter(112);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);

    // The knob is a circle two pixels inside the track, at the right end when on and at the left
    // when off.
    const qreal knob = track.height() - 4;
    const QRectF knobRect(on ? track.right() - knob - 2 : track.left() + 2, track.top() + 2, knob, knob);
    p.setBrush(QColor(Palette::Paper));
    p.drawEllipse(knobRect);

    // The caption fills the track's part that the knob leaves free, so it never overlaps the knob.
    QRectF textRect = track;
    if (on)
        textRect.setRight(knobRect.left() - 1);
    else
        textRect.setLeft(knobRect.right() + 1);
    // The text colour is chosen against the base fill, not the lightened hover or disabled shade.
    p.setPen(ReadableOn(on ? onFill : offFill, on ? colours.onFrameText : colours.pageText, colours.pageText));
    p.drawText(textRect, Qt::AlignCenter, on ? m_onCaption : m_offCaption);

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(Palette::FocusRing), 1.5));
        p.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
    }
}

// ---------------------------------------------------------------------------------------------

ChangeIndicator::ChangeIndicator(const QString &objectName, const QString &hint, QWidget *parent) : QLabel(parent)
{
    // Needed for assistive technology to read this label through AccessibleIndicator.
    installAccessibleFactory();
    setObjectName(objectName);
    setAlignment(Qt::AlignCenter);
    // Strong focus lets keyboard users reach the indicator and trigger it with keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(22);
    setAccessibleName(hint);
    SetPlainHint(this, hint);
}

// QLabel::setText is not virtual, so only calls made through this type resize the label and emit
// textChanged; a call through a QLabel pointer does neither.
void ChangeIndicator::setText(const QString &text)
{
    QLabel::setText(text);
    adjustSize();
    Q_EMIT textChanged();
}

// The signal fires before the base class sees the event.
void ChangeIndicator::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}

// Return, Enter and Space act as the keyboard form of the double click and are consumed; other
// keys go to QLabel.
void ChangeIndicator::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT doubleClicked();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------------------------

CheckGroup::CheckGroup(const QString &objectName, const QString &accessibleName, int columns, QWidget *parent)
    : QFrame(parent), m_columns(qMax(1, columns))
{
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    // m_columns is clamped to at least 1 in the initialiser, so relayout never divides by zero.
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(2, 0, 2, 0);
    m_grid->setHorizontalSpacing(14);
    m_grid->setVerticalSpacing(0);
}

void CheckGroup::addItem(const QString &text)
{
    auto *box = new QCheckBox(text, this);
    // The index is looked up at click time, so it stays right after removeItem shifts later boxes
    // down: removing item 0 makes the old item 2 report 1.
    connect(box, &QCheckBox::clicked, this, [this, box] { Q_EMIT itemClicked(int(m_boxes.indexOf(box))); });
    m_boxes.append(box);
    relayout();
}

void CheckGroup::removeItem(int index)
{
    if (index < 0 || index >= m_boxes.size())
        return;
    // Deleting the box also takes it out of the grid; relayout then repacks the rest.
    delete m_boxes.takeAt(index);
    relayout();
}

QString CheckGroup::itemText(int index) const
{
    // QList::value returns nullptr for an index out of range, so bad indexes give an empty text,
    // false or no change.
    auto *box = m_boxes.value(index);
    return box ? box->text() : QString();
}

bool CheckGroup::isChecked(int index) const
{
    auto *box = m_boxes.value(index);
    return box && box->isChecked();
}

void CheckGroup::setChecked(int index, bool checked)
{
    if (auto *box = m_boxes.value(index))
        box->setChecked(checked);
}

// Fills columns top to bottom with ceil(count / columns) rows: five boxes in two columns give
// three rows, boxes 0 to 2 in the first column and 3 and 4 in the second. No boxes still gives one
// row.
void CheckGroup::relayout()
{
    // Every box leaves the grid first, so re-adding it at its new cell leaves no duplicate
    // entries.
    for (auto *box : std::as_const(m_boxes))
        m_grid->removeWidget(box);
    const int rows = qMax(1, int((m_boxes.size() + m_columns - 1) / m_columns));
    for (int i = 0; i < m_boxes.size(); ++i) {
        m_grid->addWidget(m_boxes.at(i), i % rows, i / rows);
        // Tab order follows the reading order of the columns.
        if (i > 0)
            setTabOrder(m_boxes.at(i - 1), m_boxes.at(i));
    }
}

// ---------------------------------------------------------------------------------------------

RibbonGroup::RibbonGroup(const QString &caption, QWidget *parent) : QFrame(parent)
{
    // The content row takes all spare height, which keeps the caption at the group's bottom edge.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 1);
    layout->setSpacing(0);
    m_content = new QHBoxLayout;
    m_content->setSpacing(2);
    layout->addLayout(m_content, 1);
    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(QStringLiteral("RibbonGroupCaption"));
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    layout->addWidget(m_caption);
    setAccessibleName(caption);
}

QString RibbonGroup::caption() const
{
    return m_caption->text();
}

void RibbonGroup::addWidget(QWidget *widget)
{
    m_content->addWidget(widget);
}

// Stretches above and below centre the column's widgets vertically within the group.
void RibbonGroup::addColumn(const QList<QWidget *> &widgets)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    column->addStretch(1);
    for (auto *w : widgets)
        column->addWidget(w);
    column->addStretch(1);
    m_content->addLayout(column);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Tab focus only, so clicking a caption button does not take focus from the page.
QToolButton *captionButton(const QString &objectName, const QString &name, const QString &iconPath, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(QIcon(iconPath));
    b->setIconSize(QSize(12, 12));
    b->setAutoRaise(true);
    b->setFixedSize(40, 28);
    b->setFocusPolicy(Qt::TabFocus);
    b->setAccessibleName(name);
    SetPlainHint(b, name);
    return b;
}

} // namespace

// A left-hand slot for extra controls, the stretching title, then minimise, maximise and close at
// the right.
RibbonTitleBar::RibbonTitleBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RibbonTitleBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(30);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 0, 1);
    row->setSpacing(2);
    m_left = new QHBoxLayout;
    m_left->setSpacing(1);
    row->addLayout(m_left);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("RibbonTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    row->addWidget(m_title, 1);
    m_min = captionButton(QStringLiteral("MinimizeButton"), tr("Minimize"), QStringLiteral(":/icons/minimize.svg"),
                          this);
    m_max = captionButton(QStringLiteral("MaximizeButton"), tr("Maximize"), QStringLiteral(":/icons/maximize.svg"),
                          this);
    m_close = captionButton(QStringLiteral("CloseButton"), tr("Close"), QStringLiteral(":/icons/close.svg"), this);
    row->addWidget(m_min);
    row->addWidget(m_max);
    row->addWidget(m_close);
}

void RibbonTitleBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString RibbonTitleBar::title() const
{
    return m_title->text();
}

// A locked bar or a button other than the left passes the press on; the offset is kept even when
// the system moves the window, since only the manual path uses it.
void RibbonTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_locked) {
        QWidget::mousePressEvent(event);
        return;
    }
    QWidget *w = window();
    // The window manager moves the window where it can; elsewhere the title drags it itself.
    m_manualMove = !(w->windowHandle() && w->windowHandle()->startSystemMove());
    m_pressOffset = event->globalPosition().toPoint() - w->frameGeometry().topLeft();
    event->accept();
}

void RibbonTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    // Keeps the pointer at its press offset from the window's corner: pressed at (50, 10) from the
    // corner with the pointer moved to (400, 300), the window moves to (350, 290).
    if (m_manualMove && !m_locked && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPosition().toPoint() - m_pressOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void RibbonTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Clears the manual drag so later moves without a fresh press do not shift the window.
    m_manualMove = false;
    QWidget::mouseReleaseEvent(event);
}

void RibbonTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the request is emitted; what maximising means is left to whoever is connected.
    if (event->button() == Qt::LeftButton)
        Q_EMIT maximizeRequested();
    QWidget::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------------------------------------

Ribbon::Ribbon(QWidget *parent) : QWidget(parent)
{
    installAccessibleFactory();
    setObjectName(QStringLiteral("ToolBarPager"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(Height);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new RibbonTitleBar(this);
    layout->addWidget(m_titleBar);
    m_pager = new QTabWidget(this);
    m_pager->setObjectName(QStringLiteral("RibbonTabs"));
    m_pager->setDocumentMode(true);
    m_pager->tabBar()->setDrawBase(false);
    m_pager->tabBar()->setExpanding(false);
    m_pager->setAccessibleName(tr("Ribbon"));
    m_pager->tabBar()->setAccessibleName(tr("Ribbon pages"));
    layout->addWidget(m_pager, 1);
    // Watching the tab bar lets resized report moves and resizes of the tab row.
    m_pager->tabBar()->installEventFilter(this);
    // The starting content font is the ribbon's own; fitContent compares later sizes against it.
    m_contentFont = font();
    // The rules find their targets by the object names set in this file, such as ToolBarPager,
    // RibbonTitleBar, CloseButton, RibbonTabs, RibbonPageBody and RibbonGroupCaption; renaming any
    // of them drops its styling.
    SetThemedStyleSheet(this, QStringLiteral(R"(
        #ToolBarPager, #RibbonTitleBar { background: @frame; }
        #RibbonTitle { color: @onFrameText; font-weight: 600; }
        #RibbonTitleBar QToolButton { border: none; border-radius: 0; background: transparent; }
        #RibbonTitleBar QToolButton:hover { background: @frameHover; }
        #RibbonTitleBar QToolButton:checked { background: @frameChecked; }
        #RibbonTitleBar QToolButton:focus { background: @frameHover; }
        #RibbonTitleBar QToolButton::menu-indicator { image: none; width: 0; }
        #RibbonTitleBar #CloseButton:hover { background: @closeHover; }
        #RibbonTabs::pane { border: none; background: @page; }
        #RibbonTabs > QTabBar { background: @frame; }
        #RibbonTabs > QTabBar::tab { color: @onFrameText; background: transparent; border: none;
                                     padding: 4px 16px 5px 16px; margin-left: 2px; }
        #RibbonTabs > QTabBar::tab:selected { background: @selectedTab; color: @selectedTabText; }
        #RibbonTabs > QTabBar::tab:hover:!selected { background: @frameHover; }
        #RibbonTabs > QTabBar::tab:focus { text-decoration: underline; }
        #RibbonPageBody { background: @page; }
        RibbonGroup { border: none; border-right: 1px solid @rule; background: transparent; }
        #RibbonGroupCaption { color: @mutedText; }
        #RibbonPageBody QToolButton { border: 1px solid transparent; border-radius: @radius; padding: 2px 3px;
                                      color: @pageText; background: transparent; }
        #RibbonPageBody QToolButton:hover { background: @buttonHover; border-color: @buttonHoverBorder; }
        #RibbonPageBody QToolButton:pressed, #RibbonPageBody QToolButton:checked { background: @buttonPressed; }
        #RibbonPageBody QToolButton:focus { border-color: @frame; }
        #RibbonPageBody QToolButton:disabled { color: @disabledText; }
        #RibbonPageBody QLabel { color: @pageText; }
        #StatusIndicator { background: @indicator; color: @indicatorText; border-radius: 8px; padding: 0 6px;
                           font-weight: 600; }
        #StatusIndicator:focus { background: @indicatorFocus; }
    )"));
}

QWidget *Ribbon::addPage(const QString &objectName, const QString &caption)
{
    // A page is page, then scroll area, then a body named RibbonPageBody whose row ends in a
    // stretch; addGroup and measureNeeds find the body by that name.
    auto *page = new QWidget;
    page->setObjectName(objectName);
    page->setAccessibleName(caption);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // Groups that do not fit scroll rather than widen the window.
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The vertical bar stays off because the ribbon's height is fixed and fitContent shrinks the
    // font to make pages fit in height.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("RibbonPageBody"));
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    scroll->setWidget(body);
    pageLayout->addWidget(scroll);
    m_pager->addTab(page, caption);
    // The filter turns layout requests from the body into a new fit.
    body->installEventFilter(this);
    scheduleFit();
    return page;
}

RibbonGroup *Ribbon::addGroup(QWidget *page, const QString &caption)
{
    // The page must come from addPage; without a RibbonPageBody child body is null and the next
    // line dereferences it.
    auto *body = page->findChild<QWidget *>(QStringLiteral("RibbonPageBody"));
    auto *row = static_cast<QHBoxLayout *>(body->layout());
    auto *group = new RibbonGroup(caption, body);
    // Inserting before the trailing stretch keeps the groups in order and packed to the left.
    row->insertWidget(row->count() - 1, group);
    return group;
}

int Ribbon::tabRowTop() const
{
    // In the ribbon's coordinates, for controls placed over the tab row.
    return m_pager->y() + m_pager->tabBar()->y();
}

int Ribbon::tabRowHeight() const
{
    return m_pager->tabBar()->height();
}

// A resize fits at once rather than queued, so the resized signal goes out after the font has been
// adapted.
void Ribbon::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitContent();
    Q_EMIT resized();
}

bool Ribbon::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ScreenChangeInternal: // another screen may have another scale
    case QEvent::Show:
        // Queued, since these events can come in bursts; Show matters because the width is zero
        // before the first showing.
        scheduleFit();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool Ribbon::eventFilter(QObject *watched, QEvent *event)
{
    // The m_fitting check stops the layout requests that fitContent's own font changes cause from
    // queueing a further fit.
    if (watched == m_pager->tabBar()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            Q_EMIT resized();
    } else if (event->type() == QEvent::LayoutRequest && !m_fitting) {
        // A page's controls changed (or our own font change arrives): fit again if it matters.
        scheduleFit();
    }
    return QWidget::eventFilter(watched, event);
}

// Several requests before the event loop runs collapse into one fitContent call.
void Ribbon::scheduleFit()
{
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitPending = false;
            fitContent();
        },
        Qt::QueuedConnection);
}

// Keeps the font's unit: a point-sized font gets the size in points, a pixel-sized one the rounded
// size in pixels.
QFont Ribbon::scaledFont(qreal size) const
{
    QFont f = font();
    if (f.pointSizeF() > 0)
        f.setPointSizeF(size);
    else
        f.setPixelSize(qRound(size));
    return f;
}

void Ribbon::applyContentFont(const QFont &f)
{
    m_contentFont = f;
    // Under a style sheet a font set on a parent does not reach its children, so each control gets
    // the size itself; it keeps the rest of its font (the title's weight, say).
    for (QWidget *w : findChildren<QWidget *>()) {
        QFont own = w->font();
        if (f.pointSizeF() > 0)
            own.setPointSizeF(f.pointSizeF());
        else
            own.setPixelSize(f.pixelSize());
        if (own != w->font())
            w->setFont(own);
    }
    // Large icons keep the design size down to the design font size, then shrink with the text.
    const qreal points = f.pointSizeF() > 0 ? f.pointSizeF() : QFontInfo(f).pointSizeF();
    // The cap keeps icons at the design size for larger fonts. Were LargeIconSize 32 and
    // DesignPointSize 9, a 7-point font would give round(32 × 7 / 9) = 25 pixels.
    const int large = qMin(LargeIconSize, qRound(LargeIconSize * points / DesignPointSize));
    for (RibbonButton *b : m_pager->findChildren<RibbonButton *>())
        if (b->buttonSize() == RibbonButton::Large && b->iconSize() != QSize(large, large))
            b->setIconSize(QSize(large, large));
    // Nested layouts keep their cached sizes until the next activation; measuring needs them fresh.
    for (QLayout *l : findChildren<QLayout *>())
        l->invalidate();
}

// Pages without a RibbonPageBody are skipped; the tab row height is taken from its size hint
// because the bar's current height may still be stale.
Ribbon::Needs Ribbon::measureNeeds() const
{
    Needs needs;
    for (int i = 0; i < m_pager->count(); ++i)
        if (auto *body = m_pager->widget(i)->findChild<QWidget *>(QStringLiteral("RibbonPageBody")))
            needs.pages.append(body->minimumSizeHint());
    needs.tabRowHeight = m_pager->tabBar()->sizeHint().height();
    return needs;
}

// Every page must fit the same room, so the page that needs the most decides the size.
bool Ribbon::fits(const Needs &needs) const
{
    // The pages share the ribbon's width and what the title and tab rows leave of its height.
    const QSize room(width(), height() - m_titleBar->height() - needs.tabRowHeight);
    for (const QSize &need : needs.pages)
        if (need.width() > room.width() || need.height() > room.height())
            return false;
    return true;
}

void Ribbon::fitContent()
{
    // Guards against re-entry from the events applyContentFont raises, and against fitting before
    // the ribbon has a width.
    if (m_fitting || width() <= 0)
        return;
    const QFont base = font();
    const bool points = base.pointSizeF() > 0;
    const qreal full = points ? base.pointSizeF() : base.pixelSize();
    const qreal step = points ? 0.25 : 1.0;
    // For a pixel font the minimum is converted at 96 pixels per inch; qMin keeps a font already
    // below the minimum from giving negative steps.
    const qreal minimum = qMin(full, points ? MinimumPointSize : qreal(qRound(MinimumPointSize * 96 / 72)));
    // A 9-point font with a 7-point minimum and 0.25 steps gives 8 steps; the epsilon stops a
    // quotient such as 7.9999 from truncating to 7.
    const int steps = int((full - minimum) / step + 1e-6); // candidate k has the size full - k * step

    // What the pages need at each size is kept while the window's font, the screen's scale and the
    // pages' controls stay the same, so that a resize only picks from it. The needs at the size on
    // show are measured every time: a control that changed its size clears what was kept.
    const Basis basis{base, devicePixelRatioF(), int(findChildren<QWidget *>().size())};
    if (basis != m_basis) {
        m_needs.clear();
        m_basis = basis;
    } else {
        const qreal shown = points ? m_contentFont.pointSizeF() : m_contentFont.pixelSize();
        const Needs needs = measureNeeds();
        // A size not kept yet compares equal by default, so only a real change in measurements
        // clears the cache.
        if (m_needs.value(shown, needs) != needs)
            m_needs.clear();
        m_needs.insert(shown, needs);
    }

    m_fitting = true;
    // Measuring a size not kept yet applies that font, so after the search the last trial size is
    // what is on show.
    auto fitsAt = [&](int k) {
        const qreal size = full - k * step;
        auto known = m_needs.constFind(size);
        if (known == m_needs.cend()) {
            applyContentFont(scaledFont(size));
            known = m_needs.insert(size, measureNeeds());
        }
        return fits(*known);
    };
    // The largest size that fits: the sizes that fit are those from some step on.
    int chosen = 0;
    // The search keeps low as a size that does not fit and high as one that does. With 8 steps and
    // sizes fitting from step 5: mid 4 fails, 6 fits, 5 fits, leaving 5, that is 9 - 1.25 = 7.75
    // points. When even the smallest fails, the smallest is used.
    if (!fitsAt(0)) {
        int low = 0, high = steps;
        if (fitsAt(high)) {
            while (high - low > 1) {
                const int mid = (low + high) / 2;
                if (fitsAt(mid))
                    high = mid;
                else
                    low = mid;
            }
        }
        chosen = high;
    }
    const QFont fitted = scaledFont(full - chosen * step);
    // m_contentFont now holds the last trial font, so the chosen size is applied again only when
    // it differs from that trial.
    const bool changed = m_contentFont != fitted;
    if (changed)
        applyContentFont(fitted);
    // Cleared before the signal so handlers that change layouts can queue a new fit.
    m_fitting = false;
    if (changed)
        Q_EMIT resized(); // controls placed in the tab row fit themselves to the new font
}
