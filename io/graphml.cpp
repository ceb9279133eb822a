/*
 * Reads GraphML from a device into a GraphBuilder and writes project rows out as GraphML. Reading
 * is one forward pass: key declarations fill three tables from key id to Field, and later data
 * elements are looked up there, so a key has to precede the data that uses it. Nodes go to the
 * builder at once, while edges wait until the document has ended and are then resolved by node id,
 * so an edge may stand before its nodes. Writing declares the keys first, then one graph element
 * with the points followed by the edges, under names that the reader recognises.
 */
#include "graphml.h"

#include "importerror.h"
#include "placement.h"
#include "wholefile.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QPointF>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {

// What a data key stands for.
enum class Field {
    // Data of this kind is skipped. Data whose key was not declared ends up here too, through the
    // default of Key::field.
    Other,
    X,
    Y,
    Lon,
    Lat,
    Name,
    Label,
    Note,
    Begin,
    End,
    Length,
    LengthCal,
    LengthFactor,
    Crs,
    YedGraphics
};

struct Key {
    Field field = Field::Other;
    QString defaultValue;
};

// Names are compared in lower case, so the literals here must be lower case as well: "lengthCal"
// from our own export matches as "lengthcal". The yEd type is tested first because it decides
// whatever the name is. A key for neither graph nor edge is treated as a node's.
Field fieldOf(const QString& forWhat, const QString& attrName, const QString& yfilesType) {
    if (yfilesType == QLatin1String("nodegraphics"))
        return Field::YedGraphics;
    const QString name = attrName.toLower();
    if (forWhat == QLatin1String("graph")) {
        if (name == QLatin1String("crs"))
            return Field::Crs;
        return name == QLatin1String("lengthfactor") ? Field::LengthFactor : Field::Other;
    }
    if (forWhat == QLatin1String("edge")) {
        if (name == QLatin1String("length") || name == QLatin1String("weight") ||
            name == QLatin1String("len") || name == QLatin1String("distance"))
            return Field::Length;
        if (name == QLatin1String("lengthcal"))
            return Field::LengthCal;
        if (name == QLatin1String("note") || name == QLatin1String("memo") ||
            name == QLatin1String("description"))
            return Field::Note;
        return Field::Other;
    }
    if (name == QLatin1String("x"))
        return Field::X;
    if (name == QLatin1String("y"))
        return Field::Y;
    for (const char* lon : {"lon", "lng", "long", "longitude", "经度"})
        if (name == QString::fromUtf8(lon))
            return Field::Lon;
    for (const char* lat : {"lat", "latitude", "纬度"})
        if (name == QString::fromUtf8(lat))
            return Field::Lat;
    if (name == QLatin1String("name"))
        return Field::Name;
    if (name == QLatin1String("label"))
        return Field::Label;
    if (name == QLatin1String("note") || name == QLatin1String("memo") ||
        name == QLatin1String("description"))
        return Field::Note;
    if (name == QLatin1String("isbegin"))
        return Field::Begin;
    if (name == QLatin1String("isend"))
        return Field::End;
    return Field::Other;
}

// Whether a graph's coordinate reference system is longitude and latitude in degrees: EPSG 4326
// (as "epsg:4326" networkx and osmnx write), WGS 84 or CRS84.
bool geographicCrs(const QString& text) {
    // The number must stand alone: "epsg:4326" matches, "epsg:43260" does not.
    static const QRegularExpression degrees(
        QStringLiteral("(^|[^0-9])4326([^0-9]|$)|wgs ?84|crs ?84"),
        QRegularExpression::CaseInsensitiveOption);
    return degrees.match(text).hasMatch();
}

// Missing data arrives as an empty string and so counts as false.
bool truthOf(const QString& text) {
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
}

// Lengths of a duplicated edge compare by their numeric value; a weight may be fractional.
class Reader {
public:
    // Keeps references to the device and to the progress callback, so both must outlive the
    // Reader.
    Reader(QIODevice& device, const QString& fileName, const ImportProgress& progress)
        : m_device(device), m_xml(&device), m_fileName(fileName), m_progress(progress) {
        m_builder.setFitSmallExtent(true);
    }

