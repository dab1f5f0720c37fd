/*
 * Refuses the empty name and any name holding a listed character: "a/b" fails, while "scan 1.txt"
 * passes.
 */
#include "common/Names.h"

bool common::IsValidName(const QString &name)
{
    if (name.isEmpty())
        return false;
    static const QString refused = QStringLiteral("*,/:;<=>?\\|");
    for (QChar c : name) {
        if (refused.contains(c))
            return false;
    }
    return true;
}
