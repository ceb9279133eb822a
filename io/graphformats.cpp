/*
 * Keeps one table of graph file formats and derives from it the dialog filters, the format lists
 * for messages and the lookups by extension, so they change together with its rows. A second group
 * of functions works without the table and judges a file by its first bytes. There formatOfContent
 * goes from the most specific test to the loosest: PBF header, XML root, GeoJSON type, then a
 * separator in the first line. The table is built once, on first use, and only read afterwards.
 */
#include "graphformats.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cctype>

namespace {

// `head` past a byte-order mark and blanks.
QByteArray textStart(const QByteArray& head) {
    qsizetype from = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // isspace is undefined for negative values, which a signed char gives for bytes above 0x7F,
    // hence the cast.
    while (from < head.size() && std::isspace(static_cast<unsigned char>(head.at(from))))
        ++from;
    return head.mid(from);
}

bool isGeoJson(const QByteArray& text) {
    // A pattern search instead of a JSON parse, since the head may stop in the middle of an
    // object.
    static const QRegularExpression type(
        QStringLiteral("\"type\"\\s*:\\s*\"(FeatureCollection|Feature|Point|MultiPoint|"
                       "LineString|MultiLineString|Polygon|MultiPolygon|GeometryCollection)\""));
    return type.match(QString::fromUtf8(text)).hasMatch();
}

bool isCsv(const QByteArray& text) {
    // Without a line break the whole head counts as the first line.
    const qsizetype end = text.indexOf('\n');
    const QByteArray first = end < 0 ? text : text.left(end);
    return first.contains(',') || first.contains(';') || first.contains('\t');
}

} // namespace

// A row with an exportLabel needs at least one entry in exportedAs, because the export lists take
// its front(). Extensions hold the last part of a name ("pbf", not "osm.pbf"), as the lookups
// compare them with QFileInfo::suffix().
const std::vector<GraphFormatInfo>& graphFormats() {
    static const std::vector<GraphFormatInfo> formats{
        {GraphFormat::GraphMl,
         QStringLiteral("GraphML"),
         {QStringLiteral("graphml"), QStringLiteral("xml")},
         QStringLiteral("GraphML"),
         QStringLiteral("*.graphml *.xml"),
         {QStringLiteral("graphml"), QStringLiteral("xml")},
         QStringLiteral("GraphML"),
         {QStringLiteral("graphml"), QStringLiteral("xml")}},
        {GraphFormat::Csv,
         QStringLiteral("CSV"),
         {QStringLiteral("csv"), QStringLiteral("txt")},
         QStringLiteral("CSV 质点文件（边文件为同名加 _edges）"),
         QStringLiteral("*.csv"),
         {QStringLiteral("csv")},
         QStringLiteral("CSV 质点文件与边文件"),
         {QStringLiteral("csv")}},
        {GraphFormat::GeoJson,
         QStringLiteral("GeoJSON"),
         {QStringLiteral("geojson"), QStringLiteral("json")},
         QStringLiteral("GeoJSON 道路网"),
         QStringLiteral("*.geojson *.json"),
         {QStringLiteral("geojson"), QStringLiteral("json")},
         QStringLiteral("GeoJSON（可在 GIS 软件中查看）"),
         {QStringLiteral("geojson"), QStringLiteral("json")}},
        {GraphFormat::Osm,
         QStringLiteral("OpenStreetMap"),
         {QStringLiteral("osm"), QStringLiteral("pbf")},
         QStringLiteral("OpenStreetMap"),
         QStringLiteral("*.osm *.osm.pbf"),
         {QStringLiteral("osm"), QStringLiteral("pbf")},
         QString(),
         {}},
    };
    return formats;
}

const GraphFormatInfo& graphFormat(GraphFormat format) {
    for (const GraphFormatInfo& info : graphFormats())
        if (info.format == format)
            return info;
    // A format without a row gets the first one, GraphML, so there is always something to refer
    // to.
    return graphFormats().front();
}

std::optional<GraphFormat> formatNamedBy(const QString& fileName) {
    // "Roads.OSM.PBF" gives "pbf" and so OpenStreetMap; a name without an extension gives an empty
    // suffix, which no row lists.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const GraphFormatInfo& info : graphFormats())
        if (info.extensions.contains(suffix))
            return info.format;
    return std::nullopt;
}

// The header's first field (tag 0x0A, length 9) names the block's type.
bool isOsmPbf(const QByteArray& head) {
    // Four bytes of length, two of tag and nine of name make the 15 needed. The value of the
    // length is not compared.
    return head.size() >= 15 && head.mid(4, 2) == QByteArray("\x0A\x09", 2) &&
           head.mid(6, 9) == "OSMHeader";
}

