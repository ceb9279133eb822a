// The text of a statement as the server receives it: the `?` marks the program writes become
// the server's numbered parameters, and nothing else does.
#include "statementtext.h"

#include <QTest>

// A table-driven check of how a statement's text is rewritten for the server. Qt Test pairs the
// `_data` slot with the slot of the same name by that suffix, and runs the latter once for each
// row: the row's `sql` is converted and compared with `sent`. The rows go from plain counting to
// the places where a mark must stay as written: quoted text, quoted names, comments and dollar
// bodies.
class TestStatementText : public QObject {
    Q_OBJECT

private slots:
    void numberedParameters_data();
    void numberedParameters();
};

void TestStatementText::numberedParameters_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sent");

    QTest::newRow("no marks") << "select 1"
                              << "select 1";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("marks in order") << "insert into t (a,b,c) values (?,?,?)"
                                    << "insert into t (a,b,c) values ($1,$2,$3)";
    QTest::newRow("mark at either end") << "?=?"
                                        << "$1=$2";
    // Eleven marks take the numbers to two digits: the tenth becomes $10, the eleventh $11.
    QTest::newRow("ten and more") << "select ?,?,?,?,?,?,?,?,?,?,?"
                                  << "select $1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11";
    QTest::newRow("text holds a mark") << "select '?' , ?"
                                       << "select '?' , $1";
    QTest::newRow("doubled quote in a text") << "select 'it''s ?', ? where a='x'"
                                             << "select 'it''s ?', $1 where a='x'";
    QTest::newRow("quoted name holds a mark") << "select \"a?\" from t where b=?"
                                              << "select \"a?\" from t where b=$1";
    QTest::newRow("doubled quote in a name") << "select \"a\"\"?\" , ?"
                                             << "select \"a\"\"?\" , $1";
    QTest::newRow("apostrophe in a name") << "select \"it's\" , ?"
                                          << "select \"it's\" , $1";
    // In an E'' text the backslash escapes the quote, so the text runs on past the mark. The next
    // row is the opposite: in a plain text the backslash is an ordinary character, the quote
    // closes, and the mark gets its number.
    QTest::newRow("escaped text") << "select E'a\\'?' , ?"
                                  << "select E'a\\'?' , $1";
    QTest::newRow("backslash in a plain text") << "select 'a\\' , ?"
                                               << "select 'a\\' , $1";
    // The newline ends the comment, and the apostrophe in it opens no text; otherwise the second
    // mark would be swallowed.
    QTest::newRow("line comment") << "select ? -- why? it's so\n, ?"
                                  << "select $1 -- why? it's so\n, $2";
    QTest::newRow("line comment at the end") << "select ? -- ?"
                                             << "select $1 -- ?";
    QTest::newRow("minus is no comment") << "select ?-1, 2 - ?"
                                         << "select $1-1, 2 - $2";
    QTest::newRow("block comment") << "select /* a? 'b */ ?, ?"
                                   << "select /* a? 'b */ $1, $2";
    // Two openings need two closings. Ending the comment at the first one would number the mark
    // between them.
    QTest::newRow("nested block comment") << "select /* a /* ? */ ? */ ?"
                                          << "select /* a /* ? */ ? */ $1";
    QTest::newRow("comment marks in a text") << "select '--', ?, '/*', ?"
                                             << "select '--', $1, '/*', $2";
    QTest::newRow("dollar body")
        << "do $$ begin perform '?'; if x then ? end if; end $$; select ?"
        << "do $$ begin perform '?'; if x then ? end if; end $$; select $1";
    QTest::newRow("tagged dollar body")
        << "create function f() returns int language sql as $body$ select ? $$ $body$; select ?"
        << "create function f() returns int language sql as $body$ select ? $$ $body$; select $1";
    QTest::newRow("apostrophe in a dollar body") << "select $x$it's?$x$, ?"
                                                 << "select $x$it's?$x$, $1";
    // A number already written stays and does not move the count: the first mark still becomes $1.
    QTest::newRow("numbered parameter is no tag") << "select $1, ?"
                                                  << "select $1, $1";
    QTest::newRow("dollar inside a name") << "select a$b, ?, c$ from t$1"
                                          << "select a$b, $1, c$ from t$1";
    QTest::newRow("Chinese text") << "update t set n='北京?' where c=?"
                                  << "update t set n='北京?' where c=$1";
    QTest::newRow("unclosed text") << "select ?, 'a?"
                                   << "select $1, 'a?";
}

void TestStatementText::numberedParameters() {
    QFETCH(QString, sql);
    QFETCH(QString, sent);
    // The leading :: picks the free function; without it the name would mean this slot. Its result
    // is decoded as UTF-8 so that the Chinese row compares as text.
    QCOMPARE(QString::fromUtf8(::numberedParameters(sql)), sent);
}

QTEST_MAIN(TestStatementText)
#include "tst_statementtext.moc"
