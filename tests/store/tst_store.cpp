// The store: creation with the demonstration project, refusal of foreign files, the data set.
#include "contendedvfs.h"
#include "database.h"
#include "dataset.h"
#include "generation.h"
#include "projectrows.h"
#include "sqlstate.h"
#include "statementprogress.h"
#include "storeerror.h"
#include "storename.h"
#include "testsupport.h"
#include "textcolumn.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// A connection of its own to `store` (a file or a server's database), outside the program's
// store, closed with its scope.
class RawConnection {
public:
    // Reads the name with StoreName and picks the driver from it; the counter gives the connection
    // a name of its own in Qt's registry. The result of open() is not checked here: a failure
    // stays in the connection's lastError(), where the "cannot open" case picks it up.
    RawConnection(const QString& store, const QString& options = {}) {
        static int counter = 0;
        m_name = QStringLiteral("raw-%1").arg(++counter);
        const StoreName name = StoreName::parse(store);
        // This handle ends with the constructor, and the object keeps just the name. A
        // QSqlDatabase held as a member would still be alive when the destructor calls
        // removeDatabase(), which Qt warns about because the connection is then in use.
        QSqlDatabase connection = QSqlDatabase::addDatabase(
            name.server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_name);
        connection.setDatabaseName(name.server ? name.database : name.file);
        connection.setHostName(name.host);
        connection.setPort(name.port);
        connection.setUserName(name.user);
        connection.setConnectOptions(options);
        connection.open();
    }
    ~RawConnection() {
        // The false keeps database() from opening a closed connection again. The handle is a
        // temporary, gone before the next line removes the name.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    QSqlDatabase connection() const { return QSqlDatabase::database(m_name, false); }
    // Runs a statement and answers its error (none when it succeeded).
    QSqlError run(const QString& sql) const {
        // The query is local, so its error is copied out before it ends. Callers ask isValid():
        // true means that the statement failed.
        QSqlQuery query(connection());
        query.exec(sql);
        return query.lastError();
    }

private:
    QString m_name;
};

} // namespace

// Holds no state between slots: a test that opens a store first makes a TempWorkDir, then one or
// more Database objects on it, so rows left by one test are not the next one's concern. Project 1
// is the user's and starts empty, project 2 is the demonstration with its 12 points. Some slots
// leave early with SKIP_ON_SERVER because they rely on SQLite's files and locks; others need the
// test server and skip without it.
class TestStore : public QObject {
    Q_OBJECT

private slots:
    void createdStoreMeetsInvariants();
    void staleLogIsNotReplayed();
    void foreignFileIsLeftAlone_data();
    void foreignFileIsLeftAlone();
    void snapshotIgnoresLaterStatements();
    void nullAndEmptyResultsRead();
    void appendEditPost();
    void lockedStoreIsWaitedFor();
    void transactionsNest();
    void failedStatementLeavesTheOthers();
    void preparedStatementsKeepWhatRan();
    void outermostTransactionTakesWriteLock();
    void readersDoNotFailReplacement();
    void cancelledReplacementChangesNothing_data();
    void cancelledReplacementChangesNothing();
    void largeCommandLeavesNoLargeLog();
    void engineFailuresAreExplained_data();
    void engineFailuresAreExplained();
    void textIsCutByWholeCharacters_data();
    void textIsCutByWholeCharacters();
    void bendsGoWithTheirProject();
    void storeNamesAreRead_data();
    void storeNamesAreRead();
    void unreadableNameIsNoStore_data();
    void unreadableNameIsNoStore();
    void serverDatabaseOfAnotherShapeIsLeftAlone_data();
    void serverDatabaseOfAnotherShapeIsLeftAlone();
    void serverFailuresAreExplained_data();
    void serverFailuresAreExplained();
    void watchedStatementsLeaveTheCommandGoing();
};

void TestStore::createdStoreMeetsInvariants() {
    TempWorkDir dir;
    Database db;
    db.open();
    // A file store leaves its file in the working folder, a server store must leave none, so the
    // two conditions have to be opposite.
    QCOMPARE(QFile::exists(dir.file(QStringLiteral("lumbrel.mdb"))), !testsOnServer());

    DataSet points(db);
    points.open(QStringLiteral("select * from points where dprid=? order by id"), {2});
    QVERIFY(points.recordCount() >= 10 && points.recordCount() <= 15);
    // Serves twice: to find a code that comes back a second time, and later to look up the ids of
    // an edge's two ends.
    QHash<QString, int> idOf;
    int starts = 0;
    int ends = 0;
    for (points.first(); !points.eof(); points.next()) {
        const QString code = points.text(QStringLiteral("Pcode"));
        QVERIFY2(!idOf.contains(code), qPrintable(code));
        QVERIFY(code.startsWith(QLatin1Char('P')));
        idOf.insert(code, points.integer(QStringLiteral("id")));
        // The bounds are strict on both sides: a point at 0 or at 790 across, or at 0 or 550 down,
        // fails.
        QVERIFY(points.integer(QStringLiteral("Px")) > 0 &&
                points.integer(QStringLiteral("Px")) < 790);
        QVERIFY(points.integer(QStringLiteral("Py")) > 0 &&
                points.integer(QStringLiteral("Py")) < 550);
        // A boolean adds 0 or 1, so the sums count the start and end points; exactly one of each
        // is expected after the loop.
        starts += points.boolean(QStringLiteral("isbegin"));
        ends += points.boolean(QStringLiteral("isend"));
    }
    QCOMPARE(starts, 1);
    QCOMPARE(ends, 1);

    DataSet edges(db);
    edges.open(QStringLiteral("select * from edges where dprid=? order by id"), {2});
    QSet<QString> codes;
    int connected = 0;
    for (edges.first(); !edges.eof(); edges.next()) {
        const QString p1 = edges.text(QStringLiteral("Pcode1"));
        const QString p2 = edges.text(QStringLiteral("Pcode2"));
        const QString code = edges.text(QStringLiteral("Ecode"));
        // An edge's code is its two point codes joined: P1 and P2 give P1P2.
        QCOMPARE(code, p1 + p2);
        QVERIFY2(!codes.contains(code), qPrintable(code));
        codes.insert(code);
        QVERIFY(idOf.contains(p1) && idOf.contains(p2));
        // The end with the smaller id comes first. So a pair has one possible direction, and P2P1
        // cannot stand beside P1P2 as a second row for the same two points.
        QVERIFY(idOf.value(p1) < idOf.value(p2));
        if (edges.boolean(QStringLiteral("Relation"))) {
            ++connected;
            QVERIFY(edges.integer(QStringLiteral("length")) > 0);
        }
    }
    // One row for each pair of points, connected or not: 12 points give 12 * 11 / 2 = 66 rows.
    // Together with the checks for duplicates and direction above, this count means that no pair
    // is missing.
    QCOMPARE(codes.size(), idOf.size() * (idOf.size() - 1) / 2);
    QVERIFY(connected >= idOf.size());

    DataSet user(db);
    user.open(QStringLiteral("select count(*) as n from points where dprid=1"));
    QCOMPARE(user.integer(QStringLiteral("n")), 0);
    // Counts are not negative, so a sum of 0 means that both tables are empty.
    user.open(
        QStringLiteral("select (select count(*) from islink) + (select count(*) from path) as n"));
    QCOMPARE(user.integer(QStringLiteral("n")), 0);
}

void TestStore::staleLogIsNotReplayed() {
    // A log left behind by a store whose file has since gone must not change a new store.
    SKIP_ON_SERVER();
    TempWorkDir dir;
    const QString file = dir.file(QStringLiteral("lumbrel.mdb"));
    const QString log = file + QStringLiteral("-wal");
    {
        Database db;
        db.open();
        DataSet(db).execute(QStringLiteral("delete from points where dprid=2"));
        // Copied while the store is still open: SQLite normally folds the log into the file and
        // deletes it when the last connection closes, so after this scope there would be nothing
        // left to copy.
        QVERIFY(QFile::copy(log, dir.file(QStringLiteral("kept-wal"))));
    }
    QVERIFY(QFile::remove(file));
    // The result is not checked because closing the store may already have removed the log. The
    // removal comes before the copy because QFile::copy does not overwrite an existing file.
    QFile::remove(log);
    QVERIFY(QFile::copy(dir.file(QStringLiteral("kept-wal")), log));

    Database db;
    db.open();
    DataSet points(db);
    points.open(QStringLiteral("select count(*) as n from points where dprid=2"));
    // The kept log was taken after project 2 lost its points, so 12 points show that the new store
    // holds its own rows and not that deletion.
    QCOMPARE(points.integer(QStringLiteral("n")), 12);
}

void TestStore::foreignFileIsLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << QStringLiteral("text");
    QTest::newRow("empty file") << QStringLiteral("empty");
    QTest::newRow("table missing") << QStringLiteral("missing");
}

