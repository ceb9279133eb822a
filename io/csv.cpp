#include "csv.h"

#include "importerror.h"
#include "placement.h"
#include "wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A file's text and the encoding it was read in.
struct FileText {
    QString text;
    QString encoding;
};

// The text of a file: UTF-8 with or without a byte-order mark (dropped), else GB18030, which
// spreadsheets on Chinese systems write (GBK is part of it). Throws ImportError for a file that
// cannot be read, is empty or is in neither encoding.
FileText readText(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(fileName, QString(),
                          QStringLiteral("无法打开：%1").arg(file.errorString()));
    QByteArray bytes = file.readAll();
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    if (byteOrderMark)
        bytes.remove(0, 3);
    if (bytes.trimmed().isEmpty())
        throw ImportError(fileName, QString(), QStringLiteral("文件是空的。"));
    FileText result;
    QStringDecoder utf8(QStringDecoder::Utf8);
    result.text = utf8(bytes);
    if (!utf8.hasError()) {
        result.encoding = QStringLiteral("UTF-8");
    } else if (QStringDecoder gb18030("GB18030"); !byteOrderMark && gb18030.isValid()) {
        result.text = gb18030(bytes);
        if (!gb18030.hasError())
            result.encoding = QStringLiteral("GB18030");
    }
    if (result.encoding.isEmpty())
        throw ImportError(fileName, QString(),
                          QStringLiteral("既不是 UTF-8 也不是 GB18030（GBK）编码的文本文件。"));
    if (result.text.contains(QChar(0)))
        throw ImportError(fileName, QString(), QStringLiteral("不是 CSV 文本文件。"));
    return result;
}

// The separator of the heading line (the first line with any text): of comma, semicolon and tab
// the one found most often outside quotes, a comma when none is.
QChar separatorOf(const QString& text) {
    const QChar candidates[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    int counts[] = {0, 0, 0};
    bool quoted = false;
    bool anything = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) {
            if (anything)
                break;
            continue;
        } else if (!quoted) {
            for (int k = 0; k < 3; ++k)
                if (c == candidates[k])
                    ++counts[k];
        }
        anything = anything || !c.isSpace();
    }
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (counts[k] > counts[best])
            best = k;
    return candidates[best];
}

QString separatorName(QChar separator) {
    if (separator == QLatin1Char(';'))
        return QStringLiteral("分号");
    if (separator == QLatin1Char('\t'))
        return QStringLiteral("制表符");
    return QStringLiteral("逗号");
}

// A name or note that a spreadsheet would take for a formula: one that starts, after any
// apostrophes, with =, +, -, @, a tab or a carriage return.
bool looksLikeFormula(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char('\''))
        ++i;
    return i < text.size() && QStringView(u"=+-@\t\r").contains(text.at(i));
}

// Written with a leading apostrophe, which spreadsheets show as text and do not keep; read
// without it. Apostrophes the text had stay, since one more is always added.
QString asSpreadsheetText(const QString& text) {
    return looksLikeFormula(text) ? QLatin1Char('\'') + text : text;
}
QString fromSpreadsheetText(const QString& text) {
    return text.startsWith(QLatin1Char('\'')) && looksLikeFormula(text) ? text.mid(1) : text;
}

QString lineText(int line) {
    return QStringLiteral("第 %1 行").arg(line);
}

// Column of each heading found, by the name the program uses; -1 when absent.
class Headings {
public:
    Headings(const CsvRecord& record, const QHash<QString, QString>& synonyms) {
        for (int c = 0; c < record.fields.size(); ++c) {
            const QString name = synonyms.value(record.fields.at(c).trimmed().toLower());
            if (!name.isEmpty() && !m_columns.contains(name))
                m_columns.insert(name, c);
        }
    }
    bool has(const QString& name) const { return m_columns.contains(name); }
    QString value(const CsvRecord& record, const QString& name) const {
        const int c = m_columns.value(name, -1);
        return c >= 0 && c < record.fields.size() ? record.fields.at(c) : QString();
    }

private:
    QHash<QString, int> m_columns;
};

