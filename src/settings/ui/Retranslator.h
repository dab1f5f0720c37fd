#pragma once
#include <QString>

class QObject;

// Switching languages for every window at once.
//
// Windows are built with their texts in the design language. At a language change each window
// looks up, for every user text of its widgets and actions (captions, titles, hints, accessible
// names and descriptions, prompts, tab and list-header captions), the text it was built with in
// the translation, and shows the result; back in the design language the built texts return.
// A text the program sets later is taken as the new built text. Texts that serve as keys stay
// as they are: the host list and its column captions (also as visible-column entries), the
// History menu, and the device-type menus with their entries. Any object with the property
// "qrvnKeepText" set to true keeps its texts, with everything inside it.

namespace settings {

// Installs the compiled translation `file` (empty: back to the design language) and retranslates
// every window before returning. False, with nothing changed, when the file does not load.
bool SwitchLanguage(const QString &file);

// The translation file in force, empty for the design language.
QString CurrentLanguageFile();

// Retranslates one window tree; run on every LanguageChange a window receives.
void RetranslateTree(QObject *root);

} // namespace settings
