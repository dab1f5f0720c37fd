#include "common/TextSplit.h"

#include "common/LineFile.h"

using namespace common;

// "a;b;" split at ";" becomes a, LF, b, LF, which SplitLines breaks into a and b. An empty
// separator skips the replace.
QStringList common::SplitAtSeparator(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return SplitLines(text);
    QString replaced = text;
    replaced.replace(separator, QStringLiteral("\n"));
    return SplitLines(replaced);
}
