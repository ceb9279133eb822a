#include "drawingpicture.h"

#include "commanderror.h"

#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <cmath>

namespace {

QString failure(const QString& fileName, const QString& cause) {
    return QStringLiteral("无法保存图片“%1”：%2").arg(fileName, cause);
}

} // namespace

double saveDrawingPicture(QGraphicsScene& scene, const QString& fileName) {
    const QRectF source = scene.sceneRect();
    const QSize full(std::max(1, static_cast<int>(std::ceil(source.width()))),
                     std::max(1, static_cast<int>(std::ceil(source.height()))));
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(fileName);
        svg.setSize(full);
        svg.setViewBox(QRect(QPoint(0, 0), full));
        svg.setTitle(QFileInfo(fileName).completeBaseName());
        QPainter painter;
        if (!painter.begin(&svg))
            throw CommandError(failure(fileName, QStringLiteral("文件无法写入。")));
        painter.fillRect(QRect(QPoint(0, 0), full), Qt::white);
        scene.render(&painter, QRectF(QPoint(0, 0), full), QRectF(source.topLeft(), full));
        if (!painter.end())
            throw CommandError(failure(fileName, QStringLiteral("文件无法写入。")));
        return 1;
    }
    if (suffix != QLatin1String("png"))
        throw CommandError(failure(fileName, QStringLiteral("只能保存为 PNG 或 SVG 图片。")));

    const double pixels = double(full.width()) * full.height();
    const double scale = std::min(1.0, std::sqrt(MaxPictureMegapixels * 1e6 / pixels));
    const QSize size(std::max(1, static_cast<int>(full.width() * scale)),
                     std::max(1, static_cast<int>(full.height() * scale)));
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw CommandError(failure(fileName, QStringLiteral("图片太大，内存不足。")));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        scene.render(&painter, QRectF(QPoint(0, 0), size), QRectF(source.topLeft(), full));
    }
    QImageWriter writer(fileName, "png");
    if (!writer.write(image))
        throw CommandError(failure(fileName, writer.errorString()));
    return scale;
}
