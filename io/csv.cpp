#include "csv.h"

#include "importerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// The text of a file, its byte-order mark dropped. Throws ImportError for a file that cannot be
// read, is empty or is not UTF-8.
QString readText(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(fileName, QString(),
                          QStringLiteral("无法打开：%1").arg(file.errorString()));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.trimmed().isEmpty())
        throw ImportError(fileName, QString(), QStringLiteral("文件是空的。"));
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw ImportError(fileName, QString(), QStringLiteral("不是 UTF-8 编码的文本文件。"));
    if (text.contains(QChar(0)))
        throw ImportError(fileName, QString(), QStringLiteral("不是 CSV 文本文件。"));
    return text;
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

[[noreturn]] void cannotWrite(const QString& fileName, const QString& cause) {
    throw ExportError(QStringLiteral("无法写入文件“%1”：%2").arg(fileName, cause));
}

// Writes `text` (UTF-8 with a byte-order mark) to `file`, short of putting it in place. The flush
// tells of a write the disk took only in part, which a commit alone misses.
void writeText(QSaveFile& file, const QString& text) {
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(file.fileName(), file.errorString());
    const QByteArray bytes = "\xEF\xBB\xBF" + text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        cannotWrite(file.fileName(), file.errorString());
}

} // namespace

std::vector<CsvRecord> parseCsv(const QString& text, const QString& fileName,
                                const ImportProgress& progress) {
    constexpr qsizetype ReportEvery = 1 << 20; // characters
    std::vector<CsvRecord> records;
    CsvRecord record;
    QString field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the current field was quoted and has closed
    bool anything = false;  // the current record has any content
    int line = 1;
    record.line = 1;
    const auto endField = [&] {
        record.fields << field;
        field.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        if (anything)
            records.push_back(std::move(record));
        record = CsvRecord();
        anything = false;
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
        if (c == QLatin1Char(',')) {
            anything = true;
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
            record.line = line;
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = true;
            anything = true;
        } else if (wasQuoted) {
            throw ImportError(fileName, lineText(line),
                              QStringLiteral("引号结束后还有文字“%1”。").arg(c));
        } else {
            field += c;
            anything = true;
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

ImportedGraph readCsv(const QString& pointsFile, const ImportProgress& progress) {
    static const QHash<QString, QString> pointHeadings = synonyms(
        {{"code", "code"},     {"id", "code"},       {"pcode", "code"}, {"代号", "code"},
         {"质点代号", "code"}, {"name", "name"},     {"label", "name"}, {"pname", "name"},
         {"名称", "name"},     {"质点名称", "name"}, {"x", "x"},        {"px", "x"},
         {"x横坐标", "x"},     {"y", "y"},           {"py", "y"},       {"y纵坐标", "y"},
         {"note", "note"},     {"memo", "note"},     {"备注", "note"},  {"isbegin", "isbegin"},
         {"起点", "isbegin"},  {"isend", "isend"},   {"终点", "isend"}});
    static const QHash<QString, QString> edgeHeadings = synonyms({{"first", "first"},
                                                                  {"source", "first"},
                                                                  {"from", "first"},
                                                                  {"pcode1", "first"},
                                                                  {"质点1", "first"},
                                                                  {"second", "second"},
                                                                  {"target", "second"},
                                                                  {"to", "second"},
                                                                  {"pcode2", "second"},
                                                                  {"质点2", "second"},
                                                                  {"length", "length"},
                                                                  {"weight", "length"},
                                                                  {"边长", "length"},
                                                                  {"lengthcal", "lengthCal"},
                                                                  {"note", "note"},
                                                                  {"memo", "note"},
                                                                  {"备注", "note"}});

    const std::vector<CsvRecord> points = parseCsv(readText(pointsFile), pointsFile, progress);
    const Headings heads(points.front(), pointHeadings);
    const int headLine = points.front().line;
    for (const char* needed : {"x", "y"})
        if (!heads.has(QLatin1String(needed)))
            throw ImportError(pointsFile, lineText(headLine),
                              QStringLiteral("标题行中没有“%1”列（质点文件须有 code 或 name、x、y "
                                             "列）。")
                                  .arg(QLatin1String(needed)));
    const bool byCode = heads.has(QStringLiteral("code"));
    if (!byCode && !heads.has(QStringLiteral("name")))
        throw ImportError(pointsFile, lineText(headLine),
                          QStringLiteral("标题行中没有“code”或“name”列。"));
    const QString keyColumn = byCode ? QStringLiteral("code") : QStringLiteral("name");

    GraphBuilder builder(pointsFile);
    QHash<QString, int> indexOf;
    for (size_t r = 1; r < points.size(); ++r) {
        const CsvRecord& record = points[r];
        const QString where = lineText(record.line);
        const QString key = heads.value(record, keyColumn).trimmed();
        if (key.isEmpty())
            throw ImportError(pointsFile, where,
                              QStringLiteral("质点没有%1。")
                                  .arg(byCode ? QStringLiteral("代号") : QStringLiteral("名称")));
        if (indexOf.contains(key))
            throw ImportError(pointsFile, where, QStringLiteral("质点“%1”重复。").arg(key));
        PointRow point;
        point.name =
            heads.has(QStringLiteral("name")) ? heads.value(record, QStringLiteral("name")) : key;
        point.memo = heads.value(record, QStringLiteral("note"));
        point.isBegin = truthOf(heads.value(record, QStringLiteral("isbegin")));
        point.isEnd = truthOf(heads.value(record, QStringLiteral("isend")));
        const auto x = parseCoordinate(heads.value(record, QStringLiteral("x")), pointsFile, where);
        const auto y = parseCoordinate(heads.value(record, QStringLiteral("y")), pointsFile, where);
        if (!x || !y)
            throw ImportError(pointsFile, where, QStringLiteral("质点“%1”没有坐标。").arg(key));
        indexOf.insert(key, builder.addPoint(std::move(point), x, y, where));
    }

    const QString edgesFile = csvEdgesFileFor(pointsFile);
    if (QFileInfo::exists(edgesFile)) {
        const std::vector<CsvRecord> edges = parseCsv(readText(edgesFile), edgesFile, progress);
        const Headings edgeHeads(edges.front(), edgeHeadings);
        for (const char* needed : {"first", "second"})
            if (!edgeHeads.has(QLatin1String(needed)))
                throw ImportError(edgesFile, lineText(edges.front().line),
                                  QStringLiteral("标题行中没有“%1”列（边文件须有 first、second "
                                                 "列）。")
                                      .arg(QLatin1String(needed)));
        for (size_t r = 1; r < edges.size(); ++r) {
            const CsvRecord& record = edges[r];
            const QString where = lineText(record.line);
            int ends[2] = {0, 0};
            for (int k = 0; k < 2; ++k) {
                const QString key =
                    edgeHeads
                        .value(record, k == 0 ? QStringLiteral("first") : QStringLiteral("second"))
                        .trimmed();
                ends[k] = indexOf.value(key, -1);
                if (ends[k] < 0)
                    throw ImportError(
                        edgesFile, where,
                        key.isEmpty()
                            ? QStringLiteral("边缺少质点。")
                            : QStringLiteral("边所指的质点“%1”在质点文件中不存在。").arg(key));
            }
            builder.addEdge(
                ends[0], ends[1],
                parseLength(edgeHeads.value(record, QStringLiteral("length")), edgesFile, where),
                parseLength(edgeHeads.value(record, QStringLiteral("lengthCal")), edgesFile, where),
                edgeHeads.value(record, QStringLiteral("note")), where);
        }
    }
    return builder.finish(progress);
}

void writeCsv(const ProjectRows& rows, const QString& pointsFile) {
    const auto flag = [](bool value) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    };
    const auto number = [](const QVariant& value) {
        return value.isNull() ? QString() : QString::number(value.toInt());
    };
    QString points = csvLine({QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("x"),
                              QStringLiteral("y"), QStringLiteral("note"),
                              QStringLiteral("isbegin"), QStringLiteral("isend")});
    for (const PointRow& p : rows.points)
        points += csvLine({p.code, p.name, QString::number(p.x), QString::number(p.y), p.memo,
                           flag(p.isBegin), flag(p.isEnd)});
    QString edges =
        csvLine({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("length"),
                 QStringLiteral("lengthCal"), QStringLiteral("note")});
    for (const EdgeRow& e : rows.edges)
        edges += csvLine({rows.points[static_cast<size_t>(e.first)].code,
                          rows.points[static_cast<size_t>(e.second)].code, number(e.length),
                          number(e.lengthCal), e.memo});
    // Both files written before either is put in place, the edges file first: a failure leaves
    // neither (or the ones there before).
    QSaveFile pointsOut(pointsFile);
    QSaveFile edgesOut(csvEdgesFileFor(pointsFile));
    writeText(pointsOut, points);
    writeText(edgesOut, edges);
    if (!edgesOut.commit())
        cannotWrite(edgesOut.fileName(), edgesOut.errorString());
    if (!pointsOut.commit())
        cannotWrite(pointsOut.fileName(), pointsOut.errorString());
}
