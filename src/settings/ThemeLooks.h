#pragma once
#include "common/ThemedStyle.h"

#include <QPalette>
#include <QString>

// What each entry of the theme list looks like under Qt: a widget style, a palette and the
// colours of the windows' style sheets.
struct ThemeLook
{
    QString qtStyle;      // "Fusion" or "Windows"
    QPalette palette;     // an empty palette: the style's own
    ThemeColours colours;
};

// The look of theme entry `index` (0 to 10, see Themes.h); the design look outside that range.
ThemeLook LookOfTheme(int index);

// Applies theme entry `index` to every window at once: style, palette and style sheets. An index
// outside 0 to 10 changes nothing and returns false.
bool ApplyTheme(int index);

// The entry last applied; the design entry ("Windows 7") until one is.
int AppliedTheme();