void TestStore::foreignFileIsLeftAlone() {
    SKIP_ON_SERVER();
    QFETCH(QString, kind);
    TempWorkDir dir;
    const QString file = dir.file(QStringLiteral("lumbrel.mdb"));
    // A sound SQLite file with one table too few: a complete store is made, then `path` is dropped
    // through a plain connection. It opens without an engine error, so the refusal has to come
    // from looking at the tables.
    if (kind == QLatin1String("missing")) {
        Database::create(file);
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kind);
        raw.setDatabaseName(file);
        QVERIFY(raw.open());
        QVERIFY(QSqlQuery(raw).exec(QStringLiteral("drop table path")));
        raw.close();
        // Lets go of the last handle before the connection is removed by name; Qt warns when one
        // is still alive.
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(kind);
    } else {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The "empty" kind writes nothing: opening for writing has already made a file of zero
        // bytes. The text is written with its length because it holds a zero byte, at which a C
        // string would end.
        if (kind == QLatin1String("text"))
            out.write("Standard Jet DB\0 not really a database, just some bytes\n", 57);
    }
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The bytes are kept to compare with the file after both refusals, so even a changed header
    // would be noticed.
    const QByteArray before = in.readAll();
    in.close();

    Database db;
    // Opened twice with the same object: the first refusal must not leave it half open, so that
    // the second attempt passes.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            db.open();
            QFAIL("a foreign file was accepted");
        } catch (const StoreError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("lumbrel.mdb")),
                     qPrintable(error.message()));
        } catch (const std::exception& unexpected) {
            QFAIL(unexpected.what());
        }
    }
    QVERIFY(!db.isOpen());
    // After the refusals a statement must fail as a StoreError as well, instead of reaching the
    // file through a connection left behind.
    QVERIFY_THROWS_EXCEPTION(StoreError, DataSet(db).execute(QStringLiteral("delete from path")));

    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), before);
    // A log file beside it would mean that the refused file had been written to or put into the
    // store's journal mode.
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
}

void TestStore::snapshotIgnoresLaterStatements() {
    TempWorkDir dir;
    Database db;
    db.open();
    DataSet walk(db);
    DataSet writer(db);
    // Both sets work on the one connection. `walk` has to hold its rows from this moment on, or
    // the update and the deletion made through `writer` would show up while it is read.
    walk.open(QStringLiteral("select Pcode, Px from points where dprid=2 order by id"));
    const int count = walk.recordCount();
    // Field names are matched without regard to case: the statement says Px, this line px, and the
    // last check PX.
    const int firstX = walk.integer(QStringLiteral("px"));
    writer.execute(QStringLiteral("update points set Px=Px+1000 where dprid=2"));
    writer.execute(QStringLiteral("delete from points where dprid=2 and Pcode<>'P1'"));

    int seen = 0;
    for (walk.first(); !walk.eof(); walk.next())
        ++seen;
    // By now the table holds just P1 with 1000 added to its Px, yet the walk still counts the rows
    // it was opened with, and its first row has the old Px.
    QCOMPARE(seen, count);
    walk.first();
    QCOMPARE(walk.integer(QStringLiteral("PX")), firstX);
}

void TestStore::nullAndEmptyResultsRead() {
    TempWorkDir dir;
    Database db;
    db.open();
    DataSet query(db);
    // An aggregate without a group gives one row even when nothing matches, here with min() null.
    // So there is a current row whose fields are null, and these read as empty text, 0 and false.
    query.open(QStringLiteral("select NULL as t, min(length) as m from edges where dprid=9"));
    QCOMPARE(query.recordCount(), 1);
    QCOMPARE(query.text(QStringLiteral("t")), QString());
    QCOMPARE(query.text(QStringLiteral("M")), QString());
    QCOMPARE(query.integer(QStringLiteral("m")), 0);
    QCOMPARE(query.boolean(QStringLiteral("t")), false);

    // The other way to have nothing: no row at all. Known fields give the same neutral values as
    // nulls do, so a caller may read without asking eof() first.
    query.open(QStringLiteral("select * from points where dprid=?"), {9});
    QVERIFY(query.eof());
    QCOMPARE(query.recordCount(), 0);
    QCOMPARE(query.text(QStringLiteral("pcode")), QString());
    QCOMPARE(query.integer(QStringLiteral("px")), 0);
    QCOMPARE(query.boolean(QStringLiteral("isbegin")), false);
    // The columns are known even without rows, so a misspelt field is still an error and not an
    // empty value.
    QVERIFY_THROWS_EXCEPTION(StoreError, query.text(QStringLiteral("nosuchfield")));
}

void TestStore::appendEditPost() {
    TempWorkDir dir;
    Database db;
    db.open();
    DataSet points(db);
    // The user's project is empty, so this set has columns but no rows; append() starts the first
    // one. The name set below has an apostrophe and a semicolon in it, and must arrive as a value
    // and not as part of the statement.
    points.open(QStringLiteral("select * from points where dprid=1"));
    points.append();
    points.setField(QStringLiteral("dprid"), 1);
    points.setField(QStringLiteral("Pcode"), QStringLiteral("P1"));
    points.setField(QStringLiteral("Pname"), QStringLiteral("O'Brien; drop table points"));
    points.post();
    QCOMPARE(points.recordCount(), 1);
    // The id was not set here: after post() the row carries the one the store gave it.
    QVERIFY(points.integer(QStringLiteral("id")) > 0);

    DataSet check(db);
    check.open(QStringLiteral("select * from points where dprid=1"));
    QCOMPARE(check.recordCount(), 1);
    QCOMPARE(check.text(QStringLiteral("pname")), QStringLiteral("O'Brien; drop table points"));
    // Fields that were left unset: px is null in the store, while isbegin holds a real 0. Since
    // integer() and toInt() turn a null into 0 too, isNull() is what tells the two apart.
    QVERIFY(check.value(QStringLiteral("px")).isNull());
    QCOMPARE(check.integer(QStringLiteral("status")), 0);
    QCOMPARE(check.value(QStringLiteral("isbegin")).toInt(), 0);
    QVERIFY(!check.value(QStringLiteral("isbegin")).isNull());

    // An edit is written by post, and by moving to another row; close drops it.
    points.edit();
    points.setField(QStringLiteral("Px"), 42);
    QCOMPARE(points.state(), DataSet::State::Edit);
    // The set has one row, so this step moves past it to the end, and the pending 42 is written on
    // the way.
    points.next();
    check.open(QStringLiteral("select px from points where dprid=1"));
    QCOMPARE(check.integer(QStringLiteral("px")), 42);

    // Goes back to the row, since next() left the set at its end. The 7 set here is dropped by
    // close(), and the store keeps 42.
    points.first();
    points.edit();
    points.setField(QStringLiteral("Px"), 7);
    points.close();
    check.open(QStringLiteral("select px from points where dprid=1"));
    QCOMPARE(check.integer(QStringLiteral("px")), 42);
}

void TestStore::lockedStoreIsWaitedFor() {
    SKIP_ON_SERVER();
    TempWorkDir dir;
    Database db;
    db.open();
    const QString file = dir.file(QStringLiteral("lumbrel.mdb"));
    constexpr int HoldMs = 400;
    std::atomic<bool> locked = false;
    std::atomic<bool> released = false;
    // The connection is made inside the thread that uses it, because Qt allows a database
    // connection to be used only in the thread that created it.
    std::unique_ptr<QThread> holder(QThread::create([&] {
        RawConnection other(file);
        // On failure `locked` stays false and the thread ends. The wait below watches for that end
        // too, so the test fails at once and not after the full five seconds.
        if (other.run(QStringLiteral("BEGIN IMMEDIATE")).isValid())
            return;
        locked = true;
        QThread::msleep(HoldMs);
        // Set before the COMMIT. The waiting statement can go on the instant the lock is given
        // back, so setting the flag afterwards could let the check below run first and find it
        // false.
        released = true;
        other.run(QStringLiteral("COMMIT"));
    }));
    holder->start();
    QTRY_VERIFY_WITH_TIMEOUT(locked || holder->isFinished(), 5000);
    QVERIFY2(locked, "the other connection did not take its lock");

    QElapsedTimer waited;
    waited.start();
    DataSet(db).execute(QStringLiteral("update points set memo='x' where dprid=2"));
    // The statement went through only once the lock was given back.
    QVERIFY(released);
    // Half of the 400 ms is enough: the clock starts some time after the lock was taken, so a full
    // wait may measure less than the whole hold.
    QVERIFY2(waited.elapsed() >= HoldMs / 2, qPrintable(QString::number(waited.elapsed())));
    // Destroying a QThread that is still running aborts the program, and its body refers to locals
    // of this function.
    holder->wait();
}

