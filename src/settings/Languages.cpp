#include "settings/Languages.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

QString LanguageNameOf(const QString &baseName)
{
    const QLocale locale(baseName);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return baseName;
    QString name = QLocale::languageToString(locale.language());
    // Only a name that spells out a territory ("pt_BR") shows it.
    if (baseName.contains(QLatin1Char('_')) || baseName.contains(QLatin1Char('-')))
        name += QStringLiteral(" (%1)").arg(QLocale::territoryToString(locale.territory()));
    return name;
}

QList<LanguageEntry> FindLanguages(const QString &directory)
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

QString TranslationDirectory(const QString &executableDir)
{
    const QDir dir(executableDir);
    if (!dir.entryList({QStringLiteral("*") + QLatin1String(TranslationSuffix)}, QDir::Files).isEmpty())
        return dir.absolutePath();
    return QDir::cleanPath(dir.absoluteFilePath(QLatin1String(InstalledTranslationsPath)));
}
