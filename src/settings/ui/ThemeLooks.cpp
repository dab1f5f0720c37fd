#include "settings/ui/ThemeLooks.h"

#include "common/ui/Ribbon.h"
#include "settings/Themes.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>

#include <cmath>

using namespace settings;

namespace {

const char PortalService[] = "org.freedesktop.portal.Desktop";
const char PortalPath[] = "/org/freedesktop/portal/desktop";
const char PortalSettings[] = "org.freedesktop.portal.Settings";

// The few colours a theme is drawn from; the rest follow from them.
struct ThemeBase
{
    const char *qtStyle;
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
    {"Fusion", 0xc5cdd8, 0xeef1f5, 0x2b3340, 0xffffff, 0xf6c65b, 0x1d1d1d, 3},  // 2007 Silver
    {"Fusion", 0x383c42, 0xd7dade, 0x1b1d20, 0xffffff, 0xf0b246, 0x1b1b1b, 3},  // 2007 Obsidian
    {"Fusion", 0xa7c2e6, 0xdde8f6, 0x15428b, 0xffffff, 0xffd35c, 0x15224b, 3},  // 2007 Luna
    {"Fusion", 0x3a6cc6, 0xd5e3f8, 0x0f1f3d, 0xffffff, 0xffc46b, 0x1b1b1b, 2},  // 2003 Blue
    {"Windows", 0x0a246a, 0xd4d0c8, 0x000000, 0xffffff, 0x0a246a, 0xffffff, 0}, // 2003 Classic
    {"Fusion", 0xa4b57a, 0xeceedd, 0x2c3614, 0xffffff, 0xffc46b, 0x1b1b1b, 2},  // 2003 Olive
    {"Fusion", 0x9a9ab6, 0xebebf2, 0x27273c, 0xffffff, 0xffc46b, 0x1b1b1b, 2},  // 2003 Silver
    {"Windows", 0x000000, 0x000000, 0xffffff, 0x000000, 0xffff00, 0x000000, 0}, // Terminal
    {"Fusion", 0x0a55e0, 0xece9d8, 0x000000, 0xffffff, 0x316ac5, 0xffffff, 3},  // Windows XP
    {"Fusion", 0x1c3a5e, 0xf0f0f0, 0x1e1e1e, 0xffffff, 0x3399ff, 0xffffff, 3},  // Windows VISTA
    {"Fusion", 0, 0, 0, 0, 0, 0, 3},                                            // Windows 7 (design)
    {"Fusion", 0, 0, 0, 0, 0, 0, 3},                                            // System: one of the two below
};
// "System" on a dark desktop; on a light one it is the design look.
constexpr ThemeBase SystemDark = {"Fusion", 0x1f2329, 0x2b3038, 0xe6e9ee, 0x1d2127, 0x3d7bd9, 0xffffff, 3};
static_assert(std::size(Bases) == Themes.size());

int applied = DesignTheme;

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

bool isLight(const QColor &colour)
{
    return 0.299 * colour.redF() + 0.587 * colour.greenF() + 0.114 * colour.blueF() > 0.55;
}

// Text that reads on the given background: white or the theme's dark text, whichever stands out
// more.
QColor textOn(const QColor &background, const QColor &dark)
{
    const QColor white(Qt::white);
    return common::ContrastRatio(white, background) >= common::ContrastRatio(dark, background) ? white : dark;
}

common::ThemeColours coloursOf(const ThemeBase &b)
{
    const QColor frame(b.frame), page(b.page), text(b.text), base(b.base), highlight(b.highlight);
    const bool highContrast = frame == page; // one colour everywhere: outlines and inverse video carry it
    common::ThemeColours t;
    t.frame = frame;
    t.onFrameText = textOn(frame, text);
    // The selected tab joins the page: its caption in the frame colour where that reads on the
    // page, else in the page's text; high contrast marks it in the highlight colour.
    t.selectedTab = page;
    t.selectedTabText = highContrast ? highlight : common::ReadableOn(page, frame, text);
    t.frameHover = highContrast ? highlight : isLight(frame) ? frame.darker(112) : frame.lighter(130);
    t.frameChecked = highContrast ? highlight.darker(140) : isLight(frame) ? frame.darker(125) : frame.darker(140);
    t.frameDisabled = mix(frame, t.onFrameText, 0.45);
    t.page = page;
    t.pageText = text;
    t.mutedText = highContrast ? text : common::ReadableOn(page, mix(text, page, 0.35), text);
    t.rule = highContrast ? text : mix(page, text, 0.18);
    t.base = base;
    t.buttonHover = highContrast ? QColor(0x40, 0x40, 0x00) : mix(page, highlight, 0.25);
    t.buttonHoverBorder = highContrast ? highlight : mix(page, highlight, 0.6);
    t.buttonPressed = highContrast ? QColor(0x60, 0x60, 0x00) : mix(page, highlight, 0.45);
    t.disabledText = highContrast ? QColor(0xa0, 0xa0, 0xa0) : mix(text, page, 0.55);
    t.statusBar = highContrast ? page : page.darker(104);
    t.statusText = highContrast ? page : mix(page, base, 0.6);
    // The bar's percentage is written across the track in the frame's text colour.
    t.progressTrack = highContrast ? page : isLight(frame) ? frame.darker(112) : frame.darker(125);
    if (!highContrast && common::ContrastRatio(t.onFrameText, t.progressTrack) < 4.5)
        t.progressTrack = frame;
    // The percentage crosses the filled part too: the fill is shaded until the text reads on it.
    t.progressChunk = highlight;
    for (int i = 0; i < 12 && common::ContrastRatio(t.onFrameText, t.progressChunk) < 4.5; ++i)
        t.progressChunk = isLight(t.onFrameText) ? t.progressChunk.darker(115) : t.progressChunk.lighter(115);
    t.closeHover = QColor(0xd9, 0x30, 0x2c);
    t.indicator = highContrast ? page : base;
    t.indicatorText = highContrast ? text : common::ReadableOn(t.indicator, frame, text);
    t.indicatorFocus = highContrast ? highlight.darker(160) : QColor(0xff, 0xe7, 0xb3);
    // Task dialog headings stand on the dialog's base colour.
    t.instruction = highContrast ? highlight : common::ReadableOn(base, isLight(frame) ? text : frame, text);
    t.toastBack = highContrast ? text : mix(page, text, 0.45);
    t.toastBorder = highContrast ? text : mix(frame, page, 0.4);
    t.toastText = text;
    t.radius = b.radius;
    return t;
}

QPalette paletteOf(const ThemeBase &b, const common::ThemeColours &t)
{
    const QColor page(b.page), text(b.text), base(b.base);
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
    if (t.frame == page) {
        // Without shades, frames are drawn as outlines in the text colour.
        for (QPalette::ColorRole role :
             {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow})
            p.setColor(role, text);
    }
    return p;
}

std::function<DesktopScheme()> &schemeSource()
{
    static std::function<DesktopScheme()> source;
    return source;
}

// The desktop portal's "color-scheme" (GNOME, KDE and others): 1 prefers dark, 2 prefers light,
// 0 has no preference. A desktop without the portal answers at once that there is none.
DesktopScheme PortalColourScheme()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return DesktopScheme::Unknown;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(PortalService),
                                                       QString::fromLatin1(PortalPath),
                                                       QString::fromLatin1(PortalSettings), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 300);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return DesktopScheme::Unknown;
    return SchemeOfPortalValue(reply.arguments().constFirst());
}

