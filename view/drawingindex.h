#pragma once

#include <QRectF>
#include <memory>
#include <vector>

class DrawnItem;

// The drawing's elements filed by their bounds in the scene (an R-tree), so that the pointer's
// look-up reads the few elements near it instead of scanning them all.
class DrawingIndex {
public:
    DrawingIndex();
    ~DrawingIndex();
    DrawingIndex(const DrawingIndex&) = delete;
    DrawingIndex& operator=(const DrawingIndex&) = delete;

    // Files all of `items` at once, in place of whatever was filed.
    void rebuild(const std::vector<std::unique_ptr<DrawnItem>>& items);
    void clear();

    // `bounds` must be the scene bounds the item was filed with.
    void insert(DrawnItem* item, const QRectF& bounds);
    void remove(DrawnItem* item, const QRectF& bounds);

    // The elements whose filed bounds meet `sceneRect` (hold its corner when it is empty), in no
    // particular order; perhaps also some that lie just beside it.
    std::vector<DrawnItem*> near(const QRectF& sceneRect) const;

private:
    struct Tree;
    std::unique_ptr<Tree> m_tree;
};
