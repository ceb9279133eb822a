/*
 * Finds out which reader a graph file needs, runs it and hands the result to the project store; in
 * the other direction it writes a project in the format its file name asks for. importFormatOf
 * weighs the first bytes against the extension, and both reading functions depend on its answer. A
 * cancelled import arrives as a thrown ImportCancelled and leaves as an empty result, while
 * ImportError passes through to the caller. Storing is a separate step the caller takes with the
 * graph it got, and importRemarks puts into words what the import changed or left out.
 */
#include "graphfiles.h"

#include "csv.h"
#include "geojson.h"
#include "graphml.h"
#include "importerror.h"
#include "projectcatalog.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The first bytes of the file.
QByteArray headOf(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(fileName, QString(),
                          QStringLiteral("无法打开：%1").arg(file.errorString()));
    // A shorter file gives fewer bytes, so an empty file shows up as an empty array.
    return file.read(ContentHeadSize);
}

QString formatName(GraphFormat format) {
    return graphFormat(format).name;
}

// What the content that shows no format looks like, for the message that refuses it.
QString unknownContent(const QByteArray& head) {
    // Binary data is ruled out first because the tests after it read the bytes as text. The last
    // message covers text that matched none of them.
    if (looksBinary(head))
        return QStringLiteral("内容是二进制数据，不是 OpenStreetMap PBF 文件");
    const QByteArray text = head.trimmed();
    if (text.startsWith('<')) {
        const QString root = xmlRootElement(head);
        return root.isEmpty()
                   ? QStringLiteral("内容是不完整的 XML")
                   : QStringLiteral("内容是 XML，根元素是 <%1>，不是 <graphml> 或 <osm>").arg(root);
    }
    if (text.startsWith('{') || text.startsWith('['))
        return QStringLiteral("内容是 JSON，但没有 GeoJSON 的 \"type\"（FeatureCollection、"
                              "Feature 或几何类型）");
    return QStringLiteral("内容是文本，但第一行没有逗号、分号或制表符，不是 CSV 的标题行");
}

// What a file whose content shows no format resembles, for a message naming its extension.
QString resemblance(const QByteArray& head) {
    // trimmed() does not remove a UTF-8 byte order mark, so it is cut off first; otherwise a '<'
    // or '{' behind it would go unseen.
    const QByteArray text =
        head.startsWith("\xEF\xBB\xBF") ? head.mid(3).trimmed() : head.trimmed();
    if (looksBinary(head))
        return QStringLiteral("二进制数据");
    if (text.startsWith('<'))
        return QStringLiteral("XML");
    if (text.startsWith('{') || text.startsWith('['))
        return QStringLiteral("JSON");
    // Any other text counts as CSV, so plain prose in a file named as GraphML is reported as
    // looking like CSV.
    return formatName(GraphFormat::Csv);
}

} // namespace

GraphFormat importFormatOf(const QString& fileName) {
    const QByteArray head = headOf(fileName);
    const QByteArray text =
        head.startsWith("\xEF\xBB\xBF") ? head.mid(3).trimmed() : head.trimmed();
    // Also true of a head that holds nothing but white space or a byte order mark.
    if (text.isEmpty())
        throw ImportError(fileName, QString(), QStringLiteral("文件是空的。"));
    // GeoJSON content under a CSV name is thus read as GeoJSON, whereas a GraphML name whose first
    // line happens to hold a comma is not taken for CSV and goes on to the checks of the
    // extension.
    const std::optional<GraphFormat> named = formatNamedBy(fileName);
    // What the content shows wins over the name, but a CSV's sign (a separator in the first
    // line) is too weak to overrule a name that calls for another format.
    if (const std::optional<GraphFormat> found = formatOfContent(head);
        found && (*found != GraphFormat::Csv || !named || named == GraphFormat::Csv))
        return *found;
    if (!named)
        throw ImportError(fileName, QString(),
                          QStringLiteral("不是可以导入的图文件：%1。可以导入的格式：%2。")
                              .arg(unknownContent(head), importFormatNames()));
    // The extension breaks the tie: its reader tells what is wrong with the file, as long as the
    // content is of the kind it reads.
    const QString looks = resemblance(head);
    // PBF is binary, so it is exempt from the '<' that other OpenStreetMap files must start with.
    const bool pbf = QFileInfo(fileName).suffix().toLower() == QLatin1String("pbf");
    // The test is coarse on purpose of the message: a GraphML file with the wrong root element
    // still passes, and its reader can say more. JSON starting with '[' does not fit, since
    // GeoJSON is an object.
    const bool fits = (*named == GraphFormat::Csv && !looksBinary(head)) ||
                      (*named == GraphFormat::Osm && (pbf || text.startsWith('<'))) ||
                      (*named == GraphFormat::GraphMl && text.startsWith('<')) ||
                      (*named == GraphFormat::GeoJson && text.startsWith('{'));
    if (fits)
        return *named;
    if (*named == GraphFormat::Osm)
        throw ImportError(fileName, QString(),
                          QStringLiteral("扩展名表明是 OpenStreetMap 文件，但内容不是 XML"
                                         "（看起来是 %1）。")
                              .arg(looks));
    throw ImportError(fileName, QString(),
                      QStringLiteral("扩展名表明是 %1 文件，但内容不是 %1（看起来是 %2）。")
                          .arg(formatName(*named), looks));
}

