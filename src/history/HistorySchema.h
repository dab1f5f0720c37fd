#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

namespace history {

// The history database's schema as a list of steps. Step n turns a database of schema version
// n - 1 into version n; the version a database has reached is stored in it (the table
// quorvane_schema), so opening a database runs exactly the steps it lacks, all in one
// transaction. A released step is never edited: a change to the schema is a new step at the end.
//
// Statements are the same on SQLite and PostgreSQL except for the key column, written {ID}
// (SQLite's row id; an identity column on PostgreSQL), and 64-bit integers, written BIGINT
// (both accept it). Times are milliseconds since 1970 UTC.
struct SchemaStep
{
    int version = 0;
    QStringList statements;
};

// The program's steps, in order; the last one's version is the schema this program writes.
const QVector<SchemaStep> &HistorySchemaSteps();

// `statement` with {ID} written for the driver ("QSQLITE" or "QPSQL").
QString SchemaStatementFor(const QString &statement, const QString &driver);

} // namespace history
