// The store: creation with the demonstration project, refusal of foreign files, the data set.
#include "database.h"
#include "dataset.h"
#include "storeerror.h"
#include "testsupport.h"

#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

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
};

void TestStore::createdStoreMeetsInvariants() {
    TempWorkDir dir;
    Database db;
    db.open();
    QVERIFY(QFile::exists(dir.file(QStringLiteral("lumbrel.mdb"))));

    DataSet points(db);
    points.open(QStringLiteral("select * from points where dprid=? order by id"), {2});
    QVERIFY(points.recordCount() >= 10 && points.recordCount() <= 15);
    QHash<QString, int> idOf;
    int starts = 0;
    int ends = 0;
    for (points.first(); !points.eof(); points.next()) {
        const QString code = points.text(QStringLiteral("Pcode"));
        QVERIFY2(!idOf.contains(code), qPrintable(code));
        QVERIFY(code.startsWith(QLatin1Char('P')));
        idOf.insert(code, points.integer(QStringLiteral("id")));
        QVERIFY(points.integer(QStringLiteral("Px")) > 0 &&
                points.integer(QStringLiteral("Px")) < 790);
        QVERIFY(points.integer(QStringLiteral("Py")) > 0 &&
                points.integer(QStringLiteral("Py")) < 550);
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
        QCOMPARE(code, p1 + p2);
        QVERIFY2(!codes.contains(code), qPrintable(code));
        codes.insert(code);
        QVERIFY(idOf.contains(p1) && idOf.contains(p2));
        QVERIFY(idOf.value(p1) < idOf.value(p2));
        if (edges.boolean(QStringLiteral("Relation"))) {
            ++connected;
            QVERIFY(edges.integer(QStringLiteral("length")) > 0);
        }
    }
    QCOMPARE(codes.size(), idOf.size() * (idOf.size() - 1) / 2);
    QVERIFY(connected >= idOf.size());

    DataSet user(db);
    user.open(QStringLiteral("select count(*) as n from points where dprid=1"));
    QCOMPARE(user.integer(QStringLiteral("n")), 0);
    user.open(
        QStringLiteral("select (select count(*) from islink) + (select count(*) from path) as n"));
    QCOMPARE(user.integer(QStringLiteral("n")), 0);
}

void TestStore::staleLogIsNotReplayed() {
    // A log left behind by a store whose file has since gone must not change a new store.
    TempWorkDir dir;
    const QString file = dir.file(QStringLiteral("lumbrel.mdb"));
    const QString log = file + QStringLiteral("-wal");
    {
        Database db;
        db.open();
        DataSet(db).execute(QStringLiteral("delete from points where dprid=2"));
        QVERIFY(QFile::copy(log, dir.file(QStringLiteral("kept-wal"))));
    }
    QVERIFY(QFile::remove(file));
    QFile::remove(log);
    QVERIFY(QFile::copy(dir.file(QStringLiteral("kept-wal")), log));

    Database db;
    db.open();
    DataSet points(db);
    points.open(QStringLiteral("select count(*) as n from points where dprid=2"));
    QCOMPARE(points.integer(QStringLiteral("n")), 12);
}

void TestStore::foreignFileIsLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << QStringLiteral("text");
    QTest::newRow("empty file") << QStringLiteral("empty");
    QTest::newRow("table missing") << QStringLiteral("missing");
}

void TestStore::foreignFileIsLeftAlone() {
    QFETCH(QString, kind);
    TempWorkDir dir;
    const QString file = dir.file(QStringLiteral("lumbrel.mdb"));
    if (kind == QLatin1String("missing")) {
        Database::create(file);
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kind);
        raw.setDatabaseName(file);
        QVERIFY(raw.open());
        QVERIFY(QSqlQuery(raw).exec(QStringLiteral("drop table path")));
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(kind);
    } else {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            out.write("Standard Jet DB\0 not really a database, just some bytes\n", 57);
    }
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray before = in.readAll();
    in.close();

    Database db;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            db.open();
            QFAIL("a foreign file was accepted");
        } catch (const StoreError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("lumbrel.mdb")),
                     qPrintable(error.message()));
        }
    }
    QVERIFY(!db.isOpen());
    QVERIFY_THROWS_EXCEPTION(StoreError, DataSet(db).execute(QStringLiteral("delete from path")));

    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), before);
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
}

