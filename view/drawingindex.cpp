#include "drawingindex.h"

#include "drawingitems.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <iterator>
#include <utility>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Value = std::pair<Box, DrawnItem*>;

Box boxOf(const QRectF& rect) {
    return {Point(rect.left(), rect.top()), Point(rect.right(), rect.bottom())};
}

} // namespace

struct DrawingIndex::Tree {
    bgi::rtree<Value, bgi::quadratic<16>> values;
};

DrawingIndex::DrawingIndex() : m_tree(std::make_unique<Tree>()) {}

DrawingIndex::~DrawingIndex() = default;

void DrawingIndex::rebuild(const std::vector<std::unique_ptr<DrawnItem>>& items) {
    std::vector<Value> values;
    values.reserve(items.size());
    for (const std::unique_ptr<DrawnItem>& item : items)
        values.emplace_back(boxOf(item->sceneBoundingRect()), item.get());
    // Packed in one pass (bulk loading), which also makes a better tree than filing them one by
    // one.
    m_tree->values = bgi::rtree<Value, bgi::quadratic<16>>(values.begin(), values.end());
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
