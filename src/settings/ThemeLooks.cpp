/*
 * Turns each entry of the theme list into a Qt look and applies it to the whole application. A
 * small table of base colours, indexed like the theme list, is expanded in two ways: coloursOf
 * builds the style-sheet colours and paletteOf builds a QPalette, using mix, isLight and contrast
 * to derive shades and readable text. LookOfTheme picks the row for an index and falls back to the
 * design look. ApplyTheme installs the style, palette and colours together and records the index
 * that AppliedTheme reports.
 */
#include "settings/ThemeLooks.h"

#include "common/Ribbon.h"
#include "settings/Themes.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <cmath>

namespace {

// The few colours a theme is drawn from; the rest follow from them.
struct ThemeBase
{
    // Name of the Qt style the look is built on; ApplyTheme passes it to RibbonStyle.
    const char *qtStyle;
    // Colours as 0xRRGGBB. QColor(QRgb) ignores the top byte, so every colour derived from these
    // is opaque. frame backs the window chrome, and page is the palette's window and button
    // colour.
    QRgb frame;
    QRgb page;
    QRgb text;
    QRgb base;
    QRgb highlight;
    QRgb highlightText;
    int radius;
};

// In theme-list order; the last entry is the design and keeps its own colours.
constexpr ThemeBase Bases[] = {
    {"Fusion", 0xc5cdd8, 0xeef1f5, 0x2b3340, 0xffffff, 0xf6c65b, 0x1d1d1d, 3}, // 2007 Silver
    {"Fusion", 0x383c42, 0xd7dade, 0x1b1d20, 0xffffff, 0xf0b246, 0x1b1b1b, 3}, // 2007 Obsidian
    {"Fusion", 0xa7c2e6, 0xdde8f6, 0x15428b, 0xffffff, 0xffd35c, 0x15224b, 3}, // 2007 Luna
    {"Fusion", 0x3a6cc6, 0xd5e3f8, 0x0f1f3d, 0xffffff, 0xffc46b, 0x1b1b1b, 2}, // 2003 Blue
    {"Windows", 0x0a246a, 0xd4d0c8, 0x000000, 0xffffff, 0x0a246a, 0xffffff, 0}, // 2003 Classic
    {"Fusion", 0xa4b57a, 0xeceedd, 0x2c3614, 0xffffff, 0xffc46b, 0x1b1b1b, 2}, // 2003 Olive
    {"Fusion", 0x9a9ab6, 0xebebf2, 0x27273c, 0xffffff, 0xffc46b, 0x1b1b1b, 2}, // 2003 Silver
    {"Windows", 0x000000, 0x000000, 0xffffff, 0x000000, 0xffff00, 0x000000, 0}, // Terminal
    {"Fusion", 0x0a55e0, 0xece9d8, 0x000000, 0xffffff, 0x316ac5, 0xffffff, 3}, // Windows XP
    {"Fusion", 0x1c3a5e, 0xf0f0f0, 0x1e1e1e, 0xffffff, 0x3399ff, 0xffffff, 3}, // Windows VISTA
    {"Fusion", 0, 0, 0, 0, 0, 0, 3},                                            // Windows 7 (design)
};
// Ties each theme-list index to the table row at the same position; a length mismatch stops the
// build.
static_assert(std::size(Bases) == Themes.size());

int applied = DesignTheme;

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

bool isLight(const QColor &colour)
{
    // A weighted brightness above 0.55 counts as light. White scores 1.0; a grey of 0.5 on each
    // channel scores 0.5 and counts as dark.
    return 0.299 * colour.redF() + 0.587 * colour.greenF() + 0.114 * colour.blueF() > 0.55;
}

// WCAG contrast ratio of two colours.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Converts each sRGB channel to linear light before weighting the channels by their share
        // of perceived brightness.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The 0.05 offset keeps black from dividing by zero. Ratios run from 1 for the same colour to
    // 21 for white on black (1.05 / 0.05).
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

// Text that reads on the given background: white or the theme's dark text, whichever stands out
// more.
QColor textOn(const QColor &background, const QColor &dark)
{
    const QColor white(Qt::white);
    // On a tie, white wins.
    return contrast(white, background) >= contrast(dark, background) ? white : dark;
}

ThemeColours coloursOf(const ThemeBase &b)
{
    const QColor frame(b.frame), page(b.page), text(b.text), base(b.base), highlight(b.highlight);
    const bool highContrast = frame == page; // one colour everywhere: outlines and inverse video carry it
    ThemeColours t;
    t.frame = frame;
    t.onFrameText = textOn(frame, text);
    // darker(112) divides the brightness by 1.12 and lighter(130) multiplies it by 1.3, so hover
    // moves a light frame down and a dark frame up. With one colour everywhere, the highlight
    // marks hover instead.
    t.frameHover = highContrast ? highlight : isLight(frame) ? frame.darker(112) : frame.lighter(130);
    t.frameChecked = highContrast ? highlight.darker(140) : isLight(frame) ? frame.darker(125) : frame.darker(140);
    // Disabled captions sit 45% of the way from the frame colour toward its text colour.
    t.frameDisabled = mix(frame, t.onFrameText, 0.45);
    t.page = page;
    t.pageText = text;
    t.mutedText = highContrast ? text : mix(text, page, 0.35);
    t.rule = highContrast ? text : mix(page, text, 0.18);
    t.base = base;
    // In high contrast, the button states use fixed colours rather than blends of page and
    // highlight.
    t.buttonHover = highContrast ? QColor(0x40, 0x40, 0x00) : mix(page, highlight, 0.25);
    t.buttonHoverBorder = highContrast ? highlight : mix(page, highlight, 0.6);
    t.buttonPressed = highContrast ? QColor(0x60, 0x60, 0x00) : mix(page, highlight, 0.45);
    t.disabledText = highContrast ? QColor(0xa0, 0xa0, 0xa0) : mix(text, page, 0.55);
    t.statusBar = highContrast ? page : page.darker(104);
    t.statusText = highContrast ? page : mix(page, base, 0.6);
    t.progressTrack = highContrast ? page : isLight(frame) ? frame.darker(160) : frame.darker(125);
    t.progressChunk = highlight;
    t.closeHover = QColor(0xd9, 0x30, 0x2c);
    t.indicator = highContrast ? page : base;
    t.indicatorFocus = highContrast ? highlight.darker(160) : QColor(0xff, 0xe7, 0xb3);
    t.instruction = highContrast ? highlight : isLight(frame) ? text : frame;
    t.toastBack = highContrast ? text : mix(page, text, 0.45);
    t.toastBorder = highContrast ? text : mix(frame, page, 0.4);
    t.toastText = text;
    t.radius = b.radius;
    return t;
}

QPalette paletteOf(const ThemeBase &b, const ThemeColours &t)
{
    const QColor page(b.page), text(b.text), base(b.base);
    // Arguments of QPalette's nine-colour constructor, in order: window text, button, light, dark,
    // mid, text, bright text, base, window. Bright text is replaced by the highlight further down.
    QPalette p(text, page, page.lighter(120), page.darker(160), page.darker(120), text, text, base, page);
    p.setColor(QPalette::AlternateBase, mix(base, page, 0.5));
    p.setColor(QPalette::Highlight, QColor(b.highlight));
    p.setColor(QPalette::HighlightedText, QColor(b.highlightText));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, t.disabledText);
    p.setColor(QPalette::Link, isLight(page) ? t.frame.darker(120) : QColor(b.highlight));
    p.setColor(QPalette::BrightText, QColor(b.highlight));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, t.disabledText);
    // t.frame is b.frame, so this is the same high-contrast test as in coloursOf.
    if (t.frame == page) {
        // Without shades, frames are drawn as outlines in the text colour.
        for (QPalette::ColorRole role : {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow})
            p.setColor(role, text);
    }
    return p;
}

} // namespace