void TestStore::transactionsNest() {
    TempWorkDir dir;
    Database db;
    db.open();
    // Answers the codes in `path` as one text in id order, such as "a,c". The engines join text
    // with different functions; SQLite's gets its order from the inner select. It reads through
    // the same connection, so it also sees rows not yet committed.
    const auto rows = [&db] {
        DataSet query(db);
        query.open(testsOnServer()
                       ? QStringLiteral("select string_agg(pcode, ',' order by id) as m from path")
                       : QStringLiteral("select group_concat(pcode, ',') as m from (select pcode"
                                        " from path order by id)"));
        return query.text(QStringLiteral("m"));
    };
    const QString add = QStringLiteral("insert into path (pcode) values (?)");
    {
        Transaction outer(db);
        db.exec(add, {QStringLiteral("a")});
        {
            // Ends without commit(): b is undone back to where this level began, and a, written
            // before it, stays.
            Transaction undone(db);
            db.exec(add, {QStringLiteral("b")});
        }
        {
            Transaction kept(db);
            db.exec(add, {QStringLiteral("c")});
            // An inner commit hands its rows to the enclosing transaction; whether they last is
            // decided by that one, as the next block shows.
            kept.commit();
        }
        QCOMPARE(rows(), QStringLiteral("a,c"));
        outer.commit();
    }
    QCOMPARE(rows(), QStringLiteral("a,c"));
    {
        Transaction outer(db);
        Transaction inner(db);
        db.exec(add, {QStringLiteral("d")});
        inner.commit();
    }
    // The outer one was not committed: the inner one's statement is undone with it.
    QCOMPARE(rows(), QStringLiteral("a,c"));
    {
        // A command's transaction keeps what ran when an error leaves it early, its all-or-nothing
        // parts excepted.
        try {
            // Followed through: e is written, f is undone at the end of `part`, then the exception
            // leaves the block. The destructor of `command` keeps e because of KeepWhatRan, where
            // the default would have undone it.
            Transaction command(db, OnError::KeepWhatRan);
            db.exec(add, {QStringLiteral("e")});
            {
                Transaction part(db);
                db.exec(add, {QStringLiteral("f")});
            }
            throw StoreError(QStringLiteral("a failure"));
        } catch (const StoreError&) {
        }
    }
    QCOMPARE(rows(), QStringLiteral("a,c,e"));
    {
        // An inner part whose undo the engine refuses (its savepoint was released behind its
        // back) must not be kept by the enclosing transaction: that one ends undone, and says so.
        Transaction outer(db);
        db.exec(add, {QStringLiteral("g")});
        {
            Transaction inner(db);
            db.exec(add, {QStringLiteral("h")});
            // lumbrel_1 is the savepoint of the first inner level. Once it is released, going back
            // to it fails when `inner` ends, and h can no longer be undone on its own.
            db.exec(QStringLiteral("RELEASE lumbrel_1"));
        }
        // The commit throws instead of keeping h. The rows after it are a,c,e: g is lost together
        // with h.
        QVERIFY_THROWS_EXCEPTION(StoreError, outer.commit());
    }
    QCOMPARE(rows(), QStringLiteral("a,c,e"));
    // The levels are all closed: the next transaction is an outermost one again.
    Transaction next(db);
    db.exec(add, {QStringLiteral("i")});
    next.commit();
    QCOMPARE(rows(), QStringLiteral("a,c,e,i"));
}

// A statement the store refuses undoes itself alone, on both engines: a command that keeps what
// ran keeps the statements before and after it, an all-or-nothing part still ends undone.
void TestStore::failedStatementLeavesTheOthers() {
    TempWorkDir dir;
    Database db;
    db.open();
    // From here on the store refuses an insert into `path` whose code is x, and says "refused";
    // other codes pass. This gives a failure at a chosen moment on both engines.
    refuseInStore(db, QStringLiteral("path"), QStringLiteral("INSERT"), QStringLiteral("refused"),
                  QStringLiteral("NEW.pcode='x'"));
    const QString add = QStringLiteral("insert into path (pcode) values (?)");
    // True just for a StoreError that carries the refusal's word. A statement that passes and an
    // exception of another type both give false, so a failure for some other reason does not count
    // as the expected one.
    const auto refused = [&](const std::function<void()>& statement) {
        try {
            statement();
        } catch (const StoreError& error) {
            return tellsStoreError(error.message(), QStringLiteral("refused"));
        } catch (const std::exception& other) {
            qWarning("unexpected error: %s", other.what());
            return false;
        }
        return false;
    };
    const auto addRefused = [&] { db.exec(add, {QStringLiteral("x")}); };
    DataSet query(db);
    {
        Transaction command(db, OnError::KeepWhatRan);
        db.exec(add, {QStringLiteral("a")});
        QVERIFY(refused(addRefused));
        // The same statement prepared elsewhere, and a row posted.
        QVERIFY(refused([&] { query.execute(add, {QStringLiteral("x")}); }));
        query.execute(add, {QStringLiteral("b")});
        // No row has a negative id, so this opens an empty set that still knows the columns of
        // `path`, which is enough to append and post a row.
        query.open(QStringLiteral("select * from path where id<0"));
        query.append();
        query.setField(QStringLiteral("pcode"), QStringLiteral("c"));
        query.post();
        {
            // An all-or-nothing part: undone as a whole, the command goes on after it.
            Transaction part(db);
            // d itself succeeded, but goes when `part` ends without a commit: by default a
            // transaction undoes the whole of what ran in it.
            db.exec(add, {QStringLiteral("d")});
            QVERIFY(refused(addRefused));
        }
        {
            // A part that keeps what ran, left without a commit after the error.
            Transaction part(db, OnError::KeepWhatRan);
            // e stays, although the insert after it failed and there is no commit(): with
            // KeepWhatRan, leaving the part keeps what succeeded.
            db.exec(add, {QStringLiteral("e")});
            QVERIFY(refused(addRefused));
        }
        db.exec(add, {QStringLiteral("f")});
        command.commit();
    }
    {
        // The same failure in an outermost transaction with the default choice: g must be missing
        // from the result.
        Transaction all(db);
        db.exec(add, {QStringLiteral("g")});
        QVERIFY(refused(addRefused));
    }
    // A second Database on the same store sees what was really committed, not what the first
    // connection still holds open.
    Database other(dir.store());
    other.open();
    DataSet rows(other);
    rows.open(QStringLiteral("select pcode from path order by id"));
    QStringList kept;
    for (rows.first(); !rows.eof(); rows.next())
        kept << rows.text(QStringLiteral("pcode"));
    // a, b and c ran directly in the command, d went with its all-or-nothing part, e was kept by
    // its own part, f came after both, and g was undone. No x is among them.
    QCOMPARE(kept.join(QLatin1Char(',')), QStringLiteral("a,b,c,e,f"));
}

// A statement prepared once and run many times, and its preparation, keep the promise of a
// command that keeps what ran as every other statement: on a server too, where a failed statement
// would otherwise end the whole transaction.
void TestStore::preparedStatementsKeepWhatRan() {
    TempWorkDir dir;
    Database db;
    db.open();
    refuseInStore(db, QStringLiteral("path"), QStringLiteral("INSERT"), QStringLiteral("refused"),
                  QStringLiteral("NEW.pcode='x'"));
    const QString add = QStringLiteral("insert into path (pcode) values (?)");
    // Like `refused` in the test above, but the words to look for are passed in, since the second
    // failure here is about a missing table.
    const auto fails = [](const std::function<void()>& statement, const QString& words) {
        try {
            statement();
        } catch (const StoreError& error) {
            return error.message().contains(words);
        } catch (const std::exception& other) {
            qWarning("unexpected error: %s", other.what());
        }
        return false;
    };
    // A StoreError from a statement that should have passed ends here and is reported with its
    // message.
    try {
        Transaction command(db, OnError::KeepWhatRan);
        db.exec(add, {QStringLiteral("a")});
        // One query object for b, x, c and d. The failed run with x must leave it usable: c is
        // bound to the same preparation, without preparing it again.
        QSqlQuery insert = db.prepared(add);
        db.run(insert, {QStringLiteral("b")});
        QVERIFY(fails([&] { db.run(insert, {QStringLiteral("x")}); }, QStringLiteral("refused")));
        db.run(insert, {QStringLiteral("c")});
        // A preparation that fails.
        QVERIFY(fails([&] { db.prepared(QStringLiteral("insert into no_such_table values (?)")); },
                      QStringLiteral("no_such_table")));
        // Runs after a different statement failed to prepare: that failure may spoil neither the
        // transaction nor this older preparation.
        db.run(insert, {QStringLiteral("d")});
        command.commit();
    } catch (const StoreError& error) {
        QFAIL(qPrintable(error.message()));
    }
    // Reads through a connection outside the program's store, so the four codes are found as any
    // other program would find them.
    RawConnection other(dir.store());
    QSqlQuery kept(other.connection());
    QVERIFY(kept.exec(QStringLiteral("select pcode from path order by id")));
    QStringList codes;
    while (kept.next())
        codes << kept.value(0).toString();
    QCOMPARE(codes.join(QLatin1Char(',')), QStringLiteral("a,b,c,d"));
}

