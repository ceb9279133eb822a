// The graph file formats as the user meets them: the file dialogs' filters, the names in the
// command line's help and the export's refusal, all made from the one list, and every extension
// they offer read as the format it is offered for.
#include "graphformats.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

// Checks the graph-format list through the functions that callers use. The two dialog filters and
// the two lists of names are compared with literal texts; the filters are then taken apart again
// and each extension in them is fed back to the lookups by file name; last, a table of file names
// is looked up directly. The _data methods fill tables, and Qt Test runs the method of the same
// name without the suffix once for each row. The tests share no state, so their order does not
// matter.
class TestGraphFormats : public QObject {
    Q_OBJECT

private slots:
    void textsShown_data();
    void textsShown();
    void offeredExtensionsNameTheirFormat();
    void extensions_data();
    void extensions();
};

void TestGraphFormats::textsShown_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("expected");

    QTest::newRow("import filter")
        << importFileFilter()
        << QStringLiteral("图文件 (*.graphml *.xml *.csv *.geojson *.json *.osm *.pbf);;"
                          "GraphML (*.graphml *.xml);;"
                          "CSV 质点文件（边文件为同名加 _edges） (*.csv);;"
                          "GeoJSON 道路网 (*.geojson *.json);;"
                          "OpenStreetMap (*.osm *.osm.pbf);;所有文件 (*)");
    QTest::newRow("export filter") << exportFileFilter()
                                   << QStringLiteral("GraphML (*.graphml);;CSV 质点文件与边文件 "
                                                     "(*.csv);;GeoJSON（可在 GIS 软件中查看） "
                                                     "(*.geojson)");
    QTest::newRow("formats read") << importFormatNames()
                                  << QStringLiteral("GraphML、CSV、GeoJSON、OpenStreetMap");
    QTest::newRow("formats written")
        << exportFormatNames()
        << QStringLiteral("GraphML（.graphml）、CSV（.csv）或 GeoJSON（.geojson）");
}

void TestGraphFormats::textsShown() {
    QFETCH(QString, shown);
    QFETCH(QString, expected);
    QCOMPARE(shown, expected);
}

// Each entry of the dialogs offers only extensions read (or written) as its own format, and the
// first entry of the import dialog every one of them.
void TestGraphFormats::offeredExtensionsNameTheirFormat() {
    // Group 1 is the label and group 2 the patterns between the last pair of ASCII parentheses.
    // The full-width parentheses inside some labels do not match, so they stay part of the label.
    static const QRegularExpression entry(QStringLiteral("^(.*) \\(([^)]*)\\)$"));
    const QStringList imports = importFileFilter().split(QStringLiteral(";;"));
    // Two more entries than formats: the one for all graph files in front and the one for all
    // files at the end. The index i + 1 below counts on the first of them.
    QCOMPARE(imports.size(), qsizetype(graphFormats().size() + 2));
    QStringList every = entry.match(imports.front()).captured(2).split(QLatin1Char(' '));
    for (size_t i = 0; i < graphFormats().size(); ++i) {
        const GraphFormatInfo& info = graphFormats()[i];
        const QRegularExpressionMatch m = entry.match(imports.at(qsizetype(i) + 1));
        QVERIFY2(m.hasMatch(), qPrintable(imports.at(qsizetype(i) + 1)));
        for (const QString& pattern : m.captured(2).split(QLatin1Char(' '))) {
            // mid(1) drops the asterisk, so "*.osm.pbf" is looked up as "road.osm.pbf".
            QCOMPARE(formatNamedBy(QStringLiteral("road") + pattern.mid(1)), info.format);
            // The first entry offers "*.pbf" where the format's own entry says "*.osm.pbf", so the
            // last suffix alone is struck off. Whatever is left in the list at the end is an
            // extension that no single format accounts for.
            every.removeAll(QStringLiteral("*.") + QFileInfo(pattern).suffix());
        }
    }
    QCOMPARE(every, QStringList());
    for (const QString& item : exportFileFilter().split(QStringLiteral(";;"))) {
        const QRegularExpressionMatch m = entry.match(item);
        QVERIFY2(m.hasMatch(), qPrintable(item));
        // An export entry holds a single pattern, so the whole capture without its asterisk is
        // already an extension: "*.csv" gives "road.csv".
        const std::optional<GraphFormat> written =
            exportFormatNamedBy(QStringLiteral("road") + m.captured(2).mid(1));
        QVERIFY2(written && graphFormat(*written).exportLabel == m.captured(1), qPrintable(item));
    }
}

void TestGraphFormats::extensions_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("read");    // -1: no format
    QTest::addColumn<int>("written"); // -1: not exported

    QTest::newRow("graphml") << "a.graphml" << int(GraphFormat::GraphMl)
                             << int(GraphFormat::GraphMl);
    QTest::newRow("xml, upper case")
        << "A.XML" << int(GraphFormat::GraphMl) << int(GraphFormat::GraphMl);
    QTest::newRow("csv") << "a.csv" << int(GraphFormat::Csv) << int(GraphFormat::Csv);
    QTest::newRow("txt is read as CSV only") << "a.txt" << int(GraphFormat::Csv) << -1;
    QTest::newRow("geojson") << "a.geojson" << int(GraphFormat::GeoJson)
                             << int(GraphFormat::GeoJson);
    QTest::newRow("json") << "a.json" << int(GraphFormat::GeoJson) << int(GraphFormat::GeoJson);
    QTest::newRow("osm is not written") << "a.osm" << int(GraphFormat::Osm) << -1;
    QTest::newRow("osm.pbf") << "a.osm.pbf" << int(GraphFormat::Osm) << -1;
    QTest::newRow("other") << "a.png" << -1 << -1;
    QTest::newRow("none") << "graph" << -1 << -1;
}

void TestGraphFormats::extensions() {
    QFETCH(QString, fileName);
    QFETCH(int, read);
    QFETCH(int, written);
    // An empty result becomes -1, the number the table uses for no format.
    const auto code = [](std::optional<GraphFormat> format) { return format ? int(*format) : -1; };
    QCOMPARE(code(formatNamedBy(fileName)), read);
    QCOMPARE(code(exportFormatNamedBy(fileName)), written);
}

QTEST_MAIN(TestGraphFormats)
#include "tst_graphformats.moc"
