#pragma once
#include <QAbstractButton>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QProxyStyle>
#include <QToolButton>
#include <functional>

class QAbstractItemView;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QMenu;
class QTabWidget;

namespace common {

// Loads the program's icons and pictures (call once before the first window is built).
void InitQuorvaneResources();

} // namespace common

// The application style: hints appear HintShowDelay ms after the pointer rests on a control.
class RibbonStyle : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr int HintShowDelay = 750;
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
namespace common {

// Puts RibbonStyle over the application's style once.
void ApplyHintDelays();

// Hints. A plain hint is one line; a title-and-notes hint shows the title in bold, the notes under
// it, and a footer with "Press F1 for more help.". Both stay on show for HintHideTime ms.
inline constexpr int HintHideTime = 11500;
void SetPlainHint(QWidget *widget, const QString &hint);
// A shortcut given is shown beside the title and told to assistive technology with the notes.
void SetTitleNotesHint(QWidget *widget, const QString &title, const QString &notes, const QKeySequence &shortcut = {});
QString HintTitle(const QWidget *widget); // the hint's (title) text, as set above
QString HintNotes(const QWidget *widget); // the notes of a title-and-notes hint, else empty
// Shows the hints (tool tips) of a menu's entries, and keeps them on show for HintHideTime ms like
// every other hint. An entry whose hint only repeats its caption shows none.
void SetMenuHints(QMenu *menu);
// Shows the hints of a list's or table's cells (their tool-tip data) for HintHideTime ms too.
void SetViewHints(QAbstractItemView *view);

} // namespace common

// A ribbon command button: a large icon above its caption, or a small one beside it. A drop-down
// button opens its menu on a click anywhere on it.
class RibbonButton : public QToolButton
{
    Q_OBJECT

public:
    enum Size { Large, Small };
    RibbonButton(const QString &objectName, const QString &caption, const QIcon &icon, Size size,
                 QWidget *parent = nullptr);
    void setDropDownMenu(QMenu *menu);
    Size buttonSize() const { return m_size; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // A large button's caption in at most two lines, broken at the space nearest the middle.
    QStringList captionLines() const;

    Size m_size;
};

// An on/off switch showing its state caption ("On" / "Off") on the track. To assistive
// technology it is a check box named by its hint.
class RibbonSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    RibbonSwitch(const QString &objectName, const QString &hint, bool on, QWidget *parent = nullptr);
    void setStateCaptions(const QString &onCaption, const QString &offCaption);
    QString onCaption() const { return m_onCaption; }
    QString offCaption() const { return m_offCaption; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QString m_onCaption;
    QString m_offCaption;
};

// The change indicator: a small rounded label in the tab row. Double-clicking it, or pressing
// Enter or Space while it has the focus, emits doubleClicked().
class ChangeIndicator : public QLabel
{
    Q_OBJECT

public:
    ChangeIndicator(const QString &objectName, const QString &hint, QWidget *parent = nullptr);
    // Sets the text and fits the width to it ("0", "-3", "Change").
    void setText(const QString &text);

Q_SIGNALS:
    void doubleClicked();
    void textChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// A group of check boxes laid out in a fixed number of columns, filled top to bottom.
class CheckGroup : public QFrame
{
    Q_OBJECT

public:
    CheckGroup(const QString &objectName, const QString &accessibleName, int columns, QWidget *parent = nullptr);
    void addItem(const QString &text);
    void removeItem(int index);
    int count() const { return int(m_boxes.size()); }
    QString itemText(int index) const;
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    QCheckBox *item(int index) const { return m_boxes.value(index); }

Q_SIGNALS:
    void itemClicked(int index);

private:
    void relayout();

    QGridLayout *m_grid = nullptr;
    QList<QCheckBox *> m_boxes;
    int m_columns;
};

// A captioned tool group of a ribbon page.
class RibbonGroup : public QFrame
{
    Q_OBJECT

public:
    explicit RibbonGroup(const QString &caption, QWidget *parent = nullptr);
    QString caption() const;
    void addWidget(QWidget *widget);
    // A column of small controls stacked top to bottom.
    void addColumn(const QList<QWidget *> &widgets);

private:
    QHBoxLayout *m_content = nullptr;
    QLabel *m_caption = nullptr;
};

// The title row above the tabs: application button, quick-access bar, title and caption buttons.
// Dragging the title moves the window unless moving is locked.
class RibbonTitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonTitleBar(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;
    void setMoveLocked(bool locked) { m_locked = locked; }
    bool isMoveLocked() const { return m_locked; }
    QHBoxLayout *leftArea() const { return m_left; }
    QToolButton *minimizeButton() const { return m_min; }
    QToolButton *maximizeButton() const { return m_max; }
    QToolButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void maximizeRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QHBoxLayout *m_left = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_min = nullptr;
    QToolButton *m_max = nullptr;
    QToolButton *m_close = nullptr;
    bool m_locked = false;
    bool m_manualMove = false;
    QPoint m_pressOffset;
};

// The ribbon: the title row over a pager of tool pages.
//
// The pages keep the design's proportions at any desktop font size and screen scale: when a page
// would not fit the ribbon's width or height in the window's font, the ribbon's own text (and, below
// the design font size, its large icons with it) shrink until every page fits, never below
// MinimumPointSize.
// Where there is room they are the window's font and the design's icons.
class Ribbon : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Height = 158;
    static constexpr qreal DesignPointSize = 8;
    static constexpr qreal MinimumPointSize = 7;
    static constexpr int LargeIconSize = 32;

    explicit Ribbon(QWidget *parent = nullptr);
    RibbonTitleBar *titleBar() const { return m_titleBar; }
    QTabWidget *pager() const { return m_pager; }
    // Adds a page and returns it; its groups go in with addGroup().
    QWidget *addPage(const QString &objectName, const QString &caption);
    RibbonGroup *addGroup(QWidget *page, const QString &caption);
    // The y coordinate and height of the tab row, for widgets placed in it.
    int tabRowTop() const;
    int tabRowHeight() const;
    // The font the ribbon's controls use now.
    QFont contentFont() const { return m_contentFont; }
    // Fits the pages to the ribbon again; it happens by itself on a resize, a font or screen change
    // and a change of the pages' controls.
    void fitContent();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // The ribbon or its tab row changed size.
    void resized();

private:
    struct Basis
    {
        QFont font;
        qreal devicePixelRatio = 0;
        int controls = 0;
        bool operator==(const Basis &) const = default;
    };
    // What the pages and the tab row need in one font size.
    struct Needs
    {
        QList<QSize> pages;
        int tabRowHeight = 0;
        bool operator==(const Needs &) const = default;
    };
    QFont scaledFont(qreal size) const;
    void applyContentFont(const QFont &font);
    Needs measureNeeds() const;
    bool fits(const Needs &needs) const;
    void scheduleFit();

    RibbonTitleBar *m_titleBar = nullptr;
    QTabWidget *m_pager = nullptr;
    QFont m_contentFont;
    Basis m_basis;
    QMap<qreal, Needs> m_needs; // by font size
    bool m_fitting = false;
    bool m_fitPending = false;
};
