/*
 * Saves a drawing as an SVG or PNG picture, chosen by the file name's suffix. Both ways paint the
 * same margin-widened bounds through paintElements into a WholeFile, which is committed last. The
 * result is the scale used: 1 for SVG, less when a PNG had to shrink to the pixel limit.
 */
#include "drawingpicture.h"

#include "topologydrawing.h"
#include "wholefile.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <cmath>

namespace {

const QString Heading = QStringLiteral("无法保存图片");

[[noreturn]] void fail(const QString& fileName, const QString& cause) {
    // The three-argument arg() substitutes in one pass, so a "%3" within a file name stays as it
    // is.
    throw ExportError(QStringLiteral("%1“%2”：%3").arg(Heading, fileName, cause));
}

} // namespace

double saveDrawingPicture(const TopologyDrawing& drawing, const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png"))
        fail(fileName, QStringLiteral("只能保存为 PNG 或 SVG 图片。"));
    QRectF drawn = drawing.drawnBounds();
    if (drawn.isNull())
        drawn = QRectF(0, 0, 1, 1);
    const QRectF source =
        drawn.adjusted(-PictureMargin, -PictureMargin, PictureMargin, PictureMargin);
    // Rounded up so that no edge is cut: a width of 100.2 gives 101.
    const QSize full(static_cast<int>(std::ceil(source.width())),
                     static_cast<int>(std::ceil(source.height())));
    // Neither QSvgGenerator nor QImageWriter tells of every write the disk refuses or takes only
    // in part; the file does.
    WholeFile file(fileName, Heading);

    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(full);
        svg.setViewBox(QRect(QPoint(0, 0), full));
        svg.setTitle(QFileInfo(fileName).completeBaseName());
        QPainter painter;
        if (!painter.begin(&svg))
            file.fail(QStringLiteral("无法开始绘制 SVG 图片。"));
        painter.fillRect(QRect(QPoint(0, 0), full), Qt::white);
        painter.translate(-source.topLeft());
        drawing.paintElements(painter, source);
        // QSvgGenerator writes its document out when painting ends, so this must come before the
        // commit.
        if (!painter.end())
            file.fail(QStringLiteral("SVG 图片没有画完。"));
        file.commit();
        return 1;
    }

    const double pixels = double(full.width()) * full.height();
    // Pixels shrink with the square of the scale: four times the limit gives 0.5. A smaller
    // picture is never enlarged.
    const double scale = std::min(1.0, std::sqrt(MaxPictureMegapixels * 1e6 / pixels));
    // Truncation could bring a thin side to 0, as 3 at scale 0.1 does; it is kept at 1.
    const QSize size(std::max(1, static_cast<int>(full.width() * scale)),
                     std::max(1, static_cast<int>(full.height() * scale)));
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        fail(fileName, QStringLiteral("图片太大，内存不足。"));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Uses the truncated size, so the drawing fills the image exactly: 1001 wide at 0.5 is 500
        // pixels, a factor of 500/1001.
        painter.scale(double(size.width()) / full.width(), double(size.height()) / full.height());
        painter.translate(-source.topLeft());
        drawing.paintElements(painter, source);
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(image))
        file.fail(QStringLiteral("PNG 图片无法编码（%1）。").arg(writer.errorString()));
    file.commit();
    return scale;
}