void TestStore::outermostTransactionTakesWriteLock() {
    // Taken at its beginning, before any statement, so that no statement of it can find its
    // reads overtaken by another program's write.
    SKIP_ON_SERVER();
    TempWorkDir dir;
    Database db;
    db.open();
    // No statement follows in this transaction, so the lock that the other connection runs into
    // can have come only from the constructor.
    Transaction command(db);
    // With a waiting time of 0 the second connection is refused at once, instead of waiting for a
    // lock that this test does not give back.
    RawConnection impatient(dir.file(QStringLiteral("lumbrel.mdb")),
                            QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    const QSqlError refused = impatient.run(QStringLiteral("BEGIN IMMEDIATE"));
    QVERIFY2(refused.isValid(), "another connection took the write lock");
    // SQLite may answer with an extended code that holds the basic one in its low byte: 261 is
    // 0x105, and the mask leaves 5.
    QCOMPARE(refused.nativeErrorCode().toInt() & 0xff, 5); // SQLITE_BUSY
}

// Another program reads the store in a loop, a connection of its own each time, while a project
// is replaced; meanwhile its readers win the race for the log's locks for longer than the engine
// retries on its own. The replacement still succeeds, and the reader sees the project either as
// it was or as it became.
void TestStore::readersDoNotFailReplacement() {
    SKIP_ON_SERVER();
    TempWorkDir dir;
    const QString file = dir.file(QStringLiteral("lumbrel.mdb"));
    // Declared before the Database, so it is in place when the store is opened and, as locals end
    // in reverse order, still there when the store closes.
    ContendedReaderLocks locks;
    Database db;
    db.open();
    ProjectRows rows;
    // 100 by 100 gives 10000 points, placed by column (i % Side) and row (i / Side), and a chain
    // of 9999 edges from each point to the next.
    constexpr int Side = 100;
    for (int i = 0; i < Side * Side; ++i)
        rows.points.push_back(
            {{}, QStringLiteral("junction %1").arg(i), {}, i % Side, i / Side, false, false});
    for (int i = 0; i + 1 < Side * Side; ++i)
        rows.edges.push_back({i, i + 1, 10, 10, {}, {}});

    // `stop` is read and written by both threads, hence atomic. `seen` is a plain set: the reader
    // alone fills it, and this thread looks at it only after wait() has returned.
    std::atomic<bool> stop = false;
    QSet<qint64> seen;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        int round = 0;
        while (!stop) {
            // A new name each round, because a connection is made and removed each time. The inner
            // block ends the query and the handle before removeDatabase() runs.
            const QString name = QStringLiteral("reader-%1").arg(++round);
            {
                QSqlDatabase connection =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                connection.setDatabaseName(file);
                connection.open();
                QSqlQuery count(connection);
                // A read that fails is passed over and adds nothing to `seen`; the test judges
                // just the counts that were really read.
                if (count.exec(QStringLiteral("select count(*) from points where dprid=1")) &&
                    count.next())
                    seen.insert(count.value(0).toLongLong());
            }
            QSqlDatabase::removeDatabase(name);
            QThread::msleep(2);
        }
    }));
    reader->start();
    // Gives the reader time to get going on the old, empty project before the replacement begins.
    QThread::msleep(50);
    constexpr int Refusals = 250; // the engine gives up after about 100
    locks.refuse(Refusals);
    try {
        QVERIFY(replaceProject(db, ProjectId::User, rows));
    } catch (const StoreError& error) {
        // The reader has to be stopped and waited for before QFAIL leaves the function: it uses
        // locals by reference, and a QThread may not be destroyed while it runs. The handler below
        // does the same for other exceptions.
        stop = true;
        reader->wait();
        QFAIL(qPrintable(error.message()));
    } catch (const std::exception& other) {
        stop = true;
        reader->wait();
        QFAIL(other.what());
    }
    // Time for at least one more round, so that the reader can meet the finished project.
    QThread::msleep(50);
    stop = true;
    reader->wait();
    // The refusals are used up, so the contention did take place; with some left over, the success
    // above would prove little.
    QCOMPARE(locks.refused(), Refusals);
    QCOMPARE(countProject(db, ProjectId::User).points, qint64(Side * Side));
    QVERIFY2(seen.contains(Side * Side), "the reader never read the new project");
    // The counts allowed are 10000 alone, or 0 and 10000. A third number would be a project read
    // half written.
    QVERIFY(seen.size() <= 2 && (seen.size() == 1 || seen.contains(0)));
}

void TestStore::cancelledReplacementChangesNothing_data() {
    QTest::addColumn<int>("cancelAt");
    // The replacement has 140 * 140 = 19600 points and 19599 edges, 39199 steps in all. So 2000
    // and 10000 fall among the points, 30000 among the edges, and 39199 is the very last step.
    // Changing the size of the grid below means changing these numbers.
    QTest::newRow("first step") << 2000;
    QTest::newRow("among the points") << 10000;
    QTest::newRow("among the edges") << 30000;
    QTest::newRow("last step") << 39199;
}

// A large project replaced by another, cancelled at several moments: the store keeps the old
// project whole and takes the next replacement.
void TestStore::cancelledReplacementChangesNothing() {
    QFETCH(int, cancelAt);
    TempWorkDir dir;
    Database db;
    db.open();
    // Builds side * side points in rows of `side`, joined in one chain, so there is one edge fewer
    // than points. The name's %1 takes the point's number.
    const auto grid = [](int side, const QString& name) {
        ProjectRows rows;
        for (int i = 0; i < side * side; ++i)
            rows.points.push_back({{}, name.arg(i), {}, i % side, i / side, false, false});
        for (int i = 0; i + 1 < side * side; ++i)
            rows.edges.push_back({i, i + 1, 7, 7, {}, {}});
        return rows;
    };
    QVERIFY(replaceProject(db, ProjectId::User, grid(100, QStringLiteral("old %1"))));
    const ProjectRows next = grid(140, QStringLiteral("new %1"));
    // Answers true to go on. It compares with < and not for equality, so the replacement stops
    // even if the progress is reported in steps that jump over the chosen number.
    const auto cancel = [cancelAt](qint64 done, qint64) { return done < cancelAt; };
    // A cancelled replacement answers false and does not throw. The counts after it must be those
    // of the old project: 10000 points and 9999 connected edges, where the new one has 19600 and
    // 19599.
    QVERIFY(!replaceProject(db, ProjectId::User, next, cancel));
    QCOMPARE(countProject(db, ProjectId::User).points, qint64(100 * 100));
    QCOMPARE(countProject(db, ProjectId::User).connectedEdges, qint64(100 * 100 - 1));
    if (!testsOnServer()) {
        DataSet check(db);
        check.open(QStringLiteral("PRAGMA integrity_check"));
        QCOMPARE(check.text(QStringLiteral("integrity_check")), QStringLiteral("ok"));
    }
    // The same rows without a cancelling callback: the interrupted attempt must have left no open
    // transaction and no rows in the way.
    QVERIFY(replaceProject(db, ProjectId::User, next));
    QCOMPARE(countProject(db, ProjectId::User).points, qint64(140 * 140));
}

void TestStore::largeCommandLeavesNoLargeLog() {
    SKIP_ON_SERVER();
    TempWorkDir dir;
    Database db;
    db.open();
    {
        // The size comes from 12000 rows with 1000 random bytes each, written as 2000 hexadecimal
        // characters: 24 million characters in one transaction. The log cannot be emptied before
        // the commit, so it grows with the command.
        Transaction command(db);
        // About 24 MB of rows, written by one command.
        db.exec(QStringLiteral("with recursive n(k) as (select 1 union all select k+1 from n"
                               " where k < 12000) insert into path (pcode, subpcode, ecode)"
                               " select 'P1', 'P1', hex(randomblob(1000)) from n"));
        command.commit();
    }
    // Measured while the store is still open, because closing the last connection would remove the
    // log and hide its size.
    const QFileInfo log(dir.file(QStringLiteral("lumbrel.mdb-wal")));
    QVERIFY2(log.size() < 1024 * 1024, qPrintable(QString::number(log.size())));
    DataSet rows(db);
    rows.open(QStringLiteral("select count(*) as n from path"));
    QCOMPARE(rows.integer(QStringLiteral("n")), 12000);
}

void TestStore::engineFailuresAreExplained_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("explanation");
    // The first value chooses the branch in the test below, the second is a part of the text that
    // must be shown. A word without a branch of its own runs the last one, as "cantopen" does.
    QTest::newRow("file in use") << QStringLiteral("busy") << QStringLiteral("另一个程序使用");
    QTest::newRow("read-only") << QStringLiteral("readonly") << QStringLiteral("只读");
    QTest::newRow("disk full") << QStringLiteral("full") << QStringLiteral("磁盘已满");
    QTest::newRow("damaged") << QStringLiteral("corrupt") << QStringLiteral("已损坏");
    QTest::newRow("cannot open") << QStringLiteral("cantopen")
                                 << QStringLiteral("无法打开数据库文件");
    QTest::newRow("lock race lost")
        << QStringLiteral("protocol") << QStringLiteral("争用日志的锁都没有成功");
    // A failure without an explanation of its own gets the general sentence; this row keeps that
    // fallback in place.
    QTest::newRow("any other") << QStringLiteral("toobig")
                               << QStringLiteral("数据库引擎没有完成这次操作");
}

