#include "drawingindex.h"

#include "drawingitems.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/transform_iterator.hpp>
#include <cmath>
#include <iterator>
#include <utility>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

// Boxes of single precision, rounded outwards: a value takes 24 bytes instead of 40, which a
// drawing of millions of elements feels. Such a box holds the element's bounds, so a look-up
// finds every element it would find with the bounds themselves, and perhaps a few more beside
// them, which the drawing's exact test of each element found passes over.
using Point = bg::model::point<float, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Value = std::pair<Box, DrawnItem*>;

float below(double value) {
    const auto rounded = static_cast<float>(value);
    return double(rounded) <= value ? rounded : std::nextafter(rounded, -HUGE_VALF);
}

float above(double value) {
    const auto rounded = static_cast<float>(value);
    return double(rounded) >= value ? rounded : std::nextafter(rounded, HUGE_VALF);
}

// The same bounds always give the same box, so that an element is found again to be taken out.
Box boxOf(const QRectF& rect) {
    return {Point(below(rect.left()), below(rect.top())),
            Point(above(rect.right()), above(rect.bottom()))};
}

} // namespace

struct DrawingIndex::Tree {
    bgi::rtree<Value, bgi::quadratic<16>> values;
};

DrawingIndex::DrawingIndex() : m_tree(std::make_unique<Tree>()) {}

DrawingIndex::~DrawingIndex() = default;

void DrawingIndex::rebuild(const std::vector<std::unique_ptr<DrawnItem>>& items) {
    // Packed in one pass (bulk loading), which also makes a better tree than filing them one by
    // one. The values are made as the packing reads them: a copy of them all first would cost as
    // much memory again as the tree, for a drawing of millions of elements.
    struct ValueOf {
        Value operator()(const std::unique_ptr<DrawnItem>& item) const {
            return {boxOf(item->sceneBoundingRect()), item.get()};
        }
    };
    m_tree->values.clear();
    m_tree->values = bgi::rtree<Value, bgi::quadratic<16>>(
        boost::make_transform_iterator(items.begin(), ValueOf()),
        boost::make_transform_iterator(items.end(), ValueOf()));
}

void DrawingIndex::clear() {
    m_tree->values.clear();
}

void DrawingIndex::insert(DrawnItem* item, const QRectF& bounds) {
    m_tree->values.insert(Value(boxOf(bounds), item));
}

void DrawingIndex::remove(DrawnItem* item, const QRectF& bounds) {
    m_tree->values.remove(Value(boxOf(bounds), item));
}

std::vector<DrawnItem*> DrawingIndex::near(const QRectF& sceneRect) const {
    std::vector<Value> found;
    m_tree->values.query(bgi::intersects(boxOf(sceneRect)), std::back_inserter(found));
    std::vector<DrawnItem*> items;
    items.reserve(found.size());
    for (const Value& value : found)
        items.push_back(value.second);
    return items;
}
