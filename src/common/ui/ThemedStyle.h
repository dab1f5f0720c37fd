#pragma once
#include <QColor>
#include <QString>

class QWidget;

namespace common {

// The colours every window's style sheet is drawn from. A theme replaces them together; the
// design set is the one in Palette.h.
struct ThemeColours
{
    QColor frame;         // window frames, title rows, the ribbon's tab row
    QColor frameHover;    // a hovered or focused control on the frame
    QColor frameChecked;  // a toggle that is down on the frame
    QColor frameDisabled; // disabled text on the frame
    QColor onFrameText;
    QColor selectedTab; // the selected page tab, which joins the page below it
    QColor selectedTabText;
    QColor page; // pages and panes
    QColor pageText;
    QColor mutedText; // group captions
    QColor rule;      // separators between groups
    QColor base;      // boxes and lists
    QColor buttonHover;
    QColor buttonHoverBorder;
    QColor buttonPressed;
    QColor disabledText;
    QColor statusBar;
    QColor statusText; // the status text panel's background
    QColor progressTrack;
    QColor progressChunk;
    QColor closeHover;
    QColor indicator; // the change indicator's background
    QColor indicatorText;
    QColor indicatorFocus;
    QColor instruction; // task dialog headings
    QColor toastBack;
    QColor toastBorder;
    QColor toastText;
    int radius = 3; // corner rounding of buttons; 0 draws square corners
};

// WCAG contrast ratio of two colours (1 to 21); text needs 4.5 on its background.
double ContrastRatio(const QColor &a, const QColor &b);
// `preferred` when it reads on `background` (4.5:1), else whichever of `fallback`, black and
// white reads best.
QColor ReadableOn(const QColor &background, const QColor &preferred, const QColor &fallback);

// The colours of the windows as designed.
ThemeColours DesignColours();

// The colours in force (the design set until a theme is applied).
const ThemeColours &CurrentColours();

// Puts new colours in force and redraws every themed style sheet with them.
void SetCurrentColours(const ThemeColours &colours);

// Style sheets name colours as @token: @frame, @frameHover, ... (the field names above) and
// @radius for the corner rounding in pixels. Unknown tokens stay as they are.
QString ExpandThemeTokens(const QString &styleSheetTemplate, const ThemeColours &colours);

// Gives a widget a style sheet drawn from the colours in force, redrawn whenever they change.
void SetThemedStyleSheet(QWidget *widget, const QString &styleSheetTemplate);

} // namespace common