QHash<QString, QString> synonyms(std::initializer_list<std::pair<const char*, const char*>> list) {
    QHash<QString, QString> result;
    for (const auto& [heading, name] : list)
        result.insert(QString::fromUtf8(heading).toLower(), QString::fromUtf8(name));
    return result;
}

bool truthOf(const QString& text) {
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes") ||
           t == QStringLiteral("是");
}

// Writes `text` (UTF-8 with a byte-order mark) to `file`, short of putting it in place; a write
// that fails is told when the file is finished.
void writeText(WholeFile& file, const QString& text) {
    file.write("\xEF\xBB\xBF");
    file.write(text.toUtf8());
}

} // namespace

std::vector<CsvRecord> parseCsv(const QString& text, const QString& fileName,
                                const ImportProgress& progress, QChar separator) {
    constexpr qsizetype ReportEvery = 1 << 20; // characters
    std::vector<CsvRecord> records;
    CsvRecord record;
    QString field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the current field was quoted and has closed
    int line = 1;
    record.line = 1;
    const auto endField = [&] {
        record.fields << field;
        field.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        if (!std::ranges::all_of(record.fields,
                                 [](const QString& f) { return f.trimmed().isEmpty(); }))
            records.push_back(std::move(record));
        record = CsvRecord();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i % ReportEvery == 0)
            reportReading(progress, i, n);
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
            record.line = line;
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = true;
        } else if (wasQuoted) {
            throw ImportError(fileName, lineText(line),
                              QStringLiteral("引号结束后还有文字“%1”。").arg(c));
        } else {
            field += c;
        }
    }
    if (quoted)
        throw ImportError(fileName, lineText(record.line), QStringLiteral("引号没有结束。"));
    endRecord();
    return records;
}

QString csvLine(const QStringList& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& field : fields) {
        const bool needsQuotes = field.contains(QLatin1Char(',')) ||
                                 field.contains(QLatin1Char('"')) ||
                                 field.contains(QLatin1Char('\n')) ||
                                 field.contains(QLatin1Char('\r')) || field != field.trimmed();
        if (!needsQuotes) {
            out << field;
            continue;
        }
        QString escaped = field;
        escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        out << QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QString csvEdgesFileFor(const QString& pointsFile) {
    const QFileInfo info(pointsFile);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("csv") : info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("_edges.") + suffix);
}

namespace {

// A CSV file read into records, with how it was read.
struct CsvFile {
    QString fileName;
    QChar separator;
    QString encoding;
    std::vector<CsvRecord> records; // the heading first; never empty

