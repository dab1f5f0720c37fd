#include "settings/Languages.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

using namespace settings;

QString settings::LanguageNameOf(const QString &baseName)
{
    const QLocale locale(baseName);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return baseName;
    // Each language is listed by its own name, as a speaker of it looks for it ("Deutsch").
    QString name = locale.nativeLanguageName();
    if (name.isEmpty())
        name = QLocale::languageToString(locale.language());
    // Only a name that spells out a territory ("pt_BR") shows it.
    if (baseName.contains(QLatin1Char('_')) || baseName.contains(QLatin1Char('-'))) {
        QString territory = locale.nativeTerritoryName();
        if (territory.isEmpty())
            territory = QLocale::territoryToString(locale.territory());
        name += QStringLiteral(" (%1)").arg(territory);
    }
    // Lists start each entry with a capital, whatever the language's own spelling ("français").
    if (!name.isEmpty())
        name[0] = locale.toUpper(name.left(1)).at(0);
    return name;
}

QList<LanguageEntry> settings::FindLanguages(const QString &directory)
{
    QList<LanguageEntry> entries = {{QString::fromLatin1(DesignLanguageName), QString()}};
    if (directory.isEmpty())
        return entries;
    const QDir dir(directory);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*") + QLatin1String(TranslationSuffix)},
                                                  QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &file : files)
        entries.append({LanguageNameOf(file.completeBaseName()), file.absoluteFilePath()});
    return entries;
}

QString settings::TranslationDirectory(const QString &executableDir)
{
    const QDir dir(executableDir);
    if (!dir.entryList({QStringLiteral("*") + QLatin1String(TranslationSuffix)}, QDir::Files).isEmpty())
        return dir.absolutePath();
    return QDir::cleanPath(dir.absoluteFilePath(QLatin1String(InstalledTranslationsPath)));
}