// Each failure is the engine's own, made the way a user meets it; the text shown names the
// cause in Chinese and keeps the engine's words after it.
void TestStore::engineFailuresAreExplained() {
    SKIP_ON_SERVER();
    QFETCH(QString, failure);
    QFETCH(QString, explanation);
    TempWorkDir dir;
    const QString file = dir.file(QStringLiteral("lumbrel.mdb"));
    {
        // Opened and closed in its own scope: the raw connections below then start from a complete
        // store that nobody else is using.
        Database db;
        db.open();
    }
    const QString write = QStringLiteral("update points set memo='x' where dprid=2");
    QSqlError error;
    if (failure == QLatin1String("busy")) {
        // The holder keeps the write lock while the second connection, which does not wait, tries
        // to write. The error is taken before the COMMIT gives the lock back.
        RawConnection holder(file);
        QVERIFY(!holder.run(QStringLiteral("BEGIN IMMEDIATE")).isValid());
        RawConnection impatient(file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        error = impatient.run(write);
        holder.run(QStringLiteral("COMMIT"));
    } else if (failure == QLatin1String("readonly")) {
        // The temporary connection lives to the end of this statement, long enough to run the
        // write and hand its error over.
        error = RawConnection(file, QStringLiteral("QSQLITE_OPEN_READONLY")).run(write);
    } else if (failure == QLatin1String("full")) {
        RawConnection small(file);
        // SQLite does not set the limit below the file's present size, so asking for one page
        // means no growth at all. The insert then needs far more: 66 edges paired with themselves
        // give 4356 rows of 800 characters.
        small.run(QStringLiteral("PRAGMA max_page_count=1"));
        error = small.run(QStringLiteral("insert into path (pcode, subpcode, ecode)"
                                         " select 'P1', 'P1', hex(randomblob(400))"
                                         " from edges, edges"));
    } else if (failure == QLatin1String("corrupt")) {
        QFile store(file);
        QVERIFY(store.open(QIODevice::ReadWrite));
        // The first 100 bytes are the SQLite file header and stay intact, so the file is still
        // taken for a database. The 4096 bytes after it, where the table of contents begins, are
        // what the count stumbles over.
        store.seek(100);
        store.write(QByteArray(4096, '\xff'));
        store.close();
        error = RawConnection(file).run(QStringLiteral("select count(*) from points"));
    } else if (failure == QLatin1String("protocol")) {
        // Set up before the connection is opened. The number of refusals is far beyond what the
        // engine tries, so here it gives up, unlike in the replacement test, where 250 run out.
        ContendedReaderLocks locks;
        RawConnection writer(file);
        locks.refuse(1000000);
        error = writer.run(write);
    } else if (failure == QLatin1String("toobig")) {
        // Two billion bytes are over SQLite's default limit of one billion for a single value, so
        // the engine refuses without building it.
        error = RawConnection(file).run(QStringLiteral("select randomblob(2000000000)"));
    } else {
        // The folder does not exist, so the constructor's open() fails. No statement is run; the
        // error is read from the connection itself.
        RawConnection missing(dir.file(QStringLiteral("no such folder/lumbrel.mdb")));
        error = missing.connection().lastError();
    }
    QVERIFY2(error.isValid(), qPrintable(failure));
    const QString text = sqlErrorText(error);
    QVERIFY2(text.contains(explanation), qPrintable(text));
    // After the explanation come the engine's own words, trimmed, in full-width brackets, so that
    // the original cause can still be looked up.
    QVERIFY2(
        text.contains(QStringLiteral("（") + error.databaseText().trimmed() + QStringLiteral("）")),
        qPrintable(text));
}

void TestStore::textIsCutByWholeCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    // 49 letters leave room for one more unit out of 50. The emoji takes two UTF-16 units, so the
    // rows built on this put it across the limit.
    const QString a49 = QString(49, QLatin1Char('a'));
    const QString grin = QStringLiteral("😀");
    QTest::newRow("short") << QStringLiteral("站点") << QStringLiteral("站点");
    QTest::newRow("exactly 50") << QString(50, QLatin1Char('b')) << QString(50, QLatin1Char('b'));
    QTest::newRow("51 cut to 50") << QString(51, QLatin1Char('c')) << QString(50, QLatin1Char('c'));
    // 49 + 2 = 51 units. A plain cut at 50 would keep the first half of the pair, so the whole
    // emoji has to go and 49 letters remain.
    QTest::newRow("emoji across the limit") << a49 + grin << a49;
    // 48 + 2 = 50 fits exactly: the first emoji is kept and the second dropped.
    QTest::newRow("emoji within the limit")
        << QString(48, QLatin1Char('a')) + grin + grin << QString(48, QLatin1Char('a')) + grin;
    // What a line edit of maximum length 50 makes of 49 letters and two emoji.
    QTest::newRow("half a pair left by an editor") << a49 + grin.left(1) << a49;
}

void TestStore::textIsCutByWholeCharacters() {
    QFETCH(QString, text);
    QFETCH(QString, kept);
    const QString cut = fitTextColumn(text);
    QCOMPARE(cut, kept);
    // What is stored decodes as UTF-8 again, without a lone half of a pair.
    QCOMPARE(QString::fromUtf8(cut.toUtf8()), cut);
}

// An edge's bends are stored with it and read back; a replacement or a clearing of the project
// takes them away, and the other project's edges never had any.
void TestStore::bendsGoWithTheirProject() {
    TempWorkDir dir;
    Database db;
    db.open();
    ProjectRows rows;
    rows.points = {{{}, QStringLiteral("a"), {}, 0, 0, false, false},
                   {{}, QStringLiteral("b"), {}, 90, 0, false, false},
                   {{}, QStringLiteral("c"), {}, 0, 90, false, false}};
    // Ends are given by position in `points`: the first edge joins a and b and has two bends, the
    // second joins a and c and has none.
    rows.edges = {{0, 1, 100, 90, {}, {{30, -20}, {60, 25}}}, {0, 2, 90, 90, {}, {}}};
    // One list of bends for each edge, in the order in which readProject() answers them; an edge
    // without bends gives an empty list, so positions still match `rows.edges`.
    const auto bends = [&db](ProjectId project) {
        QList<std::vector<QPoint>> all;
        for (const EdgeRow& edge : readProject(db, project).edges)
            all << edge.bends;
        return all;
    };
    // Counts the bends table as a whole, without a project. Rows whose edge is gone would not show
    // in readProject(), but they do show here.
    const auto stored = [&db] {
        DataSet count(db);
        count.open(QStringLiteral("select count(*) as n from edgebends"));
        return count.integer(QStringLiteral("n"));
    };

    QVERIFY(replaceProject(db, ProjectId::User, rows));
    QCOMPARE(bends(ProjectId::User), (QList<std::vector<QPoint>>{{{30, -20}, {60, 25}}, {}}));
    for (const std::vector<QPoint>& none : bends(ProjectId::Demonstration))
        QVERIFY(none.empty());

    // The same edges, now without bends. If the replacement left the old rows behind, they would
    // turn up as leftovers in the count.
    rows.edges[0].bends.clear();
    QVERIFY(replaceProject(db, ProjectId::User, rows));
    QCOMPARE(bends(ProjectId::User), (QList<std::vector<QPoint>>{{}, {}}));
    QCOMPARE(stored(), 0);

    // This time the second edge has the bend, which gives clearProject() something to take away.
    rows.edges[1].bends = {{-5, 40}};
    QVERIFY(replaceProject(db, ProjectId::User, rows));
    QCOMPARE(stored(), 1);
    clearProject(db, ProjectId::User);
    QCOMPARE(stored(), 0);
}

void TestStore::storeNamesAreRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("meaning"); // file, or user|host|port|database
    // For a usable name `meaning` is what it was read as; for an unusable one it is a part of the
    // error message.
    QTest::newRow("file") << QStringLiteral("roads/lumbrel.mdb") << true
                          << QStringLiteral("roads/lumbrel.mdb");
    QTest::newRow("server") << QStringLiteral("postgresql://ann@db.example:5433/roads") << true
                            << QStringLiteral("ann|db.example|5433|roads");
    // The host is empty before the path and given as a parameter, which is how a socket folder can
    // be named. A port that was not written reads as -1.
    QTest::newRow("socket folder") << QStringLiteral("postgresql://ann@/roads?host=/run/pg") << true
                                   << QStringLiteral("ann|/run/pg|-1|roads");
    QTest::newRow("short scheme, no user")
        << QStringLiteral("postgres://db/roads") << true << QStringLiteral("|db|-1|roads");
    // A password in the name is refused, and the message points to PGPASSWORD instead.
    QTest::newRow("password") << QStringLiteral("postgresql://ann:secret@db/roads") << false
                              << QStringLiteral("PGPASSWORD");
    QTest::newRow("no database") << QStringLiteral("postgresql://ann@db:5432/") << false
                                 << QStringLiteral("没有写数据库名");
}