    // "以分号分隔、按 GB18030 编码读取", for messages.
    QString howRead() const {
        return QStringLiteral("以%1分隔、按 %2 编码读取").arg(separatorName(separator), encoding);
    }
    // Reads a number: in a semicolon file a single decimal comma stands for a decimal point.
    QString number(const QString& text) const {
        if (separator != QLatin1Char(';') || text.count(QLatin1Char(',')) != 1 ||
            text.contains(QLatin1Char('.')))
            return text;
        return QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
    }
    // Throws ImportError for a record with more fields than the heading has, which a separator
    // inside an unquoted field (a decimal comma in a comma file) would give.
    void checkWidth(const CsvRecord& record) const {
        const qsizetype width = records.front().fields.size();
        for (qsizetype c = width; c < record.fields.size(); ++c)
            if (!record.fields.at(c).trimmed().isEmpty())
                throw ImportError(fileName, lineText(record.line),
                                  QStringLiteral("这一行有 %1 个字段，标题行只有 %2 个（%3）。")
                                      .arg(record.fields.size())
                                      .arg(width)
                                      .arg(howRead()));
    }
};

CsvFile readCsvFile(const QString& fileName, const ImportProgress& progress) {
    FileText text = readText(fileName);
    CsvFile file{fileName, separatorOf(text.text), text.encoding, {}};
    file.records = parseCsv(text.text, fileName, progress, file.separator);
    if (file.records.empty()) // only separators and blank fields
        throw ImportError(fileName, QString(), QStringLiteral("文件是空的。"));
    return file;
}

// Whether the heading row has Chinese titles, to name a missing column the same way.
bool chineseHeadings(const CsvRecord& heading) {
    return std::ranges::any_of(heading.fields, [](const QString& field) {
        return std::ranges::any_of(field, [](QChar c) { return c.unicode() >= 0x2E80; });
    });
}

// A value given as false: an edge row so marked in the "是否有边" column is no edge.
bool falseOf(const QString& text) {
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no") ||
           t == QStringLiteral("否");
}

// The way an edge row may be taken, by its direction column: 0 both ways (as an empty cell),
// 1 from its first point to its second, -1 from its second to its first. Throws ImportError for
// a value that says neither.
int directionOf(const QString& text, const QString& fileName, const QString& where) {
    const QString t = text.trimmed().toLower();
    const auto among = [&t](std::initializer_list<const char16_t*> values) {
        return std::ranges::any_of(values,
                                   [&t](const char16_t* value) { return t == QStringView(value); });
    };
    if (t.isEmpty() || falseOf(t) ||
        among({u"双向", u"two-way", u"twoway", u"both", u"undirected"}))
        return 0;
    if (truthOf(t) || among({u"单向", u"oneway", u"one-way", u"directed", u"forward", u"正向"}))
        return 1;
    if (among({u"-1", u"reverse", u"backward", u"反向"}))
        return -1;
    throw ImportError(fileName, where,
                      QStringLiteral("方向“%1”无法识别：双向写“双向”、0、no、false 或空着，"
                                     "从质点1到质点2的单向写“单向”、1、yes 或 true，"
                                     "从质点2到质点1的单向写“反向”或 -1。")
                          .arg(text.trimmed()));
}

} // namespace