bool looksBinary(const QByteArray& head) {
    for (const char c : head) {
        // With a signed char, a UTF-8 byte such as 0xE7 would be negative, fall below 0x20 and
        // make Chinese text look binary.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f')
            return true;
    }
    return false;
}

QString xmlRootElement(const QByteArray& head) {
    QByteArray text = textStart(head);
    while (text.startsWith('<')) {
        // Declarations, processing instructions, comments and the document type come first.
        qsizetype end = -1;
        // A missing terminator makes indexOf give -1, so the three sums come to 1, 2 and 0. The
        // first two leave text starting with "?" or "-", which ends the loop, and the 0 is caught
        // below; the name is empty in all three cases.
        if (text.startsWith("<?"))
            end = text.indexOf("?>") + 2;
        else if (text.startsWith("<!--"))
            end = text.indexOf("-->") + 3;
        else if (text.startsWith("<!"))
            end = text.indexOf('>') + 1;
        else {
            // For "<graphml xmlns=" stop halts at 8, and the 7 characters from index 1 are the
            // name.
            qsizetype stop = 1;
            while (stop < text.size() && !std::isspace(static_cast<unsigned char>(text.at(stop))) &&
                   text.at(stop) != '>' && text.at(stop) != '/')
                ++stop;
            QString name = QString::fromUtf8(text.mid(1, stop - 1));
            // A prefix of a namespace names no other element.
            if (const qsizetype colon = name.indexOf(QLatin1Char(':')); colon >= 0)
                name = name.mid(colon + 1);
            return name;
        }
        if (end <= 0)
            return {};
        text = textStart(text.mid(end));
    }
    return {};
}

// The PBF test has to precede the text tests, because such a file begins with binary bytes and
// looksBinary would turn it away.
std::optional<GraphFormat> formatOfContent(const QByteArray& head) {
    if (isOsmPbf(head))
        return GraphFormat::Osm;
    const QByteArray text = textStart(head);
    if (text.isEmpty() || looksBinary(text))
        return std::nullopt;
    // XML with another root, like JSON of another type below, gives nothing and does not fall
    // through to isCsv, whose separator its first line might well contain.
    if (text.startsWith('<')) {
        const QString root = xmlRootElement(text);
        if (root == QLatin1String("graphml"))
            return GraphFormat::GraphMl;
        if (root == QLatin1String("osm"))
            return GraphFormat::Osm;
        return std::nullopt;
    }
    if (text.startsWith('{') || text.startsWith('['))
        return isGeoJson(text) ? std::optional(GraphFormat::GeoJson) : std::nullopt;
    return isCsv(text) ? std::optional(GraphFormat::Csv) : std::nullopt;
}

std::optional<GraphFormat> exportFormatNamedBy(const QString& fileName) {
    // Looks in exportedAs, not extensions: "txt" is read as CSV but names no export, and "osm"
    // names none either.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const GraphFormatInfo& info : graphFormats())
        if (info.exportedAs.contains(suffix))
            return info.format;
    return std::nullopt;
}

QString importFileFilter() {
    QStringList every, entries;
    for (const GraphFormatInfo& info : graphFormats()) {
        // Collects the offered extensions, which leave out "txt" although formatNamedBy accepts
        // it.
        for (const QString& extension : info.offered)
            every << QStringLiteral("*.") + extension;
        entries << QStringLiteral("%1 (%2)").arg(info.importLabel, info.importPatterns);
    }
    return QStringLiteral("图文件 (%1);;").arg(every.join(QLatin1Char(' '))) +
           entries.join(QStringLiteral(";;")) + QStringLiteral(";;所有文件 (*)");
}

QString exportFileFilter() {
    QStringList entries;
    for (const GraphFormatInfo& info : graphFormats())
        if (!info.exportLabel.isEmpty())
            entries << QStringLiteral("%1 (*.%2)").arg(info.exportLabel, info.exportedAs.front());
    return entries.join(QStringLiteral(";;"));
}

QString importFormatNames() {
    QStringList names;
    for (const GraphFormatInfo& info : graphFormats())
        names << info.name;
    return names.join(QStringLiteral("、"));
}

QString exportFormatNames() {
    QStringList names;
    for (const GraphFormatInfo& info : graphFormats())
        if (!info.exportLabel.isEmpty())
            names << QStringLiteral("%1（.%2）").arg(info.name, info.exportedAs.front());
    // The last name is split off to be joined with "或" instead of "、". takeLast() needs a list
    // that is not empty, so at least one row must have an exportLabel.
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral("、")) + QStringLiteral("或 ") + last;
}
