#include "settings/Languages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestText.h"

using namespace settings;

namespace {

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

TEST(Languages, DesignLanguageThenEveryTranslationFileBesideTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir d(dir.path());
    // Without translation files: the design language alone.
    EXPECT_EQ(FindLanguages(dir.path()), QList<LanguageEntry>({{s("English"), QString()}}));
    EXPECT_EQ(FindLanguages(QString()), QList<LanguageEntry>({{s("English"), QString()}}));

    touch(d.filePath(s("de.lng")));
    touch(d.filePath(s("pt_BR.lng")));
    touch(d.filePath(s("fr.ts"))); // not a translation file
    touch(d.filePath(s("notes.txt")));
    ASSERT_TRUE(d.mkdir(s("more")));
    touch(d.filePath(s("more/it.lng"))); // subdirectories are not searched
    ASSERT_TRUE(d.mkdir(s("es.lng")));   // a directory is no file
    const QList<LanguageEntry> expected = {
        {s("English"), QString()},
        {s("Deutsch"), d.absoluteFilePath(s("de.lng"))},
        {s("Português (Brasil)"), d.absoluteFilePath(s("pt_BR.lng"))},
    };
    EXPECT_EQ(FindLanguages(dir.path()), expected);
}

TEST(Languages, NamesOfLanguageIdentifiers)
{
    const QList<QPair<const char *, const char *>> cases = {
        {"de", "Deutsch"},
        {"fr", "Français"},
        {"pt_BR", "Português (Brasil)"},
        {"en_GB", "British English (United Kingdom)"},
        {"zz", "zz"},
        {"Klingon", "Klingon"},
    };
    for (const auto &[id, name] : cases)
        EXPECT_EQ(LanguageNameOf(s(id)).toStdString(), name) << id;
}

// A build tree keeps its translations beside the program; an installed program (bin/ with no
// translation file in it) reads them from share/quorvane/translations beside bin/.
TEST(Languages, TranslationDirectoryBesideTheProgramElseTheInstalledOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(s("build")));
    touch(root.filePath(s("build/de.lng")));
    ASSERT_TRUE(root.mkpath(s("usr/bin")));
    touch(root.filePath(s("usr/bin/notes.txt")));
    ASSERT_TRUE(root.mkpath(s("usr/bin/fr.lng"))); // a directory is no translation file
    ASSERT_TRUE(root.mkpath(s("usr/share/quorvane/translations")));
    touch(root.filePath(s("usr/share/quorvane/translations/de.lng")));
    ASSERT_TRUE(root.mkpath(s("empty/bin")));

    const QList<QPair<QString, QString>> cases = {
        {s("build"), s("build")},
        {s("build/"), s("build")},
        {s("usr/bin"), s("usr/share/quorvane/translations")},
        {s("usr/bin/"), s("usr/share/quorvane/translations")},
        // Neither holds any: the installed place, where the list then finds only English.
        {s("empty/bin"), s("empty/share/quorvane/translations")},
    };
    for (const auto &[exeDir, expected] : cases) {
        EXPECT_EQ(TranslationDirectory(root.filePath(exeDir)), QDir::cleanPath(root.filePath(expected)))
            << exeDir.toStdString();
    }
    // The installed layout lists the installed files.
    const QList<LanguageEntry> installed = {
        {s("English"), QString()},
        {s("Deutsch"), root.absoluteFilePath(s("usr/share/quorvane/translations/de.lng"))},
    };
    EXPECT_EQ(FindLanguages(TranslationDirectory(root.filePath(s("usr/bin")))), installed);
}