ImportedGraph readCsv(const QString& pointsFile, const ImportProgress& progress) {
    static const QHash<QString, QString> pointHeadings =
        synonyms({{"code", "code"},     {"id", "code"},
                  {"pcode", "code"},    {"代号", "code"},
                  {"质点代号", "code"}, {"name", "name"},
                  {"label", "name"},    {"pname", "name"},
                  {"名称", "name"},     {"质点名称", "name"},
                  {"x", "x"},           {"px", "x"},
                  {"x横坐标", "x"},     {"横坐标", "x"},
                  {"y", "y"},           {"py", "y"},
                  {"lon", "lon"},       {"lng", "lon"},
                  {"long", "lon"},      {"longitude", "lon"},
                  {"经度", "lon"},      {"lat", "lat"},
                  {"latitude", "lat"},  {"纬度", "lat"},
                  {"y纵坐标", "y"},     {"纵坐标", "y"},
                  {"note", "note"},     {"memo", "note"},
                  {"备注", "note"},     {"isbegin", "isbegin"},
                  {"起点", "isbegin"},  {"是否起点", "isbegin"},
                  {"isend", "isend"},   {"终点", "isend"},
                  {"是否终点", "isend"}});
    static const QHash<QString, QString> edgeHeadings =
        synonyms({{"first", "first"},       {"source", "first"},      {"from", "first"},
                  {"pcode1", "first"},      {"pname1", "first"},      {"质点1", "first"},
                  {"second", "second"},     {"target", "second"},     {"to", "second"},
                  {"pcode2", "second"},     {"pname2", "second"},     {"质点2", "second"},
                  {"relation", "relation"}, {"是否有边", "relation"}, {"length", "length"},
                  {"weight", "length"},     {"边长", "length"},       {"lengthcal", "lengthCal"},
                  {"note", "note"},         {"memo", "note"},         {"备注", "note"},
                  {"oneway", "oneway"},     {"one_way", "oneway"},    {"one-way", "oneway"},
                  {"directed", "oneway"},   {"direction", "oneway"},  {"单向", "oneway"},
                  {"是否单向", "oneway"},   {"方向", "oneway"}});

    const CsvFile points = readCsvFile(pointsFile, progress);
    const CsvRecord& pointsHeading = points.records.front();
    const Headings heads(pointsHeading, pointHeadings);
    const bool chinese = chineseHeadings(pointsHeading);
    const auto missingColumn = [&](const QString& column) {
        return ImportError(pointsFile, lineText(pointsHeading.line),
                           QStringLiteral("标题行中没有“%1”列。%2，质点文件须有“质点代号”或“质点"
                                          "名称”、“X横坐标”、“Y纵坐标”列（英文标题：code 或 "
                                          "name、x、y），可有“备注”“是否起点”“是否终点”。")
                               .arg(column, points.howRead()));
    };
    // Columns named longitude and latitude hold degrees, which are projected north up; any
    // other coordinates are the file's own.
    const bool degrees = heads.has(QStringLiteral("lon")) && heads.has(QStringLiteral("lat"));
    const char* xColumn = degrees ? "lon" : "x";
    const char* yColumn = degrees ? "lat" : "y";
    if (!degrees && !heads.has(QStringLiteral("x")))
        throw missingColumn(chinese ? QStringLiteral("X横坐标") : QStringLiteral("x"));
    if (!degrees && !heads.has(QStringLiteral("y")))
        throw missingColumn(chinese ? QStringLiteral("Y纵坐标") : QStringLiteral("y"));
    const bool byCode = heads.has(QStringLiteral("code"));
    if (!byCode && !heads.has(QStringLiteral("name")))
        throw missingColumn(chinese ? QStringLiteral("质点代号”或“质点名称")
                                    : QStringLiteral("code”或“name"));
    const QString keyColumn = byCode ? QStringLiteral("code") : QStringLiteral("name");

    GraphBuilder builder(pointsFile);
    builder.setFitSmallExtent(true);
    builder.setDegrees(degrees);
    QHash<QString, int> indexOf;
    QHash<QString, int> indexOfName; // -1 for a name that more than one point has
    for (size_t r = 1; r < points.records.size(); ++r) {
        const CsvRecord& record = points.records[r];
        const QString where = lineText(record.line);
        points.checkWidth(record);
        const QString key = heads.value(record, keyColumn).trimmed();
        if (key.isEmpty())
            throw ImportError(pointsFile, where,
                              QStringLiteral("质点没有%1。")
                                  .arg(byCode ? QStringLiteral("代号") : QStringLiteral("名称")));
        if (indexOf.contains(key))
            throw ImportError(pointsFile, where, QStringLiteral("质点“%1”重复。").arg(key));
        PointRow point;
        point.name = fromSpreadsheetText(
            heads.has(QStringLiteral("name")) ? heads.value(record, QStringLiteral("name")) : key);
        point.memo = fromSpreadsheetText(heads.value(record, QStringLiteral("note")));
        point.isBegin = truthOf(heads.value(record, QStringLiteral("isbegin")));
        point.isEnd = truthOf(heads.value(record, QStringLiteral("isend")));
        const auto coordinate = [&](const char* column) {
            return parseCoordinate(points.number(heads.value(record, QLatin1String(column))),
                                   pointsFile, where);
        };
        const auto x = coordinate(xColumn);
        const auto y = coordinate(yColumn);
        if (!x || !y)
            throw ImportError(pointsFile, where, QStringLiteral("质点“%1”没有坐标。").arg(key));
        const QString name = point.name.trimmed();
        const int index = builder.addPoint(std::move(point), x, y, where);
        indexOf.insert(key, index);
        indexOfName.insert(name, indexOfName.contains(name) ? -1 : index);
    }

    const QString edgesFile = csvEdgesFileFor(pointsFile);
    QStringList encodings = {points.encoding};
    // The decimals every length is written with, the same for all (-1: none yet, -2: they
    // differ): they tell the factor the lengths were kept at.
    int lengthDecimals = -1;
    static const QRegularExpression plainDecimal(QStringLiteral("^[0-9]+(?:\\.([0-9]+))?$"));
    if (QFileInfo::exists(edgesFile)) {
        const CsvFile edges = readCsvFile(edgesFile, progress);
        encodings << edges.encoding;
        const CsvRecord& edgesHeading = edges.records.front();
        const Headings edgeHeads(edgesHeading, edgeHeadings);
        const bool chineseEdges = chineseHeadings(edgesHeading);
        for (const char* needed : {"first", "second"})
            if (!edgeHeads.has(QLatin1String(needed)))
                throw ImportError(
                    edgesFile, lineText(edgesHeading.line),
                    QStringLiteral("标题行中没有“%1”列。%2，边文件须有“质点1”、“质点2”列（英文"
                                   "标题：first、second），可有“边长”“备注”“是否有边”“单向”。")
                        .arg(chineseEdges ? (needed[0] == 'f' ? QStringLiteral("质点1")
                                                              : QStringLiteral("质点2"))
                                          : QLatin1String(needed),
                             edges.howRead()));
        for (size_t r = 1; r < edges.records.size(); ++r) {
            const CsvRecord& record = edges.records[r];
            const QString where = lineText(record.line);
            edges.checkWidth(record);
            if (falseOf(edgeHeads.value(record, QStringLiteral("relation"))))
                continue;
            int ends[2] = {0, 0};
            for (int k = 0; k < 2; ++k) {
                const QString key =
                    edgeHeads
                        .value(record, k == 0 ? QStringLiteral("first") : QStringLiteral("second"))
                        .trimmed();
                // By code when the points have codes; a name that one point alone has will do.
                ends[k] = indexOf.value(key, -1);
                if (ends[k] < 0 && byCode)
                    ends[k] = indexOfName.value(key, -1);
                if (ends[k] < 0)
                    throw ImportError(
                        edgesFile, where,
                        key.isEmpty()
                            ? QStringLiteral("边缺少质点。")
                            : QStringLiteral("边所指的质点“%1”在质点文件中不存在。").arg(key));
            }
            const auto length = [&](const char* column) {
                return parseLength(edges.number(edgeHeads.value(record, QLatin1String(column))),
                                   edgesFile, where);
            };
            const QString lengthText =
                edges.number(edgeHeads.value(record, QStringLiteral("length"))).trimmed();
            if (!lengthText.isEmpty() && lengthDecimals != -2) {
                const QRegularExpressionMatch plain = plainDecimal.match(lengthText);
                const int decimals =
                    plain.hasMatch() ? static_cast<int>(plain.capturedLength(1)) : -2;
                lengthDecimals = lengthDecimals == -1 || lengthDecimals == decimals ? decimals : -2;
            }
            const int direction =
                directionOf(edgeHeads.value(record, QStringLiteral("oneway")), edgesFile, where);
            if (direction < 0)
                std::swap(ends[0], ends[1]);
            builder.addEdge(ends[0], ends[1], length("length"), length("lengthCal"),
                            fromSpreadsheetText(edgeHeads.value(record, QStringLiteral("note"))),
                            where, direction != 0);
        }
    }
    ImportedGraph graph = builder.finish(progress);
    if (lengthDecimals >= 1 && lengthDecimals <= 9)
        graph.writtenLengthFactor = static_cast<int>(std::pow(10, lengthDecimals));
    encodings.removeAll(QStringLiteral("UTF-8"));
    encodings.removeDuplicates();
    graph.encoding = encodings.join(QLatin1Char('/'));
    return graph;
}