    ImportedGraph read() {
        if (!m_xml.readNextStartElement())
            fail(m_xml.atEnd() && m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                     ? QStringLiteral("文件是空的，或不是 GraphML 文件。")
                     : QStringLiteral("不是 GraphML 文件（%1）。").arg(m_xml.errorString()));
        if (m_xml.name() != QLatin1String("graphml"))
            fail(QStringLiteral("不是 GraphML 文件：根元素是 <%1>，不是 <graphml>。")
                     .arg(m_xml.name().toString()));
        // A sequential device cannot tell its size; the total of 0 then switches off the progress
        // reports below.
        const qint64 total = m_device.isSequential() ? 0 : m_device.size();
        int elements = 0;
        // readKey, readNode, readEdge and readGraphData consume their element up to its end tag,
        // so the children of a node or edge do not come past this loop. A graph element is only
        // noted, and the loop goes on into its children.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (!m_xml.isStartElement())
                continue;
            // Counts the start elements this loop meets, not the data inside nodes and edges,
            // which readData consumes.
            if (++elements % ReportEvery == 0 && total > 0)
                reportReading(m_progress, m_device.pos(), total);
            const auto name = m_xml.name();
            if (name == QLatin1String("key"))
                readKey();
            else if (name == QLatin1String("node"))
                readNode();
            else if (name == QLatin1String("edge"))
                readEdge();
            else if (name == QLatin1String("graph"))
                m_directedByDefault = m_xml.attributes().value(QLatin1String("edgedefault")) ==
                                      QLatin1String("directed");
            else if (name == QLatin1String("data"))
                readGraphData();
        }
        // atEnd() is also true after an error, so this tells a complete document from a broken
        // one. It comes before the edges are resolved; otherwise a file cut short could be
        // reported as an edge with an unknown node.
        if (m_xml.hasError())
            fail(QStringLiteral("XML 格式错误：%1。").arg(m_xml.errorString()));
        if (total > 0)
            reportReading(m_progress, total, total);
        qsizetype resolved = 0;
        for (const PendingEdge& edge : m_edges) {
            // Resolving an edge is much less work than parsing one, so the report comes once in 16
            // * 4096 = 65536 edges.
            if (++resolved % (16 * ReportEvery) == 0 && total > 0)
                reportReading(m_progress, total, total); // keeps the program painted
            // The default of -1 marks an unknown id, since 0 is a valid index.
            const int a = m_nodes.value(edge.source, -1);
            const int b = m_nodes.value(edge.target, -1);
            if (a < 0 || b < 0)
                throw ImportError(m_fileName, edgeWhere(edge),
                                  QStringLiteral("边所指的节点“%1”不存在。")
                                      .arg(a < 0 ? edge.source : edge.target));
            // Both ends exist and the lengths were checked: the builder has nothing to name.
            m_builder.addEdge(a, b, edge.length, edge.lengthCal, edge.note, QString(),
                              edge.directed);
        }
        // Neither table is read again once the edges are resolved; emptying them lets go of their
        // strings before finish() starts its work.
        m_edges = {};
        m_nodes = {};
        // Degrees when every placed node gave longitude and latitude, or the graph says its x
        // and y are such.
        m_builder.setDegrees((m_lonLatNodes > 0 && m_xyNodes == 0) ||
                             (m_geographicCrs && m_lonLatNodes == 0 && m_xyNodes > 0));
        // Must come last: all points and edges, the length factor and the degrees setting are in
        // the builder by now.
        return m_builder.finish(m_progress);
    }