void TestStore::storeNamesAreRead() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, meaning);
    if (!valid) {
        try {
            StoreName::parse(text);
            QFAIL("an unusable name was accepted");
        } catch (const StoreError& error) {
            QVERIFY2(error.message().contains(meaning), qPrintable(error.message()));
            // The row's password is "secret"; the message may explain the refusal but not repeat
            // the password, and the same goes for shownName() below.
            QVERIFY(!error.message().contains(QStringLiteral("secret")));
        } catch (const std::exception& unexpected) {
            QFAIL(unexpected.what());
        }
        // A store of that name is refused when opened, not when made.
        Database db(text);
        QVERIFY_THROWS_EXCEPTION(StoreError, db.open());
        QVERIFY(!db.shownName().contains(QStringLiteral("secret")));
        return;
    }
    const StoreName name = StoreName::parse(text);
    // Brings the parts into the form of the `meaning` column: user, host, port and database joined
    // by bars, or just the file name.
    const QString read =
        name.server
            ? QStringList{name.user, name.host, QString::number(name.port), name.database}.join(
                  QLatin1Char('|'))
            : name.file;
    QCOMPARE(read, meaning);
    const QString shown = text.startsWith(QLatin1String("postgres://"))
                              ? QStringLiteral("postgresql://db/roads")
                              : text;
    QCOMPARE(name.shown(), shown);
}

// A name that names no store is told by open() and by every later use, and is taken for no
// engine: neither a server's nor a file's.
void TestStore::unreadableNameIsNoStore_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("password") << QStringLiteral("postgresql://ann:secret@db/roads")
                              << QStringLiteral("PGPASSWORD");
    QTest::newRow("no database") << QStringLiteral("postgres://ann@db:5432/")
                                 << QStringLiteral("没有写数据库名");
}

void TestStore::unreadableNameIsNoStore() {
    QFETCH(QString, text);
    QFETCH(QString, reason);
    Database db(text);
    // True when the use throws a StoreError that gives the row's reason and leaves the password
    // out. No error, or one of another type, gives false.
    const auto told = [&](const std::function<void()>& use) {
        try {
            use();
        } catch (const StoreError& error) {
            return error.message().contains(reason) &&
                   !error.message().contains(QStringLiteral("secret"));
        } catch (const std::exception& other) {
            qWarning("unexpected error: %s", other.what());
        }
        return false;
    };
    QVERIFY(told([&] { db.open(); }));
    QVERIFY(!db.isOpen());
    // These uses follow a failed open(). They must repeat the reason the name was refused for, not
    // merely say that no store is open.
    QVERIFY(told([&] { db.connection(); }));
    QVERIFY(told([&] { db.exec(QStringLiteral("select 1")); }));
    QVERIFY(told([&] { db.engine(); }));
    // Even the very text the object was made with does not count as its file, because it could not
    // be read as a store.
    QVERIFY(!db.isStoreFile(text));
    QVERIFY(!db.shownName().contains(QStringLiteral("secret")));
}

void TestStore::serverDatabaseOfAnotherShapeIsLeftAlone_data() {
    QTest::addColumn<QString>("tables");
    QTest::addColumn<QString>("told");
    // The table has an expected name but other columns, so the name alone must not be enough to
    // accept it; the message names the column that is missing.
    QTest::newRow("another points table")
        << QStringLiteral("create table points (id integer, name text);"
                          "insert into points values (1, 'x')")
        << QStringLiteral("表 points 缺少列 dprid");
    // Here `path` is present and `points` is not. A database with some of the tables is refused
    // too, instead of being filled up with the rest.
    QTest::newRow("a table missing")
        << QStringLiteral("create table path (id integer, pcode text, subpcode text, ecode text);"
                          "insert into path (id, pcode) values (1, 'x')")
        << QStringLiteral("缺少表 points");
}

void TestStore::serverDatabaseOfAnotherShapeIsLeftAlone() {
    if (!testsOnServer())
        QSKIP("needs the test server");
    QFETCH(QString, tables);
    QFETCH(QString, told);
    TempWorkDir dir;
    RawConnection raw(dir.store());
    // The statements are run one by one, split at each semicolon. So a row's text may not use a
    // semicolon inside a value, nor end with one, which would leave an empty statement.
    for (const QString& statement : tables.split(QLatin1Char(';')))
        QVERIFY(!raw.run(statement).isValid());
    // Lists the tables of the current schema with their number of columns: "points:2" for the
    // first row, "path:4" for the second. A table or column added by the refused opening would
    // change the list.
    const auto shape = [&raw] {
        QSqlQuery query(raw.connection());
        query.exec(QStringLiteral("select table_name, count(*) from information_schema.columns"
                                  " where table_schema = current_schema() group by table_name"
                                  " order by table_name"));
        QStringList present;
        while (query.next())
            present << query.value(0).toString() + QLatin1Char(':') + query.value(1).toString();
        return present;
    };
    const QStringList before = shape();

    Database db;
    // The second attempt checks that the first one changed neither the object nor the database in
    // a way that lets it through.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            db.open();
            QFAIL("a database of another shape was accepted");
        } catch (const StoreError& error) {
            QVERIFY2(error.message().contains(told), qPrintable(error.message()));
            QVERIFY2(error.message().contains(db.shownName()), qPrintable(error.message()));
        } catch (const std::exception& unexpected) {
            QFAIL(unexpected.what());
        }
    }
    QVERIFY(!db.isOpen());
    QCOMPARE(shape(), before);
    QSqlQuery rows(raw.connection());
    // The third word of "create table points (..." is the table's name, so the same check serves
    // both rows.
    QVERIFY(
        rows.exec(QStringLiteral("select id from %1").arg(tables.section(QLatin1Char(' '), 2, 2))));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toInt(), 1);
}