void TestStore::snapshotIgnoresLaterStatements() {
    TempWorkDir dir;
    Database db;
    db.open();
    DataSet walk(db);
    DataSet writer(db);
    walk.open(QStringLiteral("select Pcode, Px from points where dprid=2 order by id"));
    const int count = walk.recordCount();
    const int firstX = walk.integer(QStringLiteral("px"));
    writer.execute(QStringLiteral("update points set Px=Px+1000 where dprid=2"));
    writer.execute(QStringLiteral("delete from points where dprid=2 and Pcode<>'P1'"));

    int seen = 0;
    for (walk.first(); !walk.eof(); walk.next())
        ++seen;
    QCOMPARE(seen, count);
    walk.first();
    QCOMPARE(walk.integer(QStringLiteral("PX")), firstX);
}

void TestStore::nullAndEmptyResultsRead() {
    TempWorkDir dir;
    Database db;
    db.open();
    DataSet query(db);
    query.open(QStringLiteral("select NULL as t, min(length) as m from edges where dprid=9"));
    QCOMPARE(query.recordCount(), 1);
    QCOMPARE(query.text(QStringLiteral("t")), QString());
    QCOMPARE(query.text(QStringLiteral("M")), QString());
    QCOMPARE(query.integer(QStringLiteral("m")), 0);
    QCOMPARE(query.boolean(QStringLiteral("t")), false);

    query.open(QStringLiteral("select * from points where dprid=?"), {9});
    QVERIFY(query.eof());
    QCOMPARE(query.recordCount(), 0);
    QCOMPARE(query.text(QStringLiteral("pcode")), QString());
    QCOMPARE(query.integer(QStringLiteral("px")), 0);
    QCOMPARE(query.boolean(QStringLiteral("isbegin")), false);
    QVERIFY_THROWS_EXCEPTION(StoreError, query.text(QStringLiteral("nosuchfield")));
}

void TestStore::appendEditPost() {
    TempWorkDir dir;
    Database db;
    db.open();
    DataSet points(db);
    points.open(QStringLiteral("select * from points where dprid=1"));
    points.append();
    points.setField(QStringLiteral("dprid"), 1);
    points.setField(QStringLiteral("Pcode"), QStringLiteral("P1"));
    points.setField(QStringLiteral("Pname"), QStringLiteral("O'Brien; drop table points"));
    points.post();
    QCOMPARE(points.recordCount(), 1);
    QVERIFY(points.integer(QStringLiteral("id")) > 0);

    DataSet check(db);
    check.open(QStringLiteral("select * from points where dprid=1"));
    QCOMPARE(check.recordCount(), 1);
    QCOMPARE(check.text(QStringLiteral("pname")), QStringLiteral("O'Brien; drop table points"));
    QVERIFY(check.value(QStringLiteral("px")).isNull());
    QCOMPARE(check.integer(QStringLiteral("status")), 0);
    QCOMPARE(check.value(QStringLiteral("isbegin")).toInt(), 0);
    QVERIFY(!check.value(QStringLiteral("isbegin")).isNull());

    // An edit is written by post, and by moving to another row; close drops it.
    points.edit();
    points.setField(QStringLiteral("Px"), 42);
    QCOMPARE(points.state(), DataSet::State::Edit);
    points.next();
    check.open(QStringLiteral("select px from points where dprid=1"));
    QCOMPARE(check.integer(QStringLiteral("px")), 42);

    points.first();
    points.edit();
    points.setField(QStringLiteral("Px"), 7);
    points.close();
    check.open(QStringLiteral("select px from points where dprid=1"));
    QCOMPARE(check.integer(QStringLiteral("px")), 42);
}

void TestStore::lockedStoreIsWaitedFor() {
    TempWorkDir dir;
    Database db;
    db.open();
    const QString file = dir.file(QStringLiteral("lumbrel.mdb"));
    QThread* holder = QThread::create([file] {
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        other.setDatabaseName(file);
        if (other.open()) {
            QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE"));
            QThread::msleep(400);
            QSqlQuery(other).exec(QStringLiteral("COMMIT"));
            other.close();
        }
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    });
    holder->start();
    QThread::msleep(100);
    DataSet(db).execute(QStringLiteral("update points set memo='x' where dprid=2"));
    holder->wait();
    delete holder;
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
