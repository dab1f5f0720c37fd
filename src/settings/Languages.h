#pragma once
#include <QList>
#include <QString>

namespace settings {

// The language list: entry 0 is the language the windows are designed in; then one entry per
// translation file "<language>.lng" (a compiled Qt translation) directly in the program's
// directory, by file name. Each entry shows its language's own name.
struct LanguageEntry
{
    QString name;
    QString file; // empty for the design language
    bool operator==(const LanguageEntry &) const = default;
};

inline constexpr char DesignLanguageName[] = "English";
inline constexpr char TranslationSuffix[] = ".lng";
// The context every translated text is looked up in.
inline constexpr char TranslationContext[] = "Quorvane";

QList<LanguageEntry> FindLanguages(const QString &directory);

// Where an installed program keeps its translation files, relative to the executable's directory
// (/usr/bin/quorvane reads /usr/share/quorvane/translations).
inline constexpr char InstalledTranslationsPath[] = "../share/quorvane/translations";

// The directory the language list is read from: the executable's own directory when translation
// files sit beside it (a build tree or a portable copy), else the installed translation directory.
QString TranslationDirectory(const QString &executableDir);

// The language a file's base name identifies, by its own name: "de" gives "Deutsch", "pt_BR"
// "Português (Brasil)"; a name that identifies no language is shown as it stands.
QString LanguageNameOf(const QString &baseName);

} // namespace settings
