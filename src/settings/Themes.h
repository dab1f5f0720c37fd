#pragma once
#include <QLatin1String>
#include <array>

namespace settings {

// The entries of the theme list, in list order, with the style each selects. The windows are
// designed in "Windows 7", which is in force until a theme is applied. Entries are only ever
// appended: a stored index keeps naming the same look.
struct ThemeEntry
{
    QLatin1String caption;
    QLatin1String style;
};

inline constexpr std::array<ThemeEntry, 12> Themes = {{
    {QLatin1String("2007 Silver"), QLatin1String("tsOffice2007Silver")},
    {QLatin1String("2007 Obsidian"), QLatin1String("tsOffice2007Obsidian")},
    {QLatin1String("2007 Luna"), QLatin1String("tsOffice2007Luna")},
    {QLatin1String("2003 Blue"), QLatin1String("tsOffice2003Blue")},
    {QLatin1String("2003 Classic"), QLatin1String("tsOffice2003Classic")},
    {QLatin1String("2003 Olive"), QLatin1String("tsOffice2003Olive")},
    {QLatin1String("2003 Silver"), QLatin1String("tsOffice2003Silver")},
    {QLatin1String("Terminal"), QLatin1String("tsTerminal")},
    {QLatin1String("Windows XP"), QLatin1String("tsWindowsXP")},
    {QLatin1String("Windows VISTA"), QLatin1String("tsWindowsVista")},
    {QLatin1String("Windows 7"), QLatin1String("tsWindows7")},
    // Light or dark as the desktop's colour scheme is, following it while the program runs.
    {QLatin1String("System"), QLatin1String("tsSystem")},
}};
inline constexpr int TerminalTheme = 7;
inline constexpr int DesignTheme = 10;
inline constexpr int SystemTheme = 11;

} // namespace settings