private:
    // An edge as read, its ends still node ids. The line is kept because the parser has reached
    // the end of the document by the time an unknown end is found.
    struct PendingEdge {
        QString source;
        QString target;
        QVariant length;
        QVariant lengthCal;
        QString note;
        qint64 line = 0;
        bool directed = false;
    };

    // How often reading reports, in elements.
    static constexpr int ReportEvery = 4096;

    static QString edgeWhere(const PendingEdge& edge) {
        return QStringLiteral("第 %1 行的边“%2”—“%3”").arg(edge.line).arg(edge.source, edge.target);
    }

    // Names the line the parser has reached. Once an element's children are read that is a later
    // line than its start tag, so checks meant to point at the tag belong before readData.
    [[noreturn]] void fail(const QString& cause) {
        throw ImportError(m_fileName, QStringLiteral("第 %1 行").arg(m_xml.lineNumber()), cause);
    }

    QString here(const QString& element) const {
        return QStringLiteral("第 %1 行的%2").arg(m_xml.lineNumber()).arg(element);
    }

    void readKey() {
        const auto attributes = m_xml.attributes();
        const QString id = attributes.value(QLatin1String("id")).toString();
        const QString forWhat = attributes.value(QLatin1String("for")).toString();
        // A key without attr.name is known by its id, so a bare id="weight" for edges still gives
        // lengths.
        QString attrName = attributes.value(QLatin1String("attr.name")).toString();
        if (attrName.isEmpty())
            attrName = id;
        Key key{
            fieldOf(forWhat, attrName, attributes.value(QLatin1String("yfiles.type")).toString()),
            {}};
        // readNextStartElement() returns false at the end tag of the key, provided each child has
        // been consumed whole; hence the skip of anything but default.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("default"))
                key.defaultValue = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else
                m_xml.skipCurrentElement();
        }
        // The tables are separate, so data is looked up only among the keys of its own kind of
        // element. Keys for neither graph nor edge go with the node keys, as in fieldOf.
        if (forWhat == QLatin1String("graph"))
            m_graphKeys.insert(id, key);
        else
            (forWhat == QLatin1String("edge") ? m_edgeKeys : m_nodeKeys).insert(id, key);
    }

    // A data element of the graph itself: the factor our own export wrote the lengths with, or
    // the coordinate reference system.
    void readGraphData() {
        const Key key =
            m_graphKeys.value(m_xml.attributes().value(QLatin1String("key")).toString());
        if (key.field == Field::Crs) {
            m_geographicCrs =
                geographicCrs(m_xml.readElementText(QXmlStreamReader::IncludeChildElements));
            return;
        }
        // Skipping the whole element keeps the main loop from taking anything nested in it for a
        // key, node or edge of the graph.
        if (key.field != Field::LengthFactor) {
            m_xml.skipCurrentElement();
            return;
        }
        const QString text = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
        bool ok = false;
        const int factor = text.trimmed().toInt(&ok);
        // Only a factor the program itself knows is accepted; any other text, an empty one
        // included, ends the import.
        if (!ok || !lengthFactors().contains(factor))
            fail(QStringLiteral("边长倍数“%1”不是 1、10、100……中的一个。").arg(text.trimmed()));
        m_builder.setFileLengthFactor(factor);
    }

    // The values of a node's or edge's data children, defaults filled in.
    QMap<Field, QString> readData(const QHash<QString, Key>& keys, QString* yedLabel,
                                  std::optional<QPointF>* yedCentre) {
        QMap<Field, QString> values;
        // Defaults go in first so that a data child for the same field overwrites them below. An
        // empty default is left out, which keeps the field absent and lets fallbacks such as name
        // to label work.
        for (const Key& key : keys)
            if (!key.defaultValue.isEmpty() && key.field != Field::Other)
                values.insert(key.field, key.defaultValue);
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("data")) {
                m_xml.skipCurrentElement();
                continue;
            }
            // An id missing from the table yields a default Key, thus Field::Other, and the
            // element is skipped.
            const Key key = keys.value(m_xml.attributes().value(QLatin1String("key")).toString());
            // Edges pass null for both pointers, as they have no yEd shape to fill in.
            if (key.field == Field::YedGraphics && yedLabel && yedCentre)
                readYedGraphics(yedLabel, yedCentre);
            else if (key.field == Field::Other)
                m_xml.skipCurrentElement();
            else
                values.insert(key.field,
                              m_xml.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        return values;
    }

    // A yEd node's shape: its geometry (top-left corner and size) and its first label.
    void readYedGraphics(QString* label, std::optional<QPointF>* centre) {
        // Counts the open elements, starting with the data element itself. Zero means its end tag
        // was read, which is where readData expects the parser to stand. atEnd() stops the loop if
        // the XML breaks off.
        int depth = 1;
        while (depth > 0 && !m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isEndElement()) {
                --depth;
                continue;
            }
            if (!m_xml.isStartElement())
                continue;
            // Only the first Geometry counts; a further one goes to the last branch and is merely
            // stepped over.
            if (m_xml.name() == QLatin1String("Geometry") && !centre->has_value()) {
                const auto a = m_xml.attributes();
                // A missing attribute converts as badly as a malformed one, so all four numbers
                // have to be there. A shape at x 10 with width 30 gets the centre x 10 + 30 / 2 =
                // 25.
                const auto number = [&](const char* name) {
                    bool ok = false;
                    const double v = a.value(QLatin1String(name)).toDouble(&ok);
                    if (!ok)
                        fail(QStringLiteral("yEd 图形的 %1 不是数字。").arg(QLatin1String(name)));
                    return v;
                };
                *centre =
                    QPointF(number("x") + number("width") / 2, number("y") + number("height") / 2);
                // Only the attributes were read, so the end tag is still to come and will lower
                // the depth. readElementText in the next branch consumes its end tag itself, so
                // the depth must stay unchanged there.
                ++depth;
            } else if (m_xml.name() == QLatin1String("NodeLabel") && label->isEmpty()) {
                *label = m_xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            } else {
                ++depth;
            }
        }
    }

    void readNode() {
        const QString id = m_xml.attributes().value(QLatin1String("id")).toString();
        // Built before the children are read, while the parser's line is still that of the node's
        // start tag.
        const QString where = here(QStringLiteral("节点“%1”").arg(id));
        if (id.isEmpty())
            fail(QStringLiteral("节点没有 id。"));
        // Ids must be unique because edges find their ends by them; a second node would replace
        // the first in m_nodes.
        if (m_nodes.contains(id))
            fail(QStringLiteral("节点 id“%1”重复。").arg(id));
        QString yedLabel;
        std::optional<QPointF> yedCentre;
        const QMap<Field, QString> values = readData(m_nodeKeys, &yedLabel, &yedCentre);
        PointRow point;
        // The name is preferred to the label, and the label to the text of the yEd shape.
        point.name = values.value(Field::Name, values.value(Field::Label, yedLabel));
        if (point.name.isEmpty())
            point.name = id; // the codes are P1..Pn; the file's id stays as the name
        point.memo = values.value(Field::Note);
        point.isBegin = truthOf(values.value(Field::Begin));
        point.isEnd = truthOf(values.value(Field::End));
        std::optional<double> x = parseCoordinate(values.value(Field::X), m_fileName, where);
        std::optional<double> y = parseCoordinate(values.value(Field::Y), m_fileName, where);
        const std::optional<double> lon =
            parseCoordinate(values.value(Field::Lon), m_fileName, where);
        const std::optional<double> lat =
            parseCoordinate(values.value(Field::Lat), m_fileName, where);
        // Longitude and latitude win over x and y when a node has both pairs, and only a complete
        // pair counts. The two counters decide in read() whether the coordinates are degrees.
        if (lon && lat) {
            x = lon;
            y = lat;
            ++m_lonLatNodes;
        } else if (x && y) {
            ++m_xyNodes;
        }
        // The yEd shape is the last resort, used when neither coordinate was given as data.
        if (!x && !y && yedCentre) {
            x = yedCentre->x();
            y = yedCentre->y();
        }
        // addPoint returns the index that addEdge later takes for an end, so the id is stored with
        // that index.
        m_nodes.insert(id, m_builder.addPoint(std::move(point), x, y, where));
    }

    void readEdge() {
        const auto attributes = m_xml.attributes();
        PendingEdge edge;
        edge.source = attributes.value(QLatin1String("source")).toString();
        edge.target = attributes.value(QLatin1String("target")).toString();
        // Taken before readData moves the parser on, so that messages name the line of the edge's
        // start tag.
        edge.line = m_xml.lineNumber();
        const auto directed = attributes.value(QLatin1String("directed"));
        // The edge's own attribute overrides the graph's edgedefault. With edgedefault="directed",
        // an edge marked directed="false" is still two-way.
        edge.directed = directed.isEmpty() ? m_directedByDefault : truthOf(directed.toString());
        if (edge.source.isEmpty() || edge.target.isEmpty())
            fail(QStringLiteral("边缺少 source 或 target。"));
        const QMap<Field, QString> values = readData(m_edgeKeys, nullptr, nullptr);
        const QString where = edgeWhere(edge);
        // Lengths are parsed here and not when the edge is resolved, so a bad value is reported in
        // the order of the file.
        edge.length = parseLength(values.value(Field::Length), m_fileName, where);
        edge.lengthCal = parseLength(values.value(Field::LengthCal), m_fileName, where);
        edge.note = values.value(Field::Note);
        m_edges.push_back(std::move(edge));
    }

    QIODevice& m_device;
    QXmlStreamReader m_xml;
    QString m_fileName;
    const ImportProgress& m_progress;
    // Initialised from m_fileName and therefore declared after it: members are initialised in the
    // order of declaration.
    GraphBuilder m_builder{m_fileName};
    QHash<QString, Key> m_nodeKeys;
    QHash<QString, Key> m_edgeKeys;
    QHash<QString, Key> m_graphKeys;
    // Undirected unless a graph element says otherwise. It is set at the graph's start tag and so
    // is known before the edges inside are read.
    bool m_directedByDefault = false;
    bool m_geographicCrs = false;
    qsizetype m_lonLatNodes = 0; // placed by longitude and latitude
    qsizetype m_xyNodes = 0;     // placed by x and y
    QHash<QString, int> m_nodes;
    std::vector<PendingEdge> m_edges;
};

