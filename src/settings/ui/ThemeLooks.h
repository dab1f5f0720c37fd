#pragma once
#include "common/ui/ThemedStyle.h"

#include <QObject>
#include <QPalette>
#include <QString>

#include <functional>

class QDBusVariant;

namespace settings {

// What each entry of the theme list looks like under Qt: a widget style, a palette and the
// colours of the windows' style sheets.
struct ThemeLook
{
    QString qtStyle;  // "Fusion" or "Windows"
    QPalette palette; // an empty palette: the style's own
    common::ThemeColours colours;
};

// The look of theme entry `index` (see Themes.h); the design look outside the list. "System" is
// the dark look on a dark desktop and the design look on a light one.
ThemeLook LookOfTheme(int index);

// Applies theme entry `index` to every window at once: style, palette and style sheets. An index
// outside the list changes nothing and returns false. While "System" is in force, a change of the
// desktop's colour scheme applies it again.
bool ApplyTheme(int index);

// The desktop's colour scheme: Qt's own where it knows it (Qt 6.5 on), else the desktop portal's
// "color-scheme", else the lightness of the desktop's palette.
enum class DesktopScheme { Unknown, Light, Dark };
bool DesktopPrefersDark();
// Puts a source in front of the desktop's (tests); Unknown from it falls through to the desktop.
void SetDesktopSchemeSource(std::function<DesktopScheme()> source);
// The portal's answer, a uint in one or two variants: 1 dark, 2 light, anything else unknown.
DesktopScheme SchemeOfPortalValue(const QVariant &value);

} // namespace settings

// Follows the desktop's colour scheme while "System" is in force: the portal's SettingChanged,
// Qt's colorSchemeChanged where it exists, and the theme change every window is sent.
class SchemeWatcher : public QObject
{
    Q_OBJECT

public:
    static SchemeWatcher *instance();
    void follow(bool on);
    void lookApplied(bool dark);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void portalSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    explicit SchemeWatcher(QObject *parent);
    void desktopChanged();

    bool m_following = false;
    bool m_dark = false;
    bool m_pending = false;
};

namespace settings {

// The entry last applied; the design entry ("Windows 7") until one is.
int AppliedTheme();

} // namespace settings
