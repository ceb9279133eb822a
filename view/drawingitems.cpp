/*
 * Draws a drawing's circles and labels, hit-tests elements and measures label text. A setter that
 * alters look or place stores the value first and then calls changed(), which refreshes the cached
 * scene bounds and tells the owner. Labels share one LabelStyle, whose tables of advances and
 * glyphs serve both a label's width and the placing of its glyphs.
 */
#include "drawingitems.h"

#include "lineitem.h"

#include <QBrush>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QVarLengthArray>

void DrawnItem::setVisible(bool visible) {
    if (visible == m_visible)
        return;
    m_visible = visible;
    changed();
}

void DrawnItem::setPos(const QPointF& pos) {
    if (pos == m_pos)
        return;
    m_pos = pos;
    changed();
}

bool DrawnItem::hits(const QRectF& sceneRect) const {
    const QRectF bounds = sceneBoundingRect();
    // QRectF::intersects is false for a rect without width or height, so a point query needs
    // contains. A label with empty text has zero width and is never hit.
    if (sceneRect.isEmpty())
        return bounds.contains(sceneRect.topLeft());
    return bounds.intersects(sceneRect);
}

void PointItem::paint(QPainter& painter) const {
    QPen outline(Qt::black, 1);
    outline.setCosmetic(true);
    painter.setPen(outline);
    painter.setBrush(m_fill);
    // The outline's stroke stays inside the 10 x 10 bounds.
    painter.drawEllipse(QRectF(pos().x() + 0.5, pos().y() + 0.5, Size - 1, Size - 1));
}

void PointItem::setFillColor(const QColor& colour) {
    if (colour == m_fill)
        return;
    m_fill = colour;
    changed();
}

// Members initialise in declaration order, so metrics must stay declared before height and ascent,
// which read it.
LabelStyle::LabelStyle(const QFont& labelFont)
    : font(labelFont), metrics(labelFont), height(metrics.height()), ascent(metrics.ascent()) {
    for (int c = 32; c < 127; ++c)
        advances[static_cast<size_t>(c)] = metrics.horizontalAdvance(QChar(c));
    rawFont = QRawFont::fromFont(font);
    // The glyph table then stays all zero, hasGlyphs refuses every text and labels are painted
    // with drawText.
    if (!rawFont.isValid())
        return;
    QString printable;
    for (char16_t c = 32; c < 127; ++c)
        printable += QChar(c);
    const QList<quint32> indexes = rawFont.glyphIndexesForString(printable);
    // Index i stands for character 32 + i: 'A' (65) is at 33.
    for (qsizetype i = 0; i < indexes.size() && i < printable.size(); ++i)
        glyphs[printable.at(i).unicode()] = indexes.at(i);
}

bool LabelStyle::hasGlyphs(const QString& text) const {
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() >= 127 || glyphs[c.unicode()] == 0)
            return false;
    return !text.isEmpty();
}

qreal LabelStyle::width(const QString& text) const {
    qreal sum = 0;
    for (const QChar c : text) {
        // One character outside the table drops the partial sum, and the whole text is measured by
        // the font metrics.
        if (c.unicode() < 32 || c.unicode() >= 127)
            return metrics.horizontalAdvance(text);
        sum += advances[c.unicode()];
    }
    return sum;
}

void LabelItem::setText(const QString& text) {
    m_text = text;
    // Must precede changed(), whose boundingRect() call reads m_width.
    m_width = m_style->width(text);
    changed();
}

void LabelItem::paint(QPainter& painter) const {
    painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
    const QPointF baseline = pos() + QPointF(0, m_style->ascent);
    // Glyph runs reach other paint engines without their characters: an SVG would hold the
    // outlines of the text instead of the text.
    const bool raster =
        painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    if (!raster || !m_style->hasGlyphs(m_text)) {
        painter.setFont(m_style->font);
        painter.drawText(baseline, m_text);
        return;
    }
    QVarLengthArray<quint32, 32> indexes;
    QVarLengthArray<QPointF, 32> positions;
    qreal x = 0;
    for (const QChar c : m_text) {
        indexes.append(m_style->glyphs[c.unicode()]);
        positions.append(QPointF(x, 0));
        // Advances of 7 and 5 put glyphs at 0 and 7, matching the width of 12 that width() sums.
        x += m_style->advances[c.unicode()];
    }
    QGlyphRun run;
    run.setRawFont(m_style->rawFont);
    // setRawData does not copy: both arrays must live until the run is drawn.
    run.setRawData(indexes.constData(), positions.constData(), static_cast<int>(indexes.size()));
    painter.drawGlyphRun(baseline, run);
}

void LabelItem::setName(const QString& name) {
    DrawnItem::setName(name);
    // Later renames leave a text already set alone.
    if (m_text.isEmpty())
        setText(name);
}

QString itemHint(const DrawnItem* item) {
    if (const auto* point = drawn_cast<PointItem>(item))
        return point->hint();
    if (const auto* line = drawn_cast<LineItem>(item))
        return line->hint();
    return {};
}
