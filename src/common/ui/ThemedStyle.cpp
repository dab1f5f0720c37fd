/*
 * Keeps the program's current theme colours and turns style-sheet templates into style sheets: in
 * a template, "@token" names a colour and ExpandThemeTokens replaces it with that colour's hex
 * text, while "@radius" becomes a pixel length. SetThemedStyleSheet stores each widget's template
 * in a dynamic property before applying it, so that SetCurrentColours can later re-expand the
 * template of every widget holding one. The contrast helpers pick text colours readable on a given
 * background.
 */
#include "common/ui/ThemedStyle.h"

#include "common/ui/Palette.h"

#include <QApplication>
#include <QHash>
#include <QWidget>

#include <cmath>

using namespace common;

namespace {

// Name of the dynamic property holding a widget's unexpanded template; a widget that has it is
// re-themed by SetCurrentColours.
const char TemplateProperty[] = "qrvnStyleTemplate";

// QColor parses the hex text from Palette; text it cannot parse gives an invalid colour.
QColor c(QLatin1String hex)
{
    return QColor(QString(hex));
}

// Starts from the design colours on first use. It is shared by every caller and replaced as a
// whole by SetCurrentColours.
ThemeColours &current()
{
    static ThemeColours colours = DesignColours();
    return colours;
}

QString hex(const QColor &colour)
{
    // HexRgb leaves out alpha, giving "#rrggbb".
    return colour.name(QColor::HexRgb);
}

} // namespace

// Relative-luminance contrast. Each channel is made linear and weighted, then 0.05 is added to
// each luminance, and the lighter is divided by the darker. The ratio therefore runs from 1 for
// equal colours to 21 for black on white ((1 + 0.05) / (0 + 0.05)), and the order of the arguments
// does not matter.
double common::ContrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

QColor common::ReadableOn(const QColor &background, const QColor &preferred, const QColor &fallback)
{
    // 4.5 is the bar a text colour must reach against its background.
    if (ContrastRatio(preferred, background) >= 4.5)
        return preferred;
    // The fallback stands unless it also falls below 4.5. In that case black, then white, replaces
    // the best colour so far when its contrast beats it by more than 0.01. On a white background
    // black (21) wins, and white (1) then cannot beat it.
    QColor best = fallback;
    for (const QColor &candidate : {QColor(Qt::black), QColor(Qt::white)}) {
        if (ContrastRatio(candidate, background) > ContrastRatio(best, background) + 0.01 &&
            ContrastRatio(fallback, background) < 4.5)
            best = candidate;
    }
    return best;
}

// Colours not taken from Palette are fixed here. radius is the corner radius in pixels that
// "@radius" expands to.
ThemeColours common::DesignColours()
{
    ThemeColours t;
    t.frame = c(Palette::Frame);
    t.frameHover = c(Palette::FrameHover);
    t.frameChecked = QColor(0x1d, 0x3f, 0x73);
    t.frameDisabled = c(Palette::FrameDisabled);
    t.onFrameText = c(Palette::OnFrameText);
    t.selectedTab = c(Palette::Page);
    t.selectedTabText = c(Palette::Frame);
    t.page = c(Palette::Page);
    t.pageText = c(Palette::PageText);
    t.mutedText = QColor(0x5d, 0x68, 0x76);
    t.rule = QColor(0xd3, 0xd8, 0xde);
    t.base = QColor(0xff, 0xff, 0xff);
    t.buttonHover = QColor(0xdc, 0xe7, 0xf5);
    t.buttonHoverBorder = QColor(0xb3, 0xc8, 0xe4);
    t.buttonPressed = QColor(0xc3, 0xd6, 0xef);
    t.disabledText = QColor(0x9a, 0xa3, 0xad);
    t.statusBar = c(Palette::StatusBar);
    t.statusText = c(Palette::StatusText);
    t.progressTrack = c(Palette::ProgressTrack);
    t.progressChunk = c(Palette::ProgressChunk);
    t.closeHover = c(Palette::CloseHover);
    t.indicator = QColor(0xff, 0xff, 0xff);
    t.indicatorText = c(Palette::Frame);
    t.indicatorFocus = QColor(0xff, 0xe7, 0xb3);
    t.instruction = c(Palette::Instruction);
    t.toastBack = c(Palette::ToastBack);
    t.toastBorder = c(Palette::ToastBorder);
    t.toastText = c(Palette::ToastText);
    t.radius = 3;
    return t;
}