std::optional<ImportedGraph> readGraphFile(const QString& fileName, const ImportProgress& progress,
                                           RoadUse use) {
    // Detecting the format is inside the try as well. Only ImportCancelled is caught, so nullopt
    // means cancelled, not failed.
    try {
        switch (importFormatOf(fileName)) {
        case GraphFormat::Osm:
            // Roads are read first and then turned into a graph for `use`; the other formats
            // ignore `use`.
            return readOsmRoads(fileName, progress).graph(use);
        case GraphFormat::GraphMl:
            return readGraphMl(fileName, progress);
        case GraphFormat::GeoJson:
            return readGeoJson(fileName, progress);
        case GraphFormat::Csv:
            break;
        }
        return readCsv(fileName, progress);
    } catch (const ImportCancelled&) {
        return std::nullopt;
    }
}

std::optional<OsmRoads> readRoadFile(const QString& fileName, const ImportProgress& progress) {
    try {
        // Other formats are refused even if readGraphFile could read them. The roads are returned
        // before graph(use) is applied, so no use need be chosen yet.
        if (importFormatOf(fileName) != GraphFormat::Osm)
            throw ImportError(fileName, QString(), QStringLiteral("不是 OpenStreetMap 文件。"));
        return readOsmRoads(fileName, progress);
    } catch (const ImportCancelled&) {
        return std::nullopt;
    }
}

// Replaces the User project, while storeImportedAsProject creates one under `name`. Both pass on
// graph.rows alone, so the counters and file lengths do not reach the store.
bool storeImported(Database& db, const ImportedGraph& graph, const CountedProgress& progress) {
    return replaceProject(db, ProjectId::User, graph.rows, progress);
}

std::optional<ProjectId> storeImportedAsProject(Database& db, const ImportedGraph& graph,
                                                const QString& name,
                                                const CountedProgress& progress) {
    return createProjectFrom(db, name, graph.rows, progress);
}

QString importRemarks(const ImportedGraph& graph) {
    QStringList remarks;
    if (graph.roadFaults.any())
        remarks << roadFaultCause(graph.roadFaults);
    if (graph.duplicatePairs > 0)
        remarks << QStringLiteral("%1 条重复的边（同一对质点之间）只保留了最短的一条")
                       .arg(graph.duplicatePairs);
    if (graph.selfLoops > 0)
        remarks << QStringLiteral("%1 条自环边（两端是同一质点）被略去").arg(graph.selfLoops);
    // Includes the pairs of the next remark: one pair with differing directions adds 2 here and 1
    // there.
    if (graph.oneWayEdges > 0)
        remarks << QStringLiteral("%1 条单向边按文件中的方向导入，只能沿这个方向走")
                       .arg(graph.oneWayEdges);
    if (graph.differingTwoWayPairs > 0)
        remarks << QStringLiteral("%1 对质点之间两个方向的边长不同，存为各走一个方向的两条单向边")
                       .arg(graph.differingTwoWayPairs);
    if (graph.degrees)
        remarks << (graph.metresPerPixel == 1
                        ? QStringLiteral("文件中的坐标是经纬度，已按一米一像素投影，北在上")
                        : QStringLiteral("文件中的坐标是经纬度，已按每像素 %1 米投影，北在上")
                              .arg(graph.metresPerPixel));
    // The field stays exactly 1 unless fitSmallExtent scaled the graph, which excludes the degrees
    // case above. Spans under 100 make the scale larger than 5.1, so this is an enlargement. Four
    // significant digits are shown: 152.345 as 152.3.
    if (graph.coordinateScale != 1)
        remarks << QStringLiteral("文件中坐标的范围不足 %1，已放大 %2 倍以适合画布")
                       .arg(SmallCoordinateExtent)
                       .arg(graph.coordinateScale, 0, 'g', 4);
    if (graph.rows.lengthFactor != 1)
        remarks << QStringLiteral("边长按文件中的值 ×%1 存储").arg(graph.rows.lengthFactor);
    if (!graph.encoding.isEmpty())
        remarks << QStringLiteral("文件按 %1 编码读取").arg(graph.encoding);
    return remarks.join(QStringLiteral("；"));
}

void exportProject(Database& db, ProjectId dprid, const QString& fileName) {
    // The name is checked before the project is read, so an unsupported extension costs no
    // database access.
    const std::optional<GraphFormat> format = exportFormatNamedBy(fileName);
    if (!format)
        throw ExportError(QStringLiteral("无法导出到“%1”：只能导出为 %2 文件。")
                              .arg(QFileInfo(fileName).fileName(), exportFormatNames()));
    const ProjectRows rows = readProject(db, dprid);
    switch (*format) {
    case GraphFormat::Csv:
        writeCsv(rows, fileName);
        break;
    case GraphFormat::GraphMl:
        writeGraphMl(rows, fileName);
        break;
    case GraphFormat::GeoJson:
        writeGeoJson(rows, fileName);
        break;
    case GraphFormat::Osm: // not written
        break;
    }
}