void TestStore::serverFailuresAreExplained_data() {
    QTest::addColumn<QString>("failure"); // how it is met; "fed": the condition and words below
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("explanation");
    // A row whose failure is really brought about on the test server. Its word chooses the branch
    // in the test; condition and words stay empty because the server supplies them.
    const auto met = [](const char* tag, const char* failure, const QString& explanation) {
        QTest::newRow(tag) << QString::fromLatin1(failure) << QString() << QString() << explanation;
    };
    // A row that needs no server: the condition and the words are handed straight to StoreError,
    // so these run with a file store too.
    const auto fed = [](const char* tag, const char* state, const char* words,
                        const QString& explanation) {
        QTest::newRow(tag) << QStringLiteral("fed") << QString::fromLatin1(state)
                           << QString::fromUtf8(words) << explanation;
    };
    met("no server", "refused", QStringLiteral("服务器没有运行"));
    met("unknown user", "user", QStringLiteral("拒绝了登录"));
    met("no such database", "database", QStringLiteral("没有这个数据库"));
    met("server gone", "gone", QStringLiteral("连接中断"));
    // "conflict" has no branch of its own name in the test below; it is handled by the last else.
    met("conflicting edit", "conflict", QStringLiteral("另一个程序同时修改了同样的数据"));
    met("row held by another", "held", QStringLiteral("正被另一个程序修改"));
    met("deadlock", "deadlock", QStringLiteral("死锁"));
    met("database not in UTF8", "latin1", QStringLiteral("createdb -E UTF8 -T template0"));
    met("no right to create tables", "nocreate", QStringLiteral("模式“public”中建立表"));
    met("no right to write the tables", "readrights",
        QStringLiteral("读写表“points”的权限，这次操作没有完成。本程序要对它的每张表有 "
                       "SELECT、INSERT、UPDATE、DELETE 权限"));
    met("read-only transaction", "readonly", QStringLiteral("只允许读取，不允许写入"));
    met("user's connections used up", "connlimit",
        QStringLiteral("数据库用户的连接数已达它的上限（CONNECTION LIMIT）"));
    met("statement time limit", "timeout", QStringLiteral("时间上限（statement_timeout）"));

    // What a test server cannot be brought to cheaply: its condition and words as it sends them.
    fed("wrong password", "28P01", "FATAL:  password authentication failed for user \"ann\"",
        QStringLiteral("用户名或密码不对"));
    // This row and the next have the same condition, 28000, so only the words can tell a host that
    // is not allowed from a system user that does not match.
    fed("host not allowed", "28000",
        "FATAL:  no pg_hba.conf entry for host \"10.0.0.5\", user \"ann\", database \"roads\"",
        QStringLiteral("访问设置（pg_hba.conf）不允许"));
    fed("system user differs", "28000", "FATAL:  Peer authentication failed for user \"ann\"",
        QStringLiteral("按操作系统的用户名核对身份"));
    // An empty condition stands for failures while connecting, which the driver reports without
    // one. The cause has to be found in the words alone.
    fed("host unknown", "",
        "could not translate host name \"roads.example\" to address: Name or service not known",
        QStringLiteral("找不到地址中的主机名"));
    fed("server does not answer", "",
        "connection to server at \"10.0.0.9\", port 5432 failed: timeout expired",
        QStringLiteral("在限定的时间内没有回答"));
    fed("invalid bytes", "22021", "ERROR:  invalid byte sequence for encoding \"UTF8\": 0xe7 0x94",
        QStringLiteral("不是 UTF8 编码"));
    // The sequence's name is taken from the server's words into the explanation, as is the table's
    // name in the next row.
    fed("no right on a sequence", "42501", "ERROR:  permission denied for sequence points_id_seq",
        QStringLiteral("序列“points_id_seq”"));
    fed("not the owner", "42501", "ERROR:  must be owner of table edges",
        QStringLiteral("不是“edges”的所有者"));
    fed("no right to connect", "",
        "connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: FATAL:  "
        "permission denied for database \"roads\"\nDETAIL:  User does not have CONNECT privilege.",
        QStringLiteral("连接数据库“roads”的权限（CONNECT）"));
    fed("disk full", "53100",
        "ERROR:  could not extend file \"base/16384/16402\": No space left on device",
        QStringLiteral("服务器的磁盘已满"));
    fed("out of memory", "53200", "ERROR:  out of memory", QStringLiteral("内存不够"));
    fed("too many connections", "",
        "connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: FATAL:  sorry, "
        "too many clients already",
        QStringLiteral("连接数已达上限"));
    // Close to the row before it, but the limit is that of one database and not of the whole
    // server, and the explanation has to say so.
    fed("database's connections used up", "",
        "connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: FATAL:  too many "
        "connections for database \"roads\"",
        QStringLiteral("这个数据库的连接数已达它的上限"));
    fed("too many connections, with its condition", "53300",
        "FATAL:  remaining connection slots are reserved for non-replication superuser "
        "connections",
        QStringLiteral("连接数已达上限"));
    // PostgreSQL ends a statement with this same condition when its time limit runs out, as in the
    // "timeout" row, so the words must decide between the two explanations.
    fed("cancelled by request", SqlState::QueryCanceled.data(),
        "ERROR:  canceling statement due to user request", QStringLiteral("这次操作已被取消"));
    fed("ended by the administrator", "57P01",
        "FATAL:  terminating connection due to administrator command",
        QStringLiteral("管理员结束了这个连接"));
    fed("another process crashed", "57P02",
        "FATAL:  terminating connection because of crash of another server process",
        QStringLiteral("另一个进程意外终止"));
    fed("server starting", "",
        "connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: FATAL:  the "
        "database system is starting up",
        QStringLiteral("正在启动"));
    // The three rows from here share the condition 57P03 and differ in their words: recovering,
    // stopping, and a standby that takes no reads.
    fed("server recovering", "57P03", "FATAL:  the database system is in recovery mode",
        QStringLiteral("恢复模式"));
    fed("server stopping", "57P03", "FATAL:  the database system is shutting down",
        QStringLiteral("正在关闭"));
    fed("standby without reads", "57P03",
        "FATAL:  the database system is not accepting connections\nDETAIL:  Hot standby mode is "
        "disabled.",
        QStringLiteral("备用服务器"));
    // A standby refuses a write with the same condition and words as a session set to read-only,
    // so the explanation has to name the standby as a possible cause too.
    fed("write on a standby", "25006", "ERROR:  cannot execute UPDATE in a read-only transaction",
        QStringLiteral("只读的备用服务器"));
    fed("server's disk failed", "58030",
        "ERROR:  could not read block 0 in file \"base/16384/16402\": Input/output error",
        QStringLiteral("读写它的磁盘时出错"));
}

namespace {

// A role of the test server for as long as it lives, dropped with what it was granted in
// `store`'s database.
class ServerRole {
public:
    // The process id in the name keeps two runs on one server apart. A role left behind by an
    // earlier process with the same id is dropped first, or the creation would fail.
    explicit ServerRole(const QString& store)
        : m_admin(store),
          m_name(QStringLiteral("lumbrel_role_%1").arg(QCoreApplication::applicationPid())) {
        m_admin.run(QStringLiteral("drop role if exists %1").arg(m_name));
        m_admin.run(QStringLiteral("create role %1 login").arg(m_name));
    }
    ~ServerRole() {
        // Takes back the role's rights in this database before the role itself is dropped:
        // PostgreSQL refuses to drop a role that something still depends on.
        m_admin.run(QStringLiteral("drop owned by %1").arg(m_name));
        m_admin.run(QStringLiteral("drop role if exists %1").arg(m_name));
    }
    ServerRole(const ServerRole&) = delete;
    ServerRole& operator=(const ServerRole&) = delete;

