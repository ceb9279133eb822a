#include "roaduse.h"

#include <cstring>
#include <initializer_list>
#include <osmium/osm/tag.hpp>

namespace {

constexpr std::uint8_t bit(RoadUse use) {
    return static_cast<std::uint8_t>(1U << static_cast<unsigned>(use));
}

bool is(const char* value, std::initializer_list<const char*> among) {
    if (!value)
        return false;
    for (const char* candidate : among)
        if (std::strcmp(value, candidate) == 0)
            return true;
    return false;
}

bool closes(const char* value) {
    return is(value, {"no", "private"});
}

bool opens(const char* value) {
    return is(value, {"yes", "designated", "permissive", "destination", "customers", "delivery"});
}

// Whether a use may take the way by the access tags, the most specific of `keys` first, then
// `access`.
bool allowed(const osmium::TagList& tags, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const char* value = tags[key];
        if (closes(value))
            return false;
        if (opens(value))
            return true;
    }
    return !closes(tags["access"]);
}

bool hasSidewalk(const osmium::TagList& tags) {
    return is(tags["sidewalk"], {"both", "left", "right", "yes", "separate"}) ||
           is(tags["sidewalk:both"], {"yes", "separate"}) ||
           is(tags["sidewalk:left"], {"yes", "separate"}) ||
           is(tags["sidewalk:right"], {"yes", "separate"});
}

} // namespace

QString roadUseName(RoadUse use) {
    switch (use) {
    case RoadUse::Driving:
        return QStringLiteral("驾车");
    case RoadUse::Walking:
        return QStringLiteral("步行");
    case RoadUse::All:
        break;
    }
    return QStringLiteral("全部");
}

std::uint8_t roadUsesOf(const osmium::TagList& tags) {
    const char* highway = tags["highway"];
    if (!highway || is(tags["area"], {"yes"}))
        return 0;
    const bool fast = is(highway, {"motorway", "motorway_link"});
    const bool trunk = is(highway, {"trunk", "trunk_link"});
    const bool street = is(highway, {"primary", "secondary", "tertiary", "unclassified",
                                     "residential", "living_street", "service", "road"}) ||
                        is(highway, {"primary_link", "secondary_link", "tertiary_link"});
    const bool path =
        is(highway, {"footway", "pedestrian", "path", "steps", "corridor", "bridleway", "track"});
    const bool other = is(highway, {"cycleway", "busway"});
    if (!fast && !trunk && !street && !path && !other)
        return 0;

    const bool footOpens = is(tags["foot"], {"yes", "designated", "permissive"});
    std::uint8_t uses = 0;
    if ((fast || trunk || street) && allowed(tags, {"motorcar", "motor_vehicle", "vehicle"}))
        uses |= bit(RoadUse::Driving);
    const bool walkable = street || path || (trunk && hasSidewalk(tags)) ||
                          ((fast || trunk || is(highway, {"cycleway"})) && footOpens);
    if (walkable && allowed(tags, {"foot"}))
        uses |= bit(RoadUse::Walking);
    if (uses != 0 || !closes(tags["access"]) || opens(tags["bicycle"]))
        uses |= bit(RoadUse::All);
    return uses;
}

int onewayOf(const osmium::TagList& tags) {
    const char* oneway = tags["oneway"];
    if (is(oneway, {"yes", "true", "1"}))
        return 1;
    if (is(oneway, {"-1", "reverse"}))
        return -1;
    if (is(oneway, {"no", "false", "0", "reversible", "alternating"}))
        return 0;
    return is(tags["junction"], {"roundabout", "circular"}) || is(tags["highway"], {"motorway"})
               ? 1
               : 0;
}
