#include "common/TextSplit.h"

#include "common/LineFile.h"

QStringList SplitAtSeparator(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return SplitLines(text);
    QString replaced = text;
    replaced.replace(separator, QStringLiteral("\n"));
    return SplitLines(replaced);
}