// What the desktop's own palette looks like, read with the program's palette taken away.
bool PlatformPaletteIsDark()
{
    const QPalette ours = QGuiApplication::palette();
    QApplication::setPalette(QPalette());
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    QApplication::setPalette(ours);
    return dark;
}

} // namespace

DesktopScheme settings::SchemeOfPortalValue(const QVariant &value)
{
    QVariant v = value;
    // The portal wraps the value in one or two variants.
    for (int depth = 0; depth < 3 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>();
         ++depth)
        v = qvariant_cast<QDBusVariant>(v).variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    if (!ok)
        return DesktopScheme::Unknown;
    return scheme == 1 ? DesktopScheme::Dark : scheme == 2 ? DesktopScheme::Light : DesktopScheme::Unknown;
}

SchemeWatcher *SchemeWatcher::instance()
{
    static SchemeWatcher *watcher = [] {
        auto *w = new SchemeWatcher(qApp);
        return w;
    }();
    return watcher;
}

SchemeWatcher::SchemeWatcher(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, &SchemeWatcher::desktopChanged);
#endif
    QDBusConnection::sessionBus().connect(QString::fromLatin1(PortalService), QString::fromLatin1(PortalPath),
                                          QString::fromLatin1(PortalSettings), QStringLiteral("SettingChanged"), this,
                                          SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
}

