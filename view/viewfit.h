#pragma once

#include <QObject>

class QGraphicsView;

// Keeps the whole drawing in sight: while it is on, the view shows the scene's rect fitted to the
// viewport (shrunk, never enlarged), again after every change of the scene's rect and of the
// viewport's size. Off, the view shows the drawing at its own size.
class ViewFit final : public QObject {
    Q_OBJECT

public:
    explicit ViewFit(QGraphicsView* view);

    bool isOn() const { return m_on; }
    void fitWhole();
    void release();

signals:
    // The scale at which the view now shows the drawing.
    void scaleChanged(qreal scale);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QGraphicsView* m_view;
    bool m_on = false;
};