namespace {

// A stored length in the file's own units: divided by `factor`, with as many decimals as the
// factor has zeros (125 at 100: "1.25"; 300 at 100: "3.00"), so that every reader gets the same
// value and our import the factor.
QString fileLength(int stored, int factor) {
    int decimals = 0;
    int power = 1;
    while (power < factor && power <= INT_MAX / 10) {
        power *= 10;
        ++decimals;
    }
    if (power != factor) // not a power of ten: no exact decimals
        return QString::number(double(stored) / factor, 'g', QLocale::FloatingPointShortest);
    const qint64 magnitude = std::abs(qint64(stored));
    QString text = QString::number(magnitude / factor);
    if (decimals > 0)
        text += QLatin1Char('.') +
                QString::number(magnitude % factor).rightJustified(decimals, QLatin1Char('0'));
    return stored < 0 ? QLatin1Char('-') + text : text;
}

} // namespace

void writeCsv(const ProjectRows& rows, const QString& pointsFile) {
    const auto flag = [](bool value) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    };
    const auto number = [](const QVariant& value) {
        return value.isNull() ? QString() : QString::number(value.toInt());
    };
    const int factor = std::max(1, rows.lengthFactor);
    const auto length = [factor](const QVariant& value) {
        return value.isNull() ? QString() : fileLength(value.toInt(), factor);
    };
    // An imported project's coordinates go back as its file had them, degrees under the names
    // that say so.
    const Placement placement = Placement::fromText(rows.placement);
    const auto coordinates = [&placement](const PointRow& p) -> QStringList {
        if (placement.kind() == Placement::Kind::Pixels)
            return {QString::number(p.x), QString::number(p.y)};
        const QPointF at = placement.fileCoordinatesOf({p.x, p.y});
        return {QString::number(at.x(), 'g', QLocale::FloatingPointShortest),
                QString::number(at.y(), 'g', QLocale::FloatingPointShortest)};
    };
    const bool degrees = placement.onEarth();
    QString points =
        csvLine({QStringLiteral("code"), QStringLiteral("name"),
                 degrees ? QStringLiteral("lon") : QStringLiteral("x"),
                 degrees ? QStringLiteral("lat") : QStringLiteral("y"), QStringLiteral("note"),
                 QStringLiteral("isbegin"), QStringLiteral("isend")});
    for (const PointRow& p : rows.points)
        points += csvLine(QStringList{p.code, asSpreadsheetText(p.name)} + coordinates(p) +
                          QStringList{asSpreadsheetText(p.memo), flag(p.isBegin), flag(p.isEnd)});
    // The direction column only when some edge is one-way: a two-way project's files stay as
    // they were.
    const bool directed =
        std::ranges::any_of(rows.edges, [](const EdgeRow& edge) { return edge.oneway; });
    QStringList edgeHeadings{QStringLiteral("first"), QStringLiteral("second"),
                             QStringLiteral("length"), QStringLiteral("lengthCal"),
                             QStringLiteral("note")};
    if (directed)
        edgeHeadings << QStringLiteral("oneway");
    QString edges = csvLine(edgeHeadings);
    for (const EdgeRow& e : rows.edges) {
        QStringList fields{rows.points[static_cast<size_t>(e.first)].code,
                           rows.points[static_cast<size_t>(e.second)].code, length(e.length),
                           number(e.lengthCal), asSpreadsheetText(e.memo)};
        if (directed)
            fields << flag(e.oneway);
        edges += csvLine(fields);
    }
    // Both files written to the last byte before either is put in place, the edges file first:
    // a failure leaves neither (or the ones there before).
    WholeFile pointsOut(pointsFile);
    WholeFile edgesOut(csvEdgesFileFor(pointsFile));
    writeText(pointsOut, points);
    writeText(edgesOut, edges);
    pointsOut.finish();
    edgesOut.finish();
    edgesOut.commit();
    pointsOut.commit();
}