const ThemeColours &common::CurrentColours()
{
    return current();
}

QString common::ExpandThemeTokens(const QString &styleSheetTemplate, const ThemeColours &colours)
{
    // Maps each token name to a pointer-to-member of ThemeColours and is built once. radius is
    // handled separately because it is a number, not a colour.
    static const QHash<QString, QColor ThemeColours::*> tokens = {
        {QStringLiteral("frame"), &ThemeColours::frame},
        {QStringLiteral("frameHover"), &ThemeColours::frameHover},
        {QStringLiteral("frameChecked"), &ThemeColours::frameChecked},
        {QStringLiteral("frameDisabled"), &ThemeColours::frameDisabled},
        {QStringLiteral("onFrameText"), &ThemeColours::onFrameText},
        {QStringLiteral("selectedTab"), &ThemeColours::selectedTab},
        {QStringLiteral("selectedTabText"), &ThemeColours::selectedTabText},
        {QStringLiteral("page"), &ThemeColours::page},
        {QStringLiteral("pageText"), &ThemeColours::pageText},
        {QStringLiteral("mutedText"), &ThemeColours::mutedText},
        {QStringLiteral("rule"), &ThemeColours::rule},
        {QStringLiteral("base"), &ThemeColours::base},
        {QStringLiteral("buttonHover"), &ThemeColours::buttonHover},
        {QStringLiteral("buttonHoverBorder"), &ThemeColours::buttonHoverBorder},
        {QStringLiteral("buttonPressed"), &ThemeColours::buttonPressed},
        {QStringLiteral("disabledText"), &ThemeColours::disabledText},
        {QStringLiteral("statusBar"), &ThemeColours::statusBar},
        {QStringLiteral("statusText"), &ThemeColours::statusText},
        {QStringLiteral("progressTrack"), &ThemeColours::progressTrack},
        {QStringLiteral("progressChunk"), &ThemeColours::progressChunk},
        {QStringLiteral("closeHover"), &ThemeColours::closeHover},
        {QStringLiteral("indicator"), &ThemeColours::indicator},
        {QStringLiteral("indicatorText"), &ThemeColours::indicatorText},
        {QStringLiteral("indicatorFocus"), &ThemeColours::indicatorFocus},
        {QStringLiteral("instruction"), &ThemeColours::instruction},
        {QStringLiteral("toastBack"), &ThemeColours::toastBack},
        {QStringLiteral("toastBorder"), &ThemeColours::toastBorder},
        {QStringLiteral("toastText"), &ThemeColours::toastText},
    };
    QString out;
    out.reserve(styleSheetTemplate.size());
    // Characters other than '@' are copied one by one.
    for (qsizetype i = 0; i < styleSheetTemplate.size();) {
        const QChar ch = styleSheetTemplate.at(i);
        if (ch != QLatin1Char('@')) {
            out.append(ch);
            ++i;
            continue;
        }
        // A token runs over the letters and digits after '@', so "@frameHover;" gives "frameHover"
        // and stops at ';'.
        qsizetype end = i + 1;
        while (end < styleSheetTemplate.size() && styleSheetTemplate.at(end).isLetterOrNumber())
            ++end;
        const QString name = styleSheetTemplate.mid(i + 1, end - i - 1);
        if (name == QLatin1String("radius"))
            out.append(QString::number(colours.radius) + QLatin1String("px"));
        else if (const auto it = tokens.constFind(name); it != tokens.cend())
            out.append(hex(colours.*(it.value())));
        else
            out.append(styleSheetTemplate.mid(i, end - i));
        // end always lies past i, so the scan moves forward and never reads a token twice.
        i = end;
    }
    return out;
}

void common::SetThemedStyleSheet(QWidget *widget, const QString &styleSheetTemplate)
{
    // The template is stored before it is applied, so a later change of colours can expand it
    // again.
    widget->setProperty(TemplateProperty, styleSheetTemplate);
    widget->setStyleSheet(ExpandThemeTokens(styleSheetTemplate, current()));
}

void common::SetCurrentColours(const ThemeColours &colours)
{
    // Only widgets alive now that carry the property are updated. Widgets themed later expand
    // their templates against current(), which already holds the new colours.
    current() = colours;
    // allWidgets covers every widget of the application, hidden ones included.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        const QVariant styleTemplate = widget->property(TemplateProperty);
        if (styleTemplate.isValid())
            widget->setStyleSheet(ExpandThemeTokens(styleTemplate.toString(), colours));
    }
}