void SchemeWatcher::follow(bool on)
{
    m_following = on;
}

void SchemeWatcher::lookApplied(bool dark)
{
    m_dark = dark;
}

bool SchemeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // The desktop's theme changed (not a palette the program set): every window is told.
    if (event->type() == QEvent::ThemeChange && m_following)
        desktopChanged();
    return QObject::eventFilter(watched, event);
}

void SchemeWatcher::portalSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &)
{
    if (nameSpace == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
        desktopChanged();
}

void SchemeWatcher::desktopChanged()
{
    if (!m_following || m_pending)
        return;
    m_pending = true;
    // Once for the burst of events a theme change sends to every window.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            if (m_following && AppliedTheme() == SystemTheme && DesktopPrefersDark() != m_dark)
                ApplyTheme(SystemTheme);
        },
        Qt::QueuedConnection);
}

namespace {

ThemeLook lookOf(int index, bool systemDark)
{
    ThemeLook look;
    if (index == SystemTheme && systemDark) {
        look.qtStyle = QLatin1String(SystemDark.qtStyle);
        look.colours = coloursOf(SystemDark);
        look.palette = paletteOf(SystemDark, look.colours);
        return look;
    }
    if (index < 0 || index >= int(Themes.size()) || index == DesignTheme || index == SystemTheme) {
        look.qtStyle = QLatin1String(Bases[DesignTheme].qtStyle);
        look.colours = common::DesignColours();
        return look;
    }
    const ThemeBase &b = Bases[index];
    look.qtStyle = QLatin1String(b.qtStyle);
    look.colours = coloursOf(b);
    look.palette = paletteOf(b, look.colours);
    return look;
}

} // namespace

ThemeLook settings::LookOfTheme(int index)
{
    return lookOf(index, index == SystemTheme && DesktopPrefersDark());
}

bool settings::ApplyTheme(int index)
{
    if (index < 0 || index >= int(Themes.size()))
        return false;
    SchemeWatcher::instance()->follow(index == SystemTheme);
    const bool systemDark = index == SystemTheme && DesktopPrefersDark();
    const ThemeLook look = lookOf(index, systemDark);
    // The hint timing lives in the application style: every theme keeps it.
    auto *style = new RibbonStyle(look.qtStyle);
    QApplication::setStyle(style);
    QApplication::setPalette(look.palette.resolveMask() == 0 ? style->standardPalette() : look.palette);
    common::SetCurrentColours(look.colours);
    applied = index;
    SchemeWatcher::instance()->lookApplied(systemDark);
    return true;
}

void settings::SetDesktopSchemeSource(std::function<DesktopScheme()> source)
{
    schemeSource() = std::move(source);
}

bool settings::DesktopPrefersDark()
{
    if (schemeSource()) {
        const DesktopScheme scheme = schemeSource()();
        if (scheme != DesktopScheme::Unknown)
            return scheme == DesktopScheme::Dark;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return true;
    case Qt::ColorScheme::Light:
        return false;
    default:
        break;
    }
#endif
    switch (PortalColourScheme()) {
    case DesktopScheme::Dark:
        return true;
    case DesktopScheme::Light:
        return false;
    case DesktopScheme::Unknown:
        break;
    }
    return PlatformPaletteIsDark();
}

int settings::AppliedTheme()
{
    return applied;
}