// The id is what data elements refer to, while the name is what fieldOf recognises; the two may
// differ, as they do for "enote".
void writeKey(QXmlStreamWriter& xml, const char* id, const char* forWhat, const char* name,
              const char* type) {
    xml.writeStartElement(QStringLiteral("key"));
    xml.writeAttribute(QStringLiteral("id"), QLatin1String(id));
    xml.writeAttribute(QStringLiteral("for"), QLatin1String(forWhat));
    xml.writeAttribute(QStringLiteral("attr.name"), QLatin1String(name));
    xml.writeAttribute(QStringLiteral("attr.type"), QLatin1String(type));
    xml.writeEndElement();
}

// The key must be an id declared with writeKey, or readers cannot tell what the value means.
// writeCharacters escapes characters such as "<" and "&" in names and notes.
void writeData(QXmlStreamWriter& xml, const char* key, const QString& value) {
    xml.writeStartElement(QStringLiteral("data"));
    xml.writeAttribute(QStringLiteral("key"), QLatin1String(key));
    xml.writeCharacters(value);
    xml.writeEndElement();
}

} // namespace

// Reads from an open device, which stays open and in the caller's hands.
ImportedGraph readGraphMl(QIODevice& device, const QString& fileName,
                          const ImportProgress& progress) {
    return Reader(device, fileName, progress).read();
}

