/*
 * Converts between a list of fields and the one-line comma text the header describes. Writing
 * quotes a field only when NeedsQuotes finds a character the reader would split on or strip.
 * Reading is a single forward scan over one index, which the skipBlanks helper shares.
 */
#include "common/CommaText.h"

namespace {

bool IsBlank(QChar c)
{
    // Character 0 is not a blank, so it stays inside a field.
    return c.unicode() >= 1 && c.unicode() <= 32;
}

bool NeedsQuotes(const QString &field)
{
    for (QChar c : field) {
        const char16_t u = c.unicode();
        if ((u >= 1 && u <= 32) || u == u'"' || u == u',')
            return true;
    }
    return false;
}

} // namespace

QString common::ToCommaText(const QStringList &fields)
{
    // Without this case a single empty field would vanish on reading.
    if (fields.size() == 1 && fields.first().isEmpty())
        return QStringLiteral("\"\"");

    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += u',';
        const QString &field = fields.at(i);
        if (NeedsQuotes(field)) {
            text += u'"';
            for (QChar c : field) {
                // Example: He said "hi" is written as "He said ""hi""".
                if (c == u'"')
                    text += u'"';
                text += c;
            }
            text += u'"';
        } else {
            text += field;
        }
    }
    return text;
}

QStringList common::FromCommaText(const QString &text)
{
    QStringList fields;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlank(text.at(i)))
            ++i;
    };

    skipBlanks();
    while (i < n) {
        QString field;
        if (text.at(i) == u'"') {
            ++i;
            while (i < n) {
                const QChar c = text.at(i);
                if (c == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    // Text right after a closing quote is not joined to the field: "ab"cd reads as
                    // the two fields ab and cd.
                    ++i; // closing quote
                    break;
                }
                field += c;
                ++i;
            }
        } else {
            const qsizetype start = i;
            while (i < n && text.at(i) != u',' && !IsBlank(text.at(i)))
                ++i;
            field = text.mid(start, i - start);
        }
        fields.append(field);

        skipBlanks();
        if (i < n && text.at(i) == u',') {
            // Only a comma that is the very last character adds an empty field here: "a," gives a
            // and an empty field, but "a, " gives only a. In "a,,b" the second comma instead
            // yields an empty field through the unquoted branch.
            if (i == n - 1)
                fields.append(QString());
            ++i;
            skipBlanks();
        }
    }
    return fields;
}