ThemeLook LookOfTheme(int index)
{
    ThemeLook look;
    // Out-of-range indexes and the design entry get the design colours and a default QPalette. For
    // the design entry, ApplyTheme uses the style's standard palette instead.
    if (index < 0 || index >= int(Themes.size()) || index == DesignTheme) {
        look.qtStyle = QLatin1String(Bases[DesignTheme].qtStyle);
        look.colours = DesignColours();
        return look;
    }
    const ThemeBase &b = Bases[index];
    look.qtStyle = QLatin1String(b.qtStyle);
    look.colours = coloursOf(b);
    look.palette = paletteOf(b, look.colours);
    return look;
}

bool ApplyTheme(int index)
{
    // Checked here because LookOfTheme would quietly fall back to the design look; false tells the
    // caller that nothing was applied.
    if (index < 0 || index >= int(Themes.size()))
        return false;
    const ThemeLook look = LookOfTheme(index);
    // The hint timing lives in the application style: every theme keeps it.
    auto *style = new RibbonStyle(look.qtStyle);
    // QApplication takes ownership of the style object.
    QApplication::setStyle(style);
    QApplication::setPalette(index == DesignTheme ? style->standardPalette() : look.palette);
    SetCurrentColours(look.colours);
    // Recorded only after the style, palette and colours are all in place.
    applied = index;
    return true;
}

int AppliedTheme()
{
    return applied;
}
