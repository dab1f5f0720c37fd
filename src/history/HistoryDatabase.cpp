/*
 * Stores scan records in an SQLite file or a PostgreSQL database and reads them back as device
 * inventories, new-device lists and per-device histories. open connects, checks an SQLite file and
 * sets it aside if damaged, then has migrate bring the schema to the last SchemaStep's version in
 * one write transaction; every public operation opens on demand. Writing operations run between
 * beginWrite and commit. Any SqlFailure thrown by Exec, ExecText or prepared unwinds to the
 * operation's catch, where a write is rolled back and the failure plus a HintFor text becomes the
 * returned message. record matches each host to a device by MAC, then by address, batches its
 * writes through prepared statements cached by key and row count, and reports the devices it
 * created.
 */
#include "history/HistoryDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimeZone>

#include <atomic>

using namespace history;

namespace {

// An SQL statement failed: thrown inside this file only, caught by every public operation,
// which rolls back and returns the message.
struct SqlFailure
{
    QString detail;
    // HintFor reads this as an SQLite result code in digits or as a PostgreSQL SQLSTATE text.
    QString nativeCode;
};

SqlFailure FailureOf(const QSqlError &error)
{
    // The database's own wording is preferred; Qt's combined text is the fallback when the driver
    // gave none.
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.text().trimmed();
    return {detail, error.nativeErrorCode()};
}

void Exec(QSqlQuery &query)
{
    // Throwing instead of returning false lets callers chain statements inside one try and leave
    // on the first failure.
    if (!query.exec())
        throw FailureOf(query.lastError());
}

void ExecText(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw FailureOf(query.lastError());
}

// Text for a NOT NULL column: Qt binds a null QString as NULL.
QVariant Text(const QString &text)
{
    // Example: a host with no name holds a null QString; it is bound as an empty text, so a NOT
    // NULL column accepts it.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QVariant NullText()
{
    // A null QVariant of string type binds as SQL NULL. It is used for a device without a MAC,
    // which the queries find with mac IS NULL.
    return QVariant(QMetaType::fromType<QString>());
}

QDateTime FromMs(qint64 ms)
{
    // Times are stored as milliseconds since the epoch and come back as UTC.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// SQLite's result codes that mean the file itself is damaged: SQLITE_CORRUPT, SQLITE_NOTADB.
bool IsDamage(const QString &nativeCode)
{
    // Only the low byte is compared, so an extended result code whose primary code is 11 or 26
    // also counts as damage.
    const int code = nativeCode.toInt() & 0xff;
    return code == 11 || code == 26;
}

// How to fix what the database said, for the message.
QString HintFor(const SqlFailure &failure, bool postgres)
{
    // PostgreSQL codes are matched by exact value or by class prefix. Anything unmatched points at
    // the server's log.
    if (postgres) {
        const QString &state = failure.nativeCode;
        if (state == QLatin1String("53100"))
            return QStringLiteral("the server's disk is full: free space on it");
        if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
            return QStringLiteral("the connection to the server failed: check that it is running and reachable");
        if (state.startsWith(QLatin1String("28")) || state.startsWith(QLatin1String("42501")))
            return QStringLiteral("the server refused the user: check the user name, password and rights");
        if (state.startsWith(QLatin1String("40")))
            return QStringLiteral("another writer got in the way: try again");
        return QStringLiteral("check the server's log");
    }
    // Extended SQLite codes are reduced to their primary code by the low byte before the switch.
    switch (failure.nativeCode.toInt() & 0xff) {
    case 13: // SQLITE_FULL
        return QStringLiteral("the disk is full: free some space");
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("another program holds the database locked: close it or wait for it");
    case 8: // SQLITE_READONLY
        return QStringLiteral("the file cannot be written: check its permissions and its folder's");
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("the file cannot be opened: check that its folder exists and can be written");
    case 10: // SQLITE_IOERR
        return QStringLiteral("reading or writing the file failed: check the disk");
    default:
        return QStringLiteral("check the file and the disk");
    }
}

QString NewConnectionName()
{
    // The counter is atomic, so instances made on different threads still get distinct names. Qt
    // keys its connections by that name.
    static std::atomic<int> counter{0};
    return QStringLiteral("quorvane-history-%1").arg(++counter);
}

// MAC text as the device key: six bytes in any of the usual spellings, not all zero (no MAC
// found) and not broadcast; else empty.
QString DeviceMac(const QString &text)
{
    QString hex;
    // Separators may appear anywhere and letter case is ignored. Example: "00:1a:2b:3c:4d:5e" and
    // "001A.2B3C.4D5E" both give "00-1A-2B-3C-4D-5E". Any other character gives an empty result.
    for (QChar c : text) {
        if (c == QLatin1Char('-') || c == QLatin1Char(':') || c == QLatin1Char('.'))
            continue;
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return {};
        hex += c.toUpper();
    }
    // A count other than twelve hex digits also gives an empty result, as do the all-zero and
    // all-F values.
    if (hex.size() != 12 || hex == QLatin1String("000000000000") || hex == QLatin1String("FFFFFFFFFFFF"))
        return {};
    QString mac;
    for (int i = 0; i < 12; i += 2) {
        if (i)
            mac += QLatin1Char('-');
        mac += hex.mid(i, 2);
    }
    return mac;
}

// Dotted IPv4 as the host list writes it: four decimal numbers 0 to 255 (the short forms that
// inet_aton also takes, such as "192.0.2", are not a host's address).
bool IsDottedQuad(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

// The order matches the indices DeviceRow::read uses, 0 to 11.
const char DeviceColumns[] = "id, mac, address, name, vendor, device_type, sub_type, first_seen, last_seen, "
                             "scan_count, first_scan_id, last_scan_id";

} // namespace

QString history::DeviceMacKey(const QString &text)
{
    return DeviceMac(text);
}

// A device as record works on it in memory. created marks a device made by this scan. The two
// lists gather the addresses and names this scan saw for it, for the new-device report.
struct HistoryDatabase::DeviceRow
{
    qint64 id = 0;
    QString mac;
    QString address;
    QString name;
    QString vendor;
    QString deviceType;
    QString subType;
    qint64 firstSeen = 0;
    qint64 lastSeen = 0;
    int scanCount = 0;
    qint64 firstScanId = 0;
    qint64 lastScanId = 0;
    bool created = false;
    QStringList addressesThisScan;
    QStringList namesThisScan;

    static DeviceRow read(const QSqlQuery &q)
    {
        DeviceRow row;
        row.id = q.value(0).toLongLong();
        // A NULL mac reads as a null QString, which marks an address-only device.
        row.mac = q.value(1).isNull() ? QString() : q.value(1).toString();
        row.address = q.value(2).toString();
        row.name = q.value(3).toString();
        row.vendor = q.value(4).toString();
        row.deviceType = q.value(5).toString();
        row.subType = q.value(6).toString();
        row.firstSeen = q.value(7).toLongLong();
        row.lastSeen = q.value(8).toLongLong();
        row.scanCount = q.value(9).toInt();
        row.firstScanId = q.value(10).toLongLong();
        row.lastScanId = q.value(11).toLongLong();
        return row;
    }
};

// Nothing connects here. The connection name is unique per instance, so each database has its own
// Qt connection.
HistoryDatabase::HistoryDatabase(DatabaseLocation location, QVector<SchemaStep> steps)
    : m_location(std::move(location)), m_steps(std::move(steps)), m_connectionName(NewConnectionName())
{
}

HistoryDatabase::~HistoryDatabase()
{
    close();
}

QSqlDatabase HistoryDatabase::db() const
{
    // Passing false returns the named connection without trying to open it.
    return QSqlDatabase::database(m_connectionName, false);
}

bool HistoryDatabase::isOpen() const
{
    return m_open;
}

void HistoryDatabase::setBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = milliseconds;
}

void HistoryDatabase::close()
{
    // The cached statements belong to this connection, so they are dropped before it is closed and
    // removed.
    m_queries.clear();
    m_open = false;
    // close may run more than once, from open's failure paths and from the destructor. With no
    // connection registered, it only clears state.
    if (QSqlDatabase::contains(m_connectionName)) {
        db().close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

// Each key is prepared once and kept until close. A failed prepare throws and caches nothing. The
// same key must always come with the same SQL.
QSqlQuery &HistoryDatabase::prepared(const QByteArray &key, const QString &sql)
{
    auto it = m_queries.find(key);
    if (it == m_queries.end()) {
        auto query = std::make_shared<QSqlQuery>(db());
        if (!query->prepare(sql))
            throw FailureOf(query->lastError());
        it = m_queries.insert(key, query);
    }
    return *it.value();
}

// Statements with as many placeholders as their rows need are kept per row count: a network's
// scans mostly have the same number of hosts.
static constexpr int RowsPerStatement = 100;

void HistoryDatabase::selectIn(const char *key, const QString &head, const QString &tail, qint64 networkId,
                               const QStringList &values, const std::function<void(const QSqlQuery &)> &row)
{
    // Values go in chunks of at most 100. Example: 230 MACs run with 100, 100 and 30 placeholders,
    // under the keys "devicesByMac/100" and "devicesByMac/30". Placeholder 0 is always the network
    // id. An empty list runs no statement.
    for (qsizetype from = 0; from < values.size(); from += RowsPerStatement) {
        const qsizetype count = std::min<qsizetype>(RowsPerStatement, values.size() - from);
        QStringList marks(count, QStringLiteral("?"));
        QSqlQuery &query = prepared(QByteArray(key) + '/' + QByteArray::number(count),
                                    head + marks.join(QStringLiteral(", ")) + tail);
        query.bindValue(0, networkId);
        for (qsizetype i = 0; i < count; ++i)
            query.bindValue(int(i) + 1, values[from + i]);
        Exec(query);
        while (query.next())
            row(query);
        // finish releases the result set, so the cached statement can run again and a later commit
        // is not held up.
        query.finish();
    }
}

void HistoryDatabase::insertRows(const char *key, const QString &head, const QString &tail,
                                 const QVector<QVariantList> &rows)
{
    for (qsizetype from = 0; from < rows.size(); from += RowsPerStatement) {
        const qsizetype count = std::min<qsizetype>(RowsPerStatement, rows.size() - from);
        // Each row of a chunk is taken to have as many values as its first row. The key holds only
        // the row count, so one key must always be used with one column count.
        const qsizetype columns = rows[from].size();
        QStringList marks(columns, QStringLiteral("?"));
        const QString tuple = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        QSqlQuery &query = prepared(QByteArray(key) + '/' + QByteArray::number(count),
                                    head + QStringList(count, tuple).join(QStringLiteral(", ")) + tail);
        // Values are bound by position across the chunk's rows: column c of row r goes to index (r
        // - from) * columns + c.
        int index = 0;
        for (qsizetype r = from; r < from + count; ++r) {
            for (const QVariant &value : rows[r])
                query.bindValue(index++, value);
        }
        Exec(query);
        query.finish();
    }
}

QString HistoryDatabase::failure(const QString &what, const QString &detail) const
{
    // Example: what "Cannot open the history", then the location's display name and the detail,
    // ending in a period.
    return QStringLiteral("%1 %2: %3.").arg(what, m_location.displayName(), detail);
}

void HistoryDatabase::beginWrite()
{
    // IMMEDIATE takes SQLite's write lock at once, so two writers queue (busy timeout) instead
    // of one failing when it upgrades a read lock.
    ExecText(db(), isPostgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

void HistoryDatabase::commit()
{
    // SQLite refuses to commit while a statement still holds rows.
    for (const auto &query : std::as_const(m_queries))
        query->finish();
    ExecText(db(), QStringLiteral("COMMIT"));
}

void HistoryDatabase::rollback()
{
    for (const auto &query : std::as_const(m_queries))
        query->finish();
    // SQLite may have rolled back by itself (a full disk): nothing to do then.
    QSqlQuery query(db());
    // The result is ignored, so a failed ROLLBACK never replaces the failure being reported.
    query.exec(QStringLiteral("ROLLBACK"));
}

bool HistoryDatabase::ensureOpen(QString &error)
{
    // Opens once; later calls cost nothing. On failure, the error lands in the caller's result
    // field.
    if (m_open)
        return true;
    const OpenResult opened = open();
    if (!opened.ok)
        error = opened.error;
    return opened.ok;
}

OpenResult HistoryDatabase::open()
{
    // An open database has already run migrate, so both version fields report the latest version.
    if (m_open) {
        OpenResult result;
        result.ok = true;
        result.fromVersion = result.version = m_steps.isEmpty() ? 0 : m_steps.last().version;
        return result;
    }
    OpenResult result = openConnection();
    if (!result.ok) {
        close();
        return result;
    }
    // migrate returns a fresh result, so openConnection's warning about a damaged file set aside
    // is carried over by hand.
    const QString warning = result.warning;
    result = migrate();
    result.warning = warning;
    if (!result.ok) {
        close();
        return result;
    }
    if (!isPostgres()) {
        try {
            // WAL: a reader never waits for the writer, and a killed writer leaves the last
            // committed scan intact. NORMAL syncs at checkpoints, which WAL keeps consistent.
            ExecText(db(), QStringLiteral("PRAGMA journal_mode=WAL"));
            ExecText(db(), QStringLiteral("PRAGMA synchronous=NORMAL"));
        } catch (const SqlFailure &f) {
            close();
            result.ok = false;
            result.error = failure(QStringLiteral("Cannot open the history"),
                                   f.detail + QStringLiteral("; ") + HintFor(f, false));
            return result;
        }
    }
    // m_open is set only after every step succeeded. Each failure closes the connection, so the
    // next call starts over.
    m_open = true;
    return result;
}

OpenResult HistoryDatabase::openConnection()
{
    OpenResult result;
    const QString driver = isPostgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    // A missing driver fails before any connection is registered, so close finds nothing to
    // remove.
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        result.error = QStringLiteral("The history needs Qt's %1 database driver, which is not installed: install "
                                      "the package %2.")
                           .arg(driver,
                                isPostgres() ? QStringLiteral("libqt6sql6-psql") : QStringLiteral("libqt6sql6-sqlite"));
        return result;
    }
    QSqlDatabase d = QSqlDatabase::addDatabase(driver, m_connectionName);
    if (isPostgres()) {
        d.setHostName(m_location.host);
        // A port of 0 or less leaves the driver's default port.
        if (m_location.port > 0)
            d.setPort(m_location.port);
        d.setUserName(m_location.user);
        d.setPassword(m_location.password);
        d.setDatabaseName(m_location.database);
        // Only values checked by ParseDatabaseLocation reach the option text.
        QString options = QStringLiteral("connect_timeout=%1").arg(m_location.connectTimeout);
        if (!m_location.sslMode.isEmpty())
            options += QStringLiteral(";sslmode=") + m_location.sslMode;
        d.setConnectOptions(options);
    } else {
        const QFileInfo file(m_location.path);
        // The folder of the SQLite file is created first, since opening the file does not create
        // missing folders.
        if (!QDir().mkpath(file.absolutePath())) {
            result.error = failure(
                QStringLiteral("Cannot open the history"),
                QStringLiteral("its folder %1 cannot be created; choose another place").arg(file.absolutePath()));
            return result;
        }
        d.setDatabaseName(m_location.path);
        // A writer waits up to m_busyTimeoutMs for a lock held by another connection before
        // failing as busy.
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    }
    if (!d.open()) {
        const SqlFailure f = FailureOf(d.lastError());
        result.error = failure(QStringLiteral("Cannot open the history"),
                               f.detail + QStringLiteral("; ") + HintFor(f, isPostgres()));
        return result;
    }
    if (!isPostgres()) {
        QString damage;
        QSqlQuery check(d);
        // A quick_check that fails with a damage code is handled like one that reports problems.
        // Any other failure ends the open.
        if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
            const SqlFailure f = FailureOf(check.lastError());
            if (!IsDamage(f.nativeCode)) {
                result.error = failure(QStringLiteral("Cannot open the history"),
                                       f.detail + QStringLiteral("; ") + HintFor(f, false));
                return result;
            }
            damage = f.detail;
        } else {
            QStringList problems;
            // At most three problem lines are kept. A healthy file returns exactly one row, "ok".
            while (check.next() && problems.size() < 3)
                problems << check.value(0).toString();
            if (problems != QStringList{QStringLiteral("ok")})
                damage = problems.join(QStringLiteral("; "));
        }
        check.finish();
        if (!damage.isEmpty()) {
            // The connection is closed before the rename, so the file is not held open while it
            // moves.
            d.close();
            // Set aside, never replaced: the damaged file and its journal files keep every byte
            // under a new name beside it, for the user to inspect or repair.
            const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            const QString aside = m_location.path + QStringLiteral(".damaged-") + stamp;
            if (!QFile::rename(m_location.path, aside)) {
                result.error = failure(QStringLiteral("The history is damaged"),
                                       damage + QStringLiteral("; it could not be renamed to ") + aside +
                                           QStringLiteral(": move it away by hand"));
                return result;
            }
            // The journal files move along with it under the same suffixes, so the new history at
            // the old path starts without them. Their rename results are not checked.
            for (const char *suffix : {"-wal", "-shm", "-journal"}) {
                const QString extra = m_location.path + QLatin1String(suffix);
                if (QFile::exists(extra))
                    QFile::rename(extra, aside + QLatin1String(suffix));
            }
            // Opening the same path again creates an empty file there, which migrate then fills
            // with the schema.
            if (!d.open()) {
                const SqlFailure f = FailureOf(d.lastError());
                result.error = failure(QStringLiteral("Cannot open the history"),
                                       f.detail + QStringLiteral("; ") + HintFor(f, false));
                return result;
            }
            result.warning = QStringLiteral("The history %1 was damaged (%2). It was set aside as %3; a new history "
                                            "starts in its place.")
                                 .arg(m_location.path, damage, aside);
        }
    }
    result.ok = true;
    return result;
}

OpenResult HistoryDatabase::migrate()
{
    OpenResult result;
    const QSqlDatabase d = db();
    // latest is the last step's version, so the steps must be listed in ascending version order.
    const int latest = m_steps.isEmpty() ? 0 : m_steps.last().version;
    try {
        // The whole check and upgrade runs in one write transaction. A failing step rolls back
        // every step, so the file keeps its old version.
        beginWrite();
        if (isPostgres()) {
            // Two scanners opening a new server at once: one creates the schema, the other
            // then finds it.
            ExecText(d, QStringLiteral("SELECT pg_advisory_xact_lock(7153652)"));
        }
        // SQLite's internal tables are left out ('!' escapes the underscore in the pattern), so a
        // fresh file counts as having no tables.
        const QString tablesSql =
            isPostgres() ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                          "current_schema()")
                         : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                          "'sqlite!_%' ESCAPE '!'");
        QStringList tables;
        {
            QSqlQuery q(d);
            if (!q.exec(tablesSql))
                throw FailureOf(q.lastError());
            while (q.next())
                tables << q.value(0).toString();
        }
        int version = 0;
        // There are three cases. No tables at all gets a new version table set to 0. Other tables
        // without it are refused and left untouched. An existing version table is read.
        if (!tables.contains(QLatin1String("quorvane_schema"))) {
            if (!tables.isEmpty()) {
                rollback();
                result.error = QStringLiteral("The database %1 holds tables that are not a Quorvane history; it was "
                                              "left unchanged. Choose another database (--database).")
                                   .arg(m_location.displayName());
                return result;
            }
            ExecText(d, QStringLiteral("CREATE TABLE quorvane_schema (version INTEGER NOT NULL)"));
            ExecText(d, QStringLiteral("INSERT INTO quorvane_schema (version) VALUES (0)"));
        } else {
            QSqlQuery q(d);
            if (!q.exec(QStringLiteral("SELECT version FROM quorvane_schema")))
                throw FailureOf(q.lastError());
            if (!q.next()) {
                rollback();
                result.error = QStringLiteral("The history %1 has no schema version; it was left unchanged. Choose "
                                              "another database (--database).")
                                   .arg(m_location.displayName());
                return result;
            }
            version = q.value(0).toInt();
        }
        result.fromVersion = version;
        // A version newer than this code knows is refused before any step runs.
        if (version > latest) {
            rollback();
            result.error = QStringLiteral("The history %1 has schema version %2, newer than this version of Quorvane "
                                          "reads (up to %3); it was left unchanged. Use a newer Quorvane, or "
                                          "another database (--database).")
                               .arg(m_location.displayName())
                               .arg(version)
                               .arg(latest);
            return result;
        }
        const QString driver = d.driverName();
        // Example: a file at version 1 with steps 1, 2 and 3 runs the statements of steps 2 and 3,
        // then stores 3. SchemaStatementFor adapts each statement to the driver.
        for (const SchemaStep &step : std::as_const(m_steps)) {
            if (step.version <= version)
                continue;
            for (const QString &statement : step.statements)
                ExecText(d, SchemaStatementFor(statement, driver));
        }
        // The stored version changes only when steps ran.
        if (version != latest) {
            QSqlQuery q(d);
            q.prepare(QStringLiteral("UPDATE quorvane_schema SET version = ?"));
            q.addBindValue(latest);
            Exec(q);
        }
        commit();
    } catch (const SqlFailure &f) {
        rollback();
        result.error = failure(QStringLiteral("Cannot prepare the history"),
                               f.detail + QStringLiteral("; ") + HintFor(f, isPostgres()) +
                                   QStringLiteral("; it was left unchanged"));
        return result;
    }
    result.ok = true;
    result.version = latest;
    return result;
}

int HistoryDatabase::schemaVersion()
{
    // -1 means no connection, no version table, or no row in it.
    if (!QSqlDatabase::contains(m_connectionName))
        return -1;
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("SELECT version FROM quorvane_schema")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

RecordResult HistoryDatabase::record(const ScanRecord &scan)
{
    RecordResult result;
    const QString what = QStringLiteral("Cannot record the scan in the history");
    // Decide before writing: a refused scan changes nothing.
    if (scan.network.trimmed().isEmpty()) {
        result.error = failure(what, QStringLiteral("the scan names no network"));
        return result;
    }
    if (!scan.time.isValid()) {
        result.error = failure(what, QStringLiteral("the scan has no valid time"));
        return result;
    }
    // Every host is checked before the database is opened. One bad or repeated address refuses the
    // whole scan.
    QSet<QString> addresses;
    for (const HostObservation &host : scan.hosts) {
        if (!IsDottedQuad(host.address)) {
            result.error = failure(what,
                                   QStringLiteral("the host address \"%1\" is not an IPv4 address").arg(host.address));
            return result;
        }
        if (addresses.contains(host.address)) {
            result.error = failure(what, QStringLiteral("the scan lists %1 twice").arg(host.address));
            return result;
        }
        addresses.insert(host.address);
    }
    // The warning from an open done here goes out with this result, so the first recording reports
    // a damaged file that was set aside.
    if (!m_open) {
        const OpenResult opened = open();
        result.warning = opened.warning;
        if (!opened.ok) {
            result.error = opened.error;
            return result;
        }
    }

    const qint64 t = scan.time.toMSecsSinceEpoch();
    try {
        beginWrite();
        // Insert-or-ignore followed by a select gives the site's id whether or not it existed. The
        // network uses the same pattern below.
        auto &insertSite = prepared("insertSite", QStringLiteral("INSERT INTO sites (name) VALUES (?) "
                                                                 "ON CONFLICT (name) DO NOTHING"));
        insertSite.bindValue(0, Text(scan.site));
        Exec(insertSite);
        auto &selectSite = prepared("selectSite", QStringLiteral("SELECT id FROM sites WHERE name = ?"));
        selectSite.bindValue(0, Text(scan.site));
        Exec(selectSite);
        // A missing row throws like a failed statement, so the whole scan is rolled back.
        if (!selectSite.next())
            throw SqlFailure{QStringLiteral("the site was not stored"), {}};
        const qint64 siteId = selectSite.value(0).toLongLong();
        selectSite.finish();

        auto &insertNetwork = prepared("insertNetwork", QStringLiteral("INSERT INTO networks (site_id, network) "
                                                                       "VALUES (?, ?) ON CONFLICT (site_id, network) "
                                                                       "DO NOTHING"));
        insertNetwork.bindValue(0, siteId);
        insertNetwork.bindValue(1, Text(scan.network));
        Exec(insertNetwork);
        // FOR UPDATE: writers of one network take turns on PostgreSQL, so two scanners never
        // both create the same device. SQLite's IMMEDIATE transaction already serialises them.
        auto &selectNetwork = prepared(
            "selectNetwork", isPostgres()
                                 ? QStringLiteral("SELECT id FROM networks WHERE site_id = ? AND network = ? "
                                                  "FOR UPDATE")
                                 : QStringLiteral("SELECT id FROM networks WHERE site_id = ? AND network = ?"));
        selectNetwork.bindValue(0, siteId);
        selectNetwork.bindValue(1, Text(scan.network));
        Exec(selectNetwork);
        if (!selectNetwork.next())
            throw SqlFailure{QStringLiteral("the network was not stored"), {}};
        const qint64 networkId = selectNetwork.value(0).toLongLong();
        selectNetwork.finish();

        auto &insertScan = prepared("insertScan", QStringLiteral("INSERT INTO scans (network_id, scanned_at, "
                                                                 "recorded_at, host_count) VALUES (?, ?, ?, ?) "
                                                                 "RETURNING id"));
        insertScan.bindValue(0, networkId);
        insertScan.bindValue(1, t);
        // scanned_at is the scan's own time; recorded_at is the clock at writing. The purge uses
        // scanned_at.
        insertScan.bindValue(2, QDateTime::currentMSecsSinceEpoch());
        insertScan.bindValue(3, int(scan.hosts.size()));
        Exec(insertScan);
        if (!insertScan.next())
            throw SqlFailure{QStringLiteral("the scan was not stored"), {}};
        const qint64 scanId = insertScan.value(0).toLongLong();
        insertScan.finish();
        result.scanId = scanId;

        // What the database knows of this scan's hosts, read in a few statements: the devices
        // with their MACs; for a MAC not known, the address-only devices last seen at its
        // address; for a host without MAC, every device last seen at its address (newest first).
        QStringList macs;
        // Each distinct valid MAC is listed once. Hosts without a usable MAC are matched by
        // address below.
        for (const HostObservation &host : scan.hosts) {
            const QString mac = DeviceMac(host.mac);
            if (!mac.isEmpty() && !macs.contains(mac))
                macs << mac;
        }
        QHash<QString, DeviceRow> knownByMac;
        selectIn("devicesByMac",
                 QStringLiteral("SELECT %1 FROM devices WHERE network_id = ? AND mac IN (")
                     .arg(QLatin1String(DeviceColumns)),
                 QStringLiteral(")"), networkId, macs, [&](const QSqlQuery &q) {
                     DeviceRow row = DeviceRow::read(q);
                     knownByMac.insert(row.mac, row);
                 });
        // adoptAt looks for address-only devices that a host with a new MAC can take over.
        // withoutMac looks for any device last seen at the address.
        QStringList adoptAt;    // addresses of hosts whose MAC is new to the network
        QStringList withoutMac; // addresses of hosts without MAC
        for (const HostObservation &host : scan.hosts) {
            const QString mac = DeviceMac(host.mac);
            if (mac.isEmpty())
                withoutMac << host.address;
            else if (!knownByMac.contains(mac))
                adoptAt << host.address;
        }
        // The two address lists are disjoint: one map holds both answers.
        QHash<QString, QVector<DeviceRow>> lastSeenAt;
        const auto collect = [&](const QSqlQuery &q) {
            DeviceRow row = DeviceRow::read(q);
            lastSeenAt[row.address] << row;
        };
        selectIn("addressOnlyAt",
                 QStringLiteral("SELECT %1 FROM devices WHERE network_id = ? AND mac IS NULL AND address IN (")
                     .arg(QLatin1String(DeviceColumns)),
                 QStringLiteral(") ORDER BY last_seen DESC, id DESC"), networkId, adoptAt, collect);
        selectIn("devicesAt",
                 QStringLiteral("SELECT %1 FROM devices WHERE network_id = ? AND address IN (")
                     .arg(QLatin1String(DeviceColumns)),
                 QStringLiteral(") ORDER BY last_seen DESC, id DESC"), networkId, withoutMac, collect);

        // touched holds the device rows as this scan changes them. order keeps ids in placement
        // order, which the writes and the new-device report follow. byMac maps each MAC placed in
        // this scan to its device's id.
        QHash<qint64, DeviceRow> touched; // the devices this scan has placed so far
        QVector<qint64> order;
        QHash<QString, qint64> byMac;

        // The newest device last seen at `address` that this scan has not placed yet.
        auto untouchedAt = [&](const QString &address, bool addressOnly) -> std::optional<DeviceRow> {
            // Each list is newest first (last_seen DESC, id DESC), so the first untouched row is
            // the most recently seen device. With addressOnly, devices that have a MAC are
            // skipped.
            for (const DeviceRow &row : lastSeenAt.value(address)) {
                if (!touched.contains(row.id) && (!addressOnly || row.mac.isEmpty()))
                    return row;
            }
            return std::nullopt;
        };
        // A new device gets a stand-in id (negative) until all of them are inserted at once below.
        qint64 standIns = 0;
        auto create = [&](const HostObservation &host, const QString &mac) {
            DeviceRow row;
            // New devices get ids -1, -2 and so on until the insert below returns their real ids.
            row.id = --standIns;
            row.mac = mac;
            row.address = host.address;
            row.name = host.name;
            row.vendor = host.vendor;
            row.deviceType = host.deviceType;
            row.subType = host.subType;
            row.firstSeen = row.lastSeen = t;
            row.scanCount = 1;
            row.firstScanId = row.lastScanId = scanId;
            row.created = true;
            return row;
        };
        // An existing device counts this scan once. Only a scan not older than its last sighting
        // moves last_seen and clears the address for the first host to fill again. Example:
        // lastSeen 1000 and t 900 adds one to scanCount, lowers firstSeen to 900 if it was later,
        // and keeps the address.
        auto place = [&](DeviceRow row) -> DeviceRow & {
            if (!row.created) {
                row.scanCount += 1;
                if (t >= row.lastSeen) {
                    row.address.clear(); // taken from the first host below
                    row.lastSeen = t;
                    row.lastScanId = scanId;
                }
                row.firstSeen = std::min(row.firstSeen, t);
            }
            order << row.id;
            // The returned reference points into touched and is used only until the next
            // placement.
            return touched.insert(row.id, row).value();
        };

        QVector<QVariantList> addressRows;
        QVector<QVariantList> nameRows;
        QSet<QPair<qint64, QString>> namesSeen; // one row per device and name within a statement
        QVector<QVariantList> observationRows;
        // Hosts with a MAC first: a host without one must not take a device its MAC places.
        for (int pass = 0; pass < 2; ++pass) {
            for (const HostObservation &host : scan.hosts) {
                const QString mac = DeviceMac(host.mac);
                // Pass 0 takes the hosts with a MAC; pass 1 takes those without.
                if ((pass == 0) == mac.isEmpty())
                    continue;
                DeviceRow *device = nullptr;
                // A MAC seen at two addresses in one scan lands on one device. The second address
                // only adds an address row and an observation.
                if (!mac.isEmpty() && byMac.contains(mac)) {
                    device = &touched[byMac.value(mac)];
                } else {
                    std::optional<DeviceRow> found;
                    if (!mac.isEmpty()) {
                        // Matching order for a MAC: the device already known by it; else the
                        // newest address-only device last seen at the host's address, which gains
                        // the MAC; else a new device.
                        if (knownByMac.contains(mac)) {
                            found = knownByMac.value(mac);
                        } else {
                            found = untouchedAt(host.address, true);
                            if (found)
                                found->mac = mac;
                        }
                    } else {
                        // A host without a MAC takes the newest device last seen at its address
                        // that this scan has not taken, with or without a MAC. A device already
                        // placed by its MAC in pass 0 is skipped.
                        found = untouchedAt(host.address, false);
                    }
                    device = &place(found ? *found : create(host, mac));
                    if (!mac.isEmpty())
                        byMac.insert(mac, device->id);
                }
                // The latest values: the first host's address, the last non-empty name, vendor
                // and type of this scan (unless the device was seen later already).
                if (device->lastScanId == scanId) {
                    if (device->address.isEmpty())
                        device->address = host.address;
                    for (auto [target, value] :
                         {std::pair{&device->name, &host.name}, std::pair{&device->vendor, &host.vendor},
                          std::pair{&device->deviceType, &host.deviceType},
                          std::pair{&device->subType, &host.subType}}) {
                        if (!value->isEmpty())
                            *target = *value;
                    }
                }
                device->addressesThisScan << host.address;
                addressRows << QVariantList{device->id, Text(host.address), t, t};
                // namesSeen keeps each device and name pair to one row, so the upsert never meets
                // one conflict key twice. Addresses need no such set because the scan's addresses
                // are unique.
                if (!host.name.isEmpty() && !namesSeen.contains({device->id, host.name})) {
                    namesSeen.insert({device->id, host.name});
                    device->namesThisScan << host.name;
                    nameRows << QVariantList{device->id, Text(host.name), t, t};
                }
                // A valid MAC is stored in its normalised form; otherwise the text from the host
                // list is kept as it was.
                observationRows << QVariantList{scanId,
                                                device->id,
                                                Text(host.address),
                                                Text(mac.isEmpty() ? host.mac : mac),
                                                Text(host.name),
                                                Text(host.nameSource),
                                                Text(host.vendor),
                                                Text(host.deviceType),
                                                Text(host.subType),
                                                Text(host.ports),
                                                Text(host.foundBy)};
            }
        }

        // The new devices in one statement, as this scan leaves them; each came from the first
        // host at its address, so the address tells which stand-in an id replaces.
        QHash<qint64, qint64> realIds;
        QVector<qint64> newIds;
        // The new ids are taken in placement order, which is the host order of the first pass that
        // created them.
        for (qint64 id : std::as_const(order)) {
            if (touched[id].created)
                newIds << id;
        }
        for (qsizetype from = 0; from < newIds.size(); from += RowsPerStatement) {
            const qsizetype count = std::min<qsizetype>(RowsPerStatement, newIds.size() - from);
            const QString tuple = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            QSqlQuery &insert = prepared(
                "insertDevices/" + QByteArray::number(count),
                QStringLiteral("INSERT INTO devices (network_id, mac, address, name, vendor, device_type, "
                               "sub_type, first_seen, last_seen, scan_count, first_scan_id, last_scan_id) "
                               "VALUES ") +
                    QStringList(count, tuple).join(QStringLiteral(", ")) + QStringLiteral(" RETURNING id, address"));
            // Each new device was created from the first host at its address, and the scan's
            // addresses are unique. The address that RETURNING gives back therefore maps to
            // exactly one negative id.
            QHash<QString, qint64> standInAt;
            int index = 0;
            for (qsizetype i = from; i < from + count; ++i) {
                const DeviceRow &row = touched[newIds[i]];
                standInAt.insert(row.address, row.id);
                for (const QVariant &value :
                     {QVariant(networkId), row.mac.isEmpty() ? NullText() : QVariant(row.mac), Text(row.address),
                      Text(row.name), Text(row.vendor), Text(row.deviceType), Text(row.subType), QVariant(t),
                      QVariant(t), QVariant(1), QVariant(scanId), QVariant(scanId)})
                    insert.bindValue(index++, value);
            }
            Exec(insert);
            while (insert.next())
                realIds.insert(standInAt.value(insert.value(1).toString()), insert.value(0).toLongLong());
            insert.finish();
            // realIds grows across chunks, so after the chunk ending at from + count it must hold
            // exactly that many ids. Fewer returned rows abort the scan.
            if (realIds.size() != from + count)
                throw SqlFailure{QStringLiteral("the new devices were not stored"), {}};
        }
        // Ids not in realIds belong to existing devices and stay as they are.
        const auto real = [&](const QVariant &id) { return QVariant(realIds.value(id.toLongLong(), id.toLongLong())); };
        for (QVariantList &row : addressRows)
            row[0] = real(row[0]);
        for (QVariantList &row : nameRows)
            row[0] = real(row[0]);
        for (QVariantList &row : observationRows)
            row[1] = real(row[1]);

        // Every other placed device's summary in one statement: each id exists, so each row updates.
        QVector<QVariantList> deviceRows;
        // New devices take their real ids and go into the report. The other devices are written
        // back by the upsert, whose conflict on id makes each row an update. first_scan_id is left
        // out of its update list, so it keeps the scan that created the device.
        for (qint64 id : std::as_const(order)) {
            DeviceRow &row = touched[id];
            if (row.created) {
                row.id = realIds.value(row.id);
            } else {
                deviceRows << QVariantList{row.id,
                                           networkId,
                                           row.mac.isEmpty() ? NullText() : QVariant(row.mac),
                                           Text(row.address),
                                           Text(row.name),
                                           Text(row.vendor),
                                           Text(row.deviceType),
                                           Text(row.subType),
                                           row.firstSeen,
                                           row.lastSeen,
                                           row.scanCount,
                                           row.firstScanId,
                                           row.lastScanId};
            }
            if (row.created) {
                DeviceSummary summary;
                summary.id = row.id;
                summary.site = scan.site;
                summary.network = scan.network;
                summary.mac = row.mac;
                summary.address = row.address;
                summary.name = row.name;
                summary.vendor = row.vendor;
                summary.deviceType = row.deviceType;
                summary.subType = row.subType;
                // A new device is reported as first and last seen at this scan, seen once.
                summary.firstSeen = summary.lastSeen = FromMs(t);
                summary.scanCount = 1;
                summary.addresses = row.addressesThisScan;
                summary.names = row.namesThisScan;
                result.newDevices << summary;
            }
        }
        insertRows("upsertDevices",
                   QStringLiteral("INSERT INTO devices (id, network_id, mac, address, name, vendor, device_type, "
                                  "sub_type, first_seen, last_seen, scan_count, first_scan_id, last_scan_id) VALUES "),
                   QStringLiteral(" ON CONFLICT (id) DO UPDATE SET mac = excluded.mac, address = excluded.address, "
                                  "name = excluded.name, vendor = excluded.vendor, device_type = excluded.device_type, "
                                  "sub_type = excluded.sub_type, first_seen = excluded.first_seen, "
                                  "last_seen = excluded.last_seen, scan_count = excluded.scan_count, "
                                  "last_scan_id = excluded.last_scan_id"),
                   deviceRows);
        insertRows("upsertAddresses",
                   QStringLiteral("INSERT INTO device_addresses (device_id, address, first_seen, last_seen) VALUES "),
                   QStringLiteral(" ON CONFLICT (device_id, address) DO UPDATE SET "
                                  "first_seen = CASE WHEN excluded.first_seen < device_addresses.first_seen "
                                  "THEN excluded.first_seen ELSE device_addresses.first_seen END, "
                                  "last_seen = CASE WHEN excluded.last_seen > device_addresses.last_seen "
                                  "THEN excluded.last_seen ELSE device_addresses.last_seen END"),
                   addressRows);
        insertRows("upsertNames",
                   QStringLiteral("INSERT INTO device_names (device_id, name, first_seen, last_seen) VALUES "),
                   QStringLiteral(" ON CONFLICT (device_id, name) DO UPDATE SET "
                                  "first_seen = CASE WHEN excluded.first_seen < device_names.first_seen "
                                  "THEN excluded.first_seen ELSE device_names.first_seen END, "
                                  "last_seen = CASE WHEN excluded.last_seen > device_names.last_seen "
                                  "THEN excluded.last_seen ELSE device_names.last_seen END"),
                   nameRows);
        // There is no conflict clause: each observation is a new row of this new scan, written
        // after its devices exist.
        insertRows("insertObservations",
                   QStringLiteral("INSERT INTO observations (scan_id, device_id, address, mac, name, name_source, "
                                  "vendor, device_type, sub_type, ports, found_by) VALUES "),
                   QString(), observationRows);
        commit();
    } catch (const SqlFailure &f) {
        rollback();
        // After a failure the result holds no scan id and no new devices, matching the rolled-back
        // database.
        result.scanId = 0;
        result.newDevices.clear();
        result.error = failure(what, f.detail + QStringLiteral("; ") + HintFor(f, isPostgres()) +
                                         QStringLiteral(". Nothing of this scan was recorded"));
        return result;
    }
    result.ok = true;
    return result;
}

namespace {

// `text` as a LIKE pattern that matches it anywhere, its wildcards taken literally ('!' escapes).
QString ContainsPattern(const QString &text)
{
    QString escaped;
    // The text is lower-cased to match the lower() applied to the columns. Example: "50%_off"
    // becomes "%50!%!_off%".
    for (QChar c : text.toLower()) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The order matches the indices ReadSummary reads, 0 to 11.
const char SummaryColumns[] = "d.id, s.name, n.network, d.mac, d.address, d.name, d.vendor, d.device_type, d.sub_type, "
                              "d.first_seen, d.last_seen, d.scan_count";

DeviceSummary ReadSummary(const QSqlQuery &q)
{
    DeviceSummary device;
    device.id = q.value(0).toLongLong();
    device.site = q.value(1).toString();
    device.network = q.value(2).toString();
    device.mac = q.value(3).isNull() ? QString() : q.value(3).toString();
    device.address = q.value(4).toString();
    device.name = q.value(5).toString();
    device.vendor = q.value(6).toString();
    device.deviceType = q.value(7).toString();
    device.subType = q.value(8).toString();
    device.firstSeen = FromMs(q.value(9).toLongLong());
    device.lastSeen = FromMs(q.value(10).toLongLong());
    device.scanCount = q.value(11).toInt();
    return device;
}

} // namespace

InventoryResult HistoryDatabase::inventory(const InventoryRequest &request)
{
    InventoryResult result;
    const QString what = QStringLiteral("Cannot read the inventory from the history");
    if (!ensureOpen(result.error))
        return result;
    // The conditions are fixed text chosen by what the request asks; every value is bound.
    QString where = QStringLiteral("n.network = ?");
    QVariantList values{request.network};
    if (request.site) {
        where += QStringLiteral(" AND s.name = ?");
        values << *request.site;
    }
    if (request.newWithinDays > 0) {
        // The days count back from request.now, or from the clock when now is invalid. Example: 7
        // days puts the bound 604,800,000 ms before now.
        const QDateTime now = request.now.isValid() ? request.now : QDateTime::currentDateTimeUtc();
        where += QStringLiteral(" AND d.first_seen >= ?");
        values << now.toMSecsSinceEpoch() - qint64(request.newWithinDays) * 24 * 3600 * 1000;
    }
    if (!request.text.isEmpty()) {
        const QString pattern = ContainsPattern(request.text);
        where += QStringLiteral(
            " AND (lower(d.mac) LIKE ? ESCAPE '!' OR lower(d.vendor) LIKE ? ESCAPE '!' OR lower(d.device_type) LIKE "
            "? ESCAPE '!' OR lower(d.sub_type) LIKE ? ESCAPE '!' OR EXISTS (SELECT 1 FROM device_addresses a WHERE "
            "a.device_id = d.id AND a.address LIKE ? ESCAPE '!') OR EXISTS (SELECT 1 FROM device_names m WHERE "
            "m.device_id = d.id AND lower(m.name) LIKE ? ESCAPE '!'))");
        // The text condition has six placeholders, each bound to the same pattern.
        for (int i = 0; i < 6; ++i)
            values << pattern;
    }
    const QString from = QStringLiteral("FROM devices d JOIN networks n ON n.id = d.network_id JOIN sites s ON s.id = "
                                        "n.site_id WHERE ") +
                         where;
    // A number, not text: it goes into the statement as written.
    const QString order = QStringLiteral(" ORDER BY d.last_seen DESC, d.id") +
                          (request.limit > 0 ? QStringLiteral(" LIMIT %1").arg(request.limit) : QString());
    try {
        QSqlQuery q(db());
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("SELECT %1 %2%3").arg(QLatin1String(SummaryColumns), from, order)))
            throw FailureOf(q.lastError());
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        Exec(q);
        // index maps a device id to its position, so the address and name lists attach to devices
        // without a search.
        QHash<qint64, int> index;
        while (q.next()) {
            result.devices << ReadSummary(q);
            index.insert(result.devices.last().id, int(result.devices.size()) - 1);
        }
        q.finish();
        // The addresses and names of the listed devices, most recent first.
        for (const auto &[table, column] :
             {std::pair{"device_addresses", "address"}, std::pair{"device_names", "name"}}) {
            QSqlQuery list(db());
            list.setForwardOnly(true);
            // The list queries reuse the same WHERE, ORDER and LIMIT inside IN (...), binding the
            // same values in the same order, so they cover exactly the listed devices.
            if (!list.prepare(
                    QStringLiteral("SELECT x.device_id, x.%1 FROM %2 x WHERE x.device_id IN (SELECT d.id %3%4) "
                                   "ORDER BY x.last_seen DESC, x.%1")
                        .arg(QLatin1String(column), QLatin1String(table), from, order)))
                throw FailureOf(list.lastError());
            for (int i = 0; i < values.size(); ++i)
                list.bindValue(i, values[i]);
            Exec(list);
            const bool addresses = QLatin1String(column) == QLatin1String("address");
            while (list.next()) {
                const auto it = index.constFind(list.value(0).toLongLong());
                // Ids not among the listed devices are skipped.
                if (it == index.constEnd())
                    continue;
                DeviceSummary &device = result.devices[*it];
                (addresses ? device.addresses : device.names) << list.value(1).toString();
            }
        }
    } catch (const SqlFailure &f) {
        result.devices.clear();
        result.error = failure(what, f.detail + QStringLiteral("; ") + HintFor(f, isPostgres()));
        return result;
    }
    result.ok = true;
    return result;
}

InventoryResult HistoryDatabase::newDevices(qint64 scanId)
{
    InventoryResult result;
    if (!ensureOpen(result.error))
        return result;
    try {
        QSqlQuery q(db());
        q.setForwardOnly(true);
        // Lists the devices whose first_scan_id is this scan. Their addresses come from this
        // scan's observations in insert order, and their names are added without repeats.
        if (!q.prepare(QStringLiteral("SELECT %1 FROM devices d JOIN networks n ON n.id = d.network_id JOIN sites s "
                                      "ON s.id = n.site_id WHERE d.first_scan_id = ? ORDER BY d.id")
                           .arg(QLatin1String(SummaryColumns))))
            throw FailureOf(q.lastError());
        q.bindValue(0, scanId);
        Exec(q);
        while (q.next())
            result.devices << ReadSummary(q);
        q.finish();
        QSqlQuery list(db());
        list.setForwardOnly(true);
        if (!list.prepare(
                QStringLiteral("SELECT o.device_id, o.address, o.name FROM observations o JOIN devices d ON "
                               "d.id = o.device_id WHERE o.scan_id = ? AND d.first_scan_id = ? ORDER BY o.id")))
            throw FailureOf(list.lastError());
        list.bindValue(0, scanId);
        list.bindValue(1, scanId);
        Exec(list);
        while (list.next()) {
            // Each observation row is matched to its device by a linear walk over the list.
            for (DeviceSummary &device : result.devices) {
                if (device.id != list.value(0).toLongLong())
                    continue;
                device.addresses << list.value(1).toString();
                const QString name = list.value(2).toString();
                if (!name.isEmpty() && !device.names.contains(name))
                    device.names << name;
            }
        }
    } catch (const SqlFailure &f) {
        result.devices.clear();
        result.error = failure(QStringLiteral("Cannot read the new devices from the history"),
                               f.detail + QStringLiteral("; ") + HintFor(f, isPostgres()));
        return result;
    }
    result.ok = true;
    return result;
}

HistoryDatabase::HistoryOfDevice HistoryDatabase::deviceHistory(qint64 deviceId)
{
    HistoryOfDevice result;
    if (!ensureOpen(result.error))
        return result;
    try {
        QSqlQuery q(db());
        q.setForwardOnly(true);
        // Sightings come in scan time order. Several observations in one scan keep their insert
        // order.
        if (!q.prepare(QStringLiteral("SELECT c.scanned_at, o.address, o.mac, o.name, o.name_source, o.vendor, "
                                      "o.device_type, o.sub_type, o.ports, o.found_by FROM observations o JOIN scans c "
                                      "ON c.id = o.scan_id WHERE o.device_id = ? ORDER BY c.scanned_at, o.id")))
            throw FailureOf(q.lastError());
        q.bindValue(0, deviceId);
        Exec(q);
        while (q.next()) {
            DeviceSighting sighting;
            sighting.time = FromMs(q.value(0).toLongLong());
            // The fields are filled by position, in the select's column order.
            sighting.host = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                             q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                             q.value(7).toString(), q.value(8).toString(), q.value(9).toString()};
            result.sightings << sighting;
        }
    } catch (const SqlFailure &f) {
        result.sightings.clear();
        result.error = failure(QStringLiteral("Cannot read the device's history from"),
                               f.detail + QStringLiteral("; ") + HintFor(f, isPostgres()));
        return result;
    }
    result.ok = true;
    return result;
}

PurgeResult HistoryDatabase::deleteScansOlderThan(int days, const QDateTime &now)
{
    PurgeResult result;
    const QString what = QStringLiteral("Cannot delete old scans from the history");
    // days below 1 or an invalid now is refused before the database is opened.
    if (days < 1 || !now.isValid()) {
        result.error = failure(what, QStringLiteral("keep at least one day"));
        return result;
    }
    if (!ensureOpen(result.error))
        return result;
    // Example: 30 days puts the cutoff 2,592,000,000 ms before now.
    const qint64 cutoff = now.toMSecsSinceEpoch() - qint64(days) * 24 * 3600 * 1000;
    auto run = [&](const QString &sql) {
        QSqlQuery q(db());
        if (!q.prepare(sql))
            throw FailureOf(q.lastError());
        q.bindValue(0, cutoff);
        Exec(q);
        // The number of deleted rows, reported for the scans and devices statements.
        return q.numRowsAffected();
    };
    try {
        beginWrite();
        // Children before parents: PostgreSQL checks the references.
        run(QStringLiteral("DELETE FROM observations WHERE scan_id IN (SELECT id FROM scans WHERE scanned_at < ?)"));
        result.scansDeleted = run(QStringLiteral("DELETE FROM scans WHERE scanned_at < ?"));
        // A device not seen since the cutoff loses its remaining observations here, before its own
        // row is deleted.
        run(QStringLiteral("DELETE FROM observations WHERE device_id IN (SELECT id FROM devices WHERE last_seen < ?)"));
        // Address and name rows last seen before the cutoff are removed even when their device is
        // kept.
        run(QStringLiteral("DELETE FROM device_addresses WHERE last_seen < ?"));
        run(QStringLiteral("DELETE FROM device_names WHERE last_seen < ?"));
        result.devicesDeleted = run(QStringLiteral("DELETE FROM devices WHERE last_seen < ?"));
        commit();
    } catch (const SqlFailure &f) {
        rollback();
        result.scansDeleted = result.devicesDeleted = 0;
        result.error = failure(what, f.detail + QStringLiteral("; ") + HintFor(f, isPostgres()) +
                                         QStringLiteral(". Nothing was deleted"));
        return result;
    }
    result.ok = true;
    return result;
}