    const QString& name() const { return m_name; }
    QSqlError grant(const QString& rights) const {
        return m_admin.run(QStringLiteral("grant %1 to %2").arg(rights, m_name));
    }

private:
    RawConnection m_admin;
    QString m_name;
};

// A database of the test server in LATIN1, dropped with its scope.
class Latin1Database {
public:
    // template0 is named because PostgreSQL lets a new database differ in encoding from its
    // template only with that one; the C locale goes with any encoding. Whether the creation
    // worked is kept for made(), as the destructor's drop does no harm either way.
    explicit Latin1Database(const QString& store)
        : m_admin(store),
          m_name(QStringLiteral("lumbrel_latin1_%1").arg(QCoreApplication::applicationPid())) {
        m_admin.run(QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
        m_made = !m_admin
                      .run(QStringLiteral("create database %1 encoding 'LATIN1' template "
                                          "template0 lc_collate 'C' lc_ctype 'C'")
                               .arg(m_name))
                      .isValid();
    }
    ~Latin1Database() {
        // The force option ends sessions that are still connected; one of them would otherwise
        // keep the database from being dropped.
        m_admin.run(QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
    }
    Latin1Database(const Latin1Database&) = delete;
    Latin1Database& operator=(const Latin1Database&) = delete;

    bool made() const { return m_made; }
    const QString& name() const { return m_name; }

private:
    RawConnection m_admin;
    QString m_name;
    bool m_made = false;
};

// Two programs each change a row of the demonstration project, then the other's: the server
// ends one of the two statements. Answers the message of the one it ended.
QString deadlockMessage() {
    const auto change = [](Database& db, const char* code) {
        db.exec(QStringLiteral("update points set memo='mine' where dprid=2 and pcode=?"),
                {QString::fromLatin1(code)});
    };
    Database mine;
    mine.open();
    // Set once the other program has its row P2. Without this signal the change to P2 below could
    // come first, and the two would merely wait one after the other.
    std::atomic<bool> holding = false;
    QString theirMessage;
    QString myMessage;
    std::thread other;
    try {
        Transaction command(mine);
        // Locks P1 before the other thread exists. The circle is then: mine has P1, theirs has P2
        // and waits for P1, and mine asks for P2.
        change(mine, "P1");
        other = std::thread([&] {
            try {
                Database theirs;
                theirs.open();
                Transaction theirCommand(theirs);
                change(theirs, "P2");
                holding = true;
                change(theirs, "P1"); // waits for mine
                theirCommand.commit();
            } catch (const StoreError& error) {
                // Caught inside the thread, because an exception that leaves a std::thread's
                // function ends the whole program.
                theirMessage = error.message();
            }
            holding = true; // also when it could not even begin
        });
        while (!holding)
            QThread::msleep(5);
        change(mine, "P2");
        command.commit();
    } catch (const StoreError& error) {
        myMessage = error.message(); // the command has been rolled back: theirs may go on
    }
    // The thread was not started if opening the transaction or the first change failed, and then
    // there is nothing to join. Otherwise it must be joined: to read its message without a race,
    // and because destroying a joinable std::thread ends the program.
    if (other.joinable())
        other.join();
    // Which of the two is ended is the server's choice. The one that went through leaves its
    // message empty, so the sum is the message of the other.
    return myMessage + theirMessage;
}

} // namespace

// Each failure is the server's own, met the way a user meets it, or its condition and words as
// the server sends them; the text shown names the cause in Chinese (not the plea to retry that
// any other failure gets) and keeps the server's words after it, and the store can be used again
// afterwards.
void TestStore::serverFailuresAreExplained() {
    QFETCH(QString, failure);
    QFETCH(QString, state);
    QFETCH(QString, words);
    QFETCH(QString, explanation);
    const bool onServer = failure != QLatin1String("fed");
    if (onServer && !testsOnServer())
        QSKIP("needs the test server");
    TempWorkDir dir;
    StoreName server = StoreName::parse(dir.store());
    // Puts a changed StoreName back into text. The host goes in as a parameter, so a socket folder
    // works as well as a host name; the port is not passed on.
    const auto nameOf = [](const StoreName& name) {
        return QStringLiteral("postgresql://%1@/%2?host=%3")
            .arg(name.user, name.database, name.host);
    };
    QString message;
    try {
        if (failure == QLatin1String("fed")) {
            message = StoreError(QSqlError(QStringLiteral("Unable to run the statement"), words,
                                           QSqlError::StatementError, state))
                          .message();
        } else if (failure == QLatin1String("refused")) {
            server.host = dir.path(); // a folder where no server listens
            Database(nameOf(server)).open();
        } else if (failure == QLatin1String("user")) {
            server.user = QStringLiteral("nobody_here");
            Database(nameOf(server)).open();
        } else if (failure == QLatin1String("database")) {
            server.database = QStringLiteral("no_such_database");
            Database(nameOf(server)).open();
        } else if (failure == QLatin1String("gone")) {
            Database db;
            db.open();
            RawConnection other(dir.store());
            // Ends the other sessions on this database, sparing its own by the process id. `db`
            // does not notice until its next statement, which is the failure wanted here.
            QVERIFY(!other
                         .run(QStringLiteral("select pg_terminate_backend(pid) from"
                                             " pg_stat_activity where datname = current_database()"
                                             " and pid <> pg_backend_pid()"))
                         .isValid());
            db.exec(QStringLiteral("update points set memo='x' where dprid=2"));
        } else if (failure == QLatin1String("held")) {
            // The other program's transaction holds the rows for longer than a write waits for
            // them (the limit keeps this test from waiting for ever).
            Database db;
            db.open();
            Database other;
            other.open();
            other.exec(QStringLiteral("set statement_timeout = 30000"));
            // Not committed: it still holds the rows when the update of `other` is given up, and
            // is undone as the exception leaves this block.
            Transaction holding(db);
            db.exec(QStringLiteral("update points set memo='mine' where dprid=2"));
            other.exec(QStringLiteral("update points set memo='other' where dprid=2"));
        } else if (failure == QLatin1String("deadlock")) {
            message = deadlockMessage();
        } else if (failure == QLatin1String("latin1")) {
            // The store's tables are made there, with the demonstration project's Chinese names.
            const Latin1Database latin1(dir.store());
            QVERIFY(latin1.made());
            server.database = latin1.name();
            // The Database is a temporary and is gone before `latin1` drops its database at the
            // end of the block.
            Database(nameOf(server)).open();
        } else if (failure == QLatin1String("nocreate")) {
            // An empty database whose schema the user may not create tables in.
            const ServerRole role(dir.store());
            server.user = role.name();
            Database(nameOf(server)).open();
        } else if (failure == QLatin1String("readrights")) {
            {
                Database db;
                db.open(); // the tables, made by their owner
            }
            const ServerRole role(dir.store());
            QVERIFY(!role.grant(QStringLiteral("select on all tables in schema public")).isValid());
            server.user = role.name();
            Database reader(nameOf(server));
            // Opening has to succeed with the right to read alone, and so does the count. The
            // failure expected here is that of the update that follows.
            reader.open();
            DataSet points(reader);
            points.open(QStringLiteral("select count(*) as n from points where dprid=2"));
            QCOMPARE(points.integer(QStringLiteral("n")), 12);
            reader.exec(QStringLiteral("update points set memo='x' where dprid=2"));
        } else if (failure == QLatin1String("connlimit")) {
            const ServerRole role(dir.store());
            // A limit of 0 refuses the role's first login already, so no connections need to be
            // used up.
            QVERIFY(!RawConnection(dir.store())
                         .run(QStringLiteral("alter role %1 connection limit 0").arg(role.name()))
                         .isValid());
            server.user = role.name();
            Database(nameOf(server)).open();
        } else if (failure == QLatin1String("readonly")) {
            Database db;
            db.open();
            // Applies to the transactions this session begins from now on, so the update in the
            // next statement is the one refused.
            db.exec(QStringLiteral("set default_transaction_read_only = on"));
            db.exec(QStringLiteral("update points set memo='x' where dprid=2"));
        } else if (failure == QLatin1String("timeout")) {
            Database db;
            db.open();
            // The limit is 100 ms and the sleep 5 seconds, so the statement is ended long before
            // it could finish.
            db.exec(QStringLiteral("set statement_timeout = 100"));
            db.exec(QStringLiteral("select pg_sleep(5)"));
        } else {
            Database db;
            db.open();
            Database other;
            other.open();
            Transaction command(db);
            // The order makes the conflict: this read fixes what the transaction sees, the other
            // program then changes the same rows and is done, and the write below meets a newer
            // version than the one seen. PostgreSQL refuses that from the repeatable read level
            // upwards.
            db.exec(QStringLiteral("select count(*) from points"));
            other.exec(QStringLiteral("update points set memo='other' where dprid=2"));
            db.exec(QStringLiteral("update points set memo='mine' where dprid=2"));
        }
        // Apart from "fed" and "deadlock", the branches report by throwing. Coming here with an
        // empty message means that what should have failed went through.
        if (message.isEmpty())
            QFAIL("no failure");
    } catch (const StoreError& error) {
        message = error.message();
    } catch (const std::exception& unexpected) {
        QFAIL(unexpected.what());
    }
    QVERIFY2(message.contains(explanation), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("没有完成这次操作。请重试")), qPrintable(message));
    // The server's words stand on a line of their own at the end, in full-width brackets.
    QVERIFY2(message.contains(QStringLiteral("\n（")) && message.endsWith(QStringLiteral("）")),
             qPrintable(message));
    if (!onServer) {
        // For the fed rows the words are known exactly and must come back unchanged, a DETAIL line
        // included. Those of a live server are not compared, as just their frame is checked above.
        QVERIFY2(message.endsWith(QStringLiteral("\n（") + words + QStringLiteral("）")),
                 qPrintable(message));
        return;
    }

    // The program goes on: a new connection to the test database works.
    Database again;
    again.open();
    DataSet points(again);
    points.open(QStringLiteral("select count(*) as n from points where dprid=2"));
    QCOMPARE(points.integer(QStringLiteral("n")), 12);
}

// A watched statement inside a command: its bound values and rows are the engine's as for any
// statement; one that fails, or on a server one the caller stops, changes nothing and leaves the
// command going, with what ran before it kept.
void TestStore::watchedStatementsLeaveTheCommandGoing() {
    TempWorkDir dir;
    Database db;
    db.open();
    Transaction command(db);
    db.exec(QStringLiteral("update points set memo='before' where dprid=2"));
    {
        StatementProgress watch(db, [] { return true; });
        // Five marks, bound in order: three are answered back as columns after the count (a
        // Chinese text, a null and a number), and two select the rows. Matching on the memo also
        // shows that the watched statement sees the update made before it in the same command.
        const auto rows = watch.run(
            QStringLiteral("select count(*), ?, ?, ? from points where dprid=? and memo=?"),
            {QStringLiteral("点"), QVariant(), 7, 2, QStringLiteral("before")});
        QVERIFY(rows && rows->size() == 1);
        const QVariantList& row = rows->front();
        QCOMPARE(row.size(), 4);
        QCOMPARE(row.at(0).toInt(), 12);
        QCOMPARE(row.at(1).toString(), QStringLiteral("点"));
        QVERIFY(row.at(2).isNull());
        QCOMPARE(row.at(3).toInt(), 7);
        // The callback answered true whenever it was asked, so a finished statement must not be
        // reported as cancelled.
        QVERIFY(!watch.cancelled());

        QString failure;
        try {
            // A failure comes as an exception, unlike a stop, which gives an empty result. The
            // transaction around it has to remain usable.
            watch.run(QStringLiteral("insert into no_such_table values (?)"), {1});
        } catch (const StoreError& error) {
            failure = error.message();
        } catch (const std::exception& unexpected) {
            QFAIL(unexpected.what());
        }
        QVERIFY2(failure.contains(QStringLiteral("no_such_table")), qPrintable(failure));
    }
    if (testsOnServer()) {
        QElapsedTimer clock;
        clock.start();
        qint64 stopped = -1;
        // Lets the statement run for 100 ms, then asks for a stop and notes the moment, so that
        // the time taken to end can be measured from there and not from the start.
        StatementProgress watch(db, [&] {
            if (clock.elapsed() < 100)
                return true;
            stopped = clock.elapsed();
            return false;
        });
        // The statement would sleep for 30 seconds. Ending within one second of the stop shows
        // that the server was really told to break it off, not that its end was waited for.
        QVERIFY(!watch.run(QStringLiteral("select pg_sleep(?)"), {30}));
        QVERIFY(watch.cancelled());
        QVERIFY2(stopped >= 0 && clock.elapsed() - stopped < 1000,
                 qPrintable(
                     QStringLiteral("ended %1 ms after the stop").arg(clock.elapsed() - stopped)));
    }
    // Runs after the failed statement and, on a server, the stopped one. It copies the memo
    // written at the beginning, so it shows both that the command goes on and that its first
    // update is still there.
    db.exec(QStringLiteral("update points set Pname=memo where dprid=2"));
    command.commit();

    RawConnection other(dir.store());
    QSqlQuery kept(other.connection());
    // Counts the rows that have both values. All 12 points match only if the update before the
    // watched statements and the one after them were both committed.
    QVERIFY(kept.exec(QStringLiteral("select count(*) from points where dprid=2 and memo='before'"
                                     " and Pname='before'")));
    QVERIFY(kept.next());
    QCOMPARE(kept.value(0).toInt(), 12);
}

// Runs the slots under a QCoreApplication, as nothing here shows a window; so no display is
// needed.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
