/*
 * Scene rect changes and viewport resizes both lead to apply(), but only while m_on is set; it
 * computes the transform afresh and reports the scale.
 */
#include "viewfit.h"

#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsView>

ViewFit::ViewFit(QGraphicsView* view) : QObject(view), m_view(view) {
    m_view->viewport()->installEventFilter(this);
    // The view needs its scene before this point, as one set later is not connected.
    if (QGraphicsScene* scene = m_view->scene())
        connect(scene, &QGraphicsScene::sceneRectChanged, this, [this] {
            if (m_on)
                apply();
        });
}

void ViewFit::fitWhole() {
    m_on = true;
    apply();
}

void ViewFit::release() {
    m_on = false;
    m_view->resetTransform();
    emit scaleChanged(1);
}

bool ViewFit::eventFilter(QObject* watched, QEvent* event) {
    if (m_on && watched == m_view->viewport() && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}

void ViewFit::apply() {
    const QRectF rect = m_view->sceneRect();
    const QSize room = m_view->viewport()->size();
    // A 2000 x 500 rect in a 1000 x 800 viewport is too wide, so it shrinks to about half.
    if (rect.isEmpty() || (rect.width() <= room.width() && rect.height() <= room.height()))
        m_view->resetTransform();
    else
        m_view->fitInView(rect, Qt::KeepAspectRatio);
    emit scaleChanged(m_view->transform().m11());
}
