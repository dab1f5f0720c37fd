#pragma once
#include <QString>
#include <QStringList>

namespace common {

// The one-line text form of a short list of fields, used by report rows, e-mail rows, MAC
// library entries, port entries and statistics rows.
//
// Writing: no fields give the empty text; one empty field gives "" (two double quotes).
// Otherwise the fields are joined by ","; a field holding a space, a character 1..31, a double
// quote or a "," is enclosed in double quotes with inner double quotes doubled; every other
// field, the empty one included, is written as it stands.
//
// Reading: characters 1..32 between fields are skipped and separate fields as a "," does.
// A field starting with a double quote runs to the next undoubled double quote (or to the end
// when none closes it); any other field runs up to a ",", a character 1..32 or the end.
// A "," that is the very last character adds one more, empty, field.
//
// A row whose fields hold no CR or LF reads back exactly as written.
QString ToCommaText(const QStringList &fields);
QStringList FromCommaText(const QString &text);

} // namespace common