ImportedGraph readGraphMl(const QString& fileName, const ImportProgress& progress) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(fileName, QString(),
                          QStringLiteral("无法打开：%1").arg(file.errorString()));
    return readGraphMl(file, fileName, progress);
}

// Writes to a device already open for writing and neither opens nor closes it. Edges refer to
// points by index, so each first and second must be a valid position in rows.points.
void writeGraphMl(const ProjectRows& rows, QIODevice& device) {
    const int lengthFactor = rows.lengthFactor;
    // An imported project's coordinates go back as its file had them.
    const Placement placement = Placement::fromText(rows.placement);
    // Pixel coordinates are whole numbers and are declared and written as int. Other placements
    // are converted back to the file's coordinates, which may be fractional, hence double. The
    // declared type and the values written below must follow the same test.
    const bool fileCoordinates = placement.kind() != Placement::Kind::Pixels;
    const char* coordinateType = fileCoordinates ? "double" : "int";
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("graphml"));
    xml.writeDefaultNamespace(QStringLiteral("http://graphml.graphdrawing.org/xmlns"));
    writeKey(xml, "name", "node", "name", "string");
    writeKey(xml, "label", "node", "label", "string"); // where networkx and Gephi look for it
    writeKey(xml, "note", "node", "note", "string");
    writeKey(xml, "x", "node", "x", coordinateType);
    writeKey(xml, "y", "node", "y", coordinateType);
    writeKey(xml, "isbegin", "node", "isbegin", "boolean");
    writeKey(xml, "isend", "node", "isend", "boolean");
    writeKey(xml, "length", "edge", "length", "int");
    writeKey(xml, "lengthCal", "edge", "lengthCal", "int");
    // Key ids are shared by the whole document and "note" is taken by the nodes, so the edge note
    // gets another id under the same attribute name.
    writeKey(xml, "enote", "edge", "note", "string");
    // Without this key the factor is 1, so it is declared only when it differs; the data element
    // further down depends on the same condition. Lengths are written as stored, and the factor
    // tells how to interpret them.
    if (lengthFactor != 1)
        writeKey(xml, "lengthFactor", "graph", "lengthFactor", "int");
    // The crs is what makes an import take x and y for degrees, since the nodes carry no lon or
    // lat fields. Its declaration and its value below need the same condition.
    if (placement.onEarth())
        writeKey(xml, "crs", "graph", "crs", "string");
    xml.writeStartElement(QStringLiteral("graph"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("G"));
    // A graph with any one-way edge is written directed, each two-way edge as an arc either way:
    // networkx refuses an undirected graph with directed="true" edges, and reads this as a
    // DiGraph; an import here makes the two arcs one two-way edge again.
    const bool directed =
        std::ranges::any_of(rows.edges, [](const EdgeRow& edge) { return edge.oneway; });
    xml.writeAttribute(QStringLiteral("edgedefault"),
                       directed ? QStringLiteral("directed") : QStringLiteral("undirected"));
    if (lengthFactor != 1)
        writeData(xml, "lengthFactor", QString::number(lengthFactor));
    if (placement.onEarth()) // x is longitude, y latitude, as networkx and osmnx write them
        writeData(xml, "crs", QStringLiteral("epsg:4326"));
    const auto flag = [](bool value) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    };
    for (const PointRow& point : rows.points) {
        xml.writeStartElement(QStringLiteral("node"));
        xml.writeAttribute(QStringLiteral("id"), point.code);
        writeData(xml, "name", point.name);
        // The same text as the name, for programs that look only at the label; an import here
        // takes the name first.
        writeData(xml, "label", point.name);
        if (!point.memo.isEmpty())
            writeData(xml, "note", point.memo);
        if (fileCoordinates) {
            // FloatingPointShortest writes the fewest digits that read back as the same double, so
            // 0.1 stays "0.1" and repeated export and import do not shift a point.
            const QPointF at = placement.fileCoordinatesOf({point.x, point.y});
            writeData(xml, "x", QString::number(at.x(), 'g', QLocale::FloatingPointShortest));
            writeData(xml, "y", QString::number(at.y(), 'g', QLocale::FloatingPointShortest));
        } else {
            writeData(xml, "x", QString::number(point.x));
            writeData(xml, "y", QString::number(point.y));
        }
        writeData(xml, "isbegin", flag(point.isBegin));
        writeData(xml, "isend", flag(point.isEnd));
        xml.writeEndElement();
    }
    // Takes the ends separately from the row so that the same edge can be written in either
    // direction. A null length is left out, not written as 0, so an import can tell an unknown
    // length from a zero one.
    const auto writeEdge = [&](const EdgeRow& edge, const QString& a, const QString& b) {
        xml.writeStartElement(QStringLiteral("edge"));
        xml.writeAttribute(QStringLiteral("id"), edgeCode(a, b));
        xml.writeAttribute(QStringLiteral("source"), a);
        xml.writeAttribute(QStringLiteral("target"), b);
        if (!edge.length.isNull())
            writeData(xml, "length", QString::number(edge.length.toInt()));
        if (!edge.lengthCal.isNull())
            writeData(xml, "lengthCal", QString::number(edge.lengthCal.toInt()));
        if (!edge.memo.isEmpty())
            writeData(xml, "enote", edge.memo);
        xml.writeEndElement();
    };
    // A one-way edge runs from first to second, so source and target must keep that order.
    for (const EdgeRow& edge : rows.edges) {
        const QString& a = rows.points[static_cast<size_t>(edge.first)].code;
        const QString& b = rows.points[static_cast<size_t>(edge.second)].code;
        writeEdge(edge, a, b);
        // In a directed graph a two-way edge A-B becomes A to B and B to A, both with the same
        // lengths and note. In an undirected graph the single element is enough.
        if (directed && !edge.oneway)
            writeEdge(edge, b, a);
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
}

void writeGraphMl(const ProjectRows& rows, const QString& fileName) {
    WholeFile file(fileName);
    writeGraphMl(rows, file);
    // Reached only when the whole document has been written; an exception before this leaves the
    // file uncommitted.
    file.commit();
}
