#include "graphformats.h"

#include <QFileInfo>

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
    return graphFormats().front();
}

std::optional<GraphFormat> formatNamedBy(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const GraphFormatInfo& info : graphFormats())
        if (info.extensions.contains(suffix))
            return info.format;
    return std::nullopt;
}

std::optional<GraphFormat> exportFormatNamedBy(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const GraphFormatInfo& info : graphFormats())
        if (info.exportedAs.contains(suffix))
            return info.format;
    return std::nullopt;
}

QString importFileFilter() {
    QStringList every, entries;
    for (const GraphFormatInfo& info : graphFormats()) {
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
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral("、")) + QStringLiteral("或 ") + last;
}
