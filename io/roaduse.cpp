/*
 * Decides from a way's tags which uses may take it, why a use may not, and in which direction
 * vehicles go. The `highway` value gives a kind of road, and the access tags then open or close
 * that kind to a use. whyLeftOut repeats the tests of roadUsesOf in the same order to find the one
 * that failed, so the two must change together.
 */
#include "roaduse.h"

#include <cstring>
#include <initializer_list>
#include <osmium/osm/tag.hpp>

namespace {

// Driving is 1, Walking 2 and All 4, so the order of the enumerators fixes the bits.
constexpr std::uint8_t bit(RoadUse use) {
    return static_cast<std::uint8_t>(1U << static_cast<unsigned>(use));
}

// A tag the way lacks comes as null and matches nothing, so callers can pass a lookup straight in.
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

// A value in neither this list nor that of closes() decides nothing, and allowed() goes on to the
// next key.
bool opens(const char* value) {
    return is(value, {"yes", "designated", "permissive", "destination", "customers", "delivery"});
}

// Whether a use may take the way by the access tags, the most specific of `keys` first, then
// `access`.
bool allowed(const osmium::TagList& tags, std::initializer_list<const char*> keys) {
    // With access=private and motor_vehicle=yes, driving is allowed: motorcar is absent, and
    // motor_vehicle answers before `access` is read.
    for (const char* key : keys) {
        const char* value = tags[key];
        if (closes(value))
            return false;
        if (opens(value))
            return true;
    }
    return !closes(tags["access"]);
}

// The tag that closes the way to a use by the rule of allowed(), as "key=value"; empty when none
// does.
QString closer(const osmium::TagList& tags, std::initializer_list<const char*> keys) {
    // Called only for a key whose value closes() has matched, so the value is not null here.
    const auto tag = [&tags](const char* key) {
        return QStringLiteral("%1=%2").arg(QLatin1String(key), QString::fromUtf8(tags[key]));
    };
    // Must walk the keys just as allowed() does, or the message would name a tag that did not
    // decide.
    for (const char* key : keys) {
        if (closes(tags[key]))
            return tag(key);
        if (opens(tags[key]))
            return {};
    }
    return closes(tags["access"]) ? tag("access") : QString();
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

namespace {

// What kind of road the `highway` tag makes a way.
struct RoadKind {
    bool fast = false; // motorway
    bool trunk = false;
    bool street = false;
    bool path = false;
    bool other = false; // cycleway, busway

    bool any() const { return fast || trunk || street || path || other; }
    bool drivable() const { return fast || trunk || street; }
};

// The values fill the fields of RoadKind by position, so their order must match the declaration.
// No value stands in two lists, so at most one flag is set; null sets none.
RoadKind kindOf(const char* highway) {
    return {
        is(highway, {"motorway", "motorway_link"}), is(highway, {"trunk", "trunk_link"}),
        is(highway, {"primary", "secondary", "tertiary", "unclassified", "residential",
                     "living_street", "service", "road"}) ||
            is(highway, {"primary_link", "secondary_link", "tertiary_link"}),
        is(highway, {"footway", "pedestrian", "path", "steps", "corridor", "bridleway", "track"}),
        is(highway, {"cycleway", "busway"})};
}

// Tells whether the kind of road suits walking at all; allowed() still has to agree. On a
// motorway, foot=designated is enough, but foot=destination is not, although opens() accepts it.
bool walkable(const RoadKind& kind, const osmium::TagList& tags) {
    const bool footOpens = is(tags["foot"], {"yes", "designated", "permissive"});
    return kind.street || kind.path || (kind.trunk && hasSidewalk(tags)) ||
           ((kind.fast || kind.trunk || is(tags["highway"], {"cycleway"})) && footOpens);
}

} // namespace

std::uint8_t roadUsesOf(const osmium::TagList& tags) {
    const char* highway = tags["highway"];
    if (!highway || is(tags["area"], {"yes"}))
        return 0;
    const RoadKind kind = kindOf(highway);
    if (!kind.any())
        return 0;
    std::uint8_t uses = 0;
    if (kind.drivable() && allowed(tags, {"motorcar", "motor_vehicle", "vehicle"}))
        uses |= bit(RoadUse::Driving);
    if (walkable(kind, tags) && allowed(tags, {"foot"}))
        uses |= bit(RoadUse::Walking);
    // Comes last because it depends on the bits set above. A cycleway with access=no and
    // bicycle=yes has none of them, yet is kept here as 4; a plain residential street ends as 1 +
    // 2 + 4 = 7.
    if (uses != 0 || !closes(tags["access"]) || opens(tags["bicycle"]))
        uses |= bit(RoadUse::All);
    return uses;
}

// Looks at `highway` alone, so a way with area=yes still counts here although roadUsesOf gives it
// 0.
bool isRoad(const osmium::TagList& tags) {
    return kindOf(tags["highway"]).any();
}

QString whyLeftOut(const osmium::TagList& tags, RoadUse use) {
    const char* value = tags["highway"];
    if (!value || (roadUsesOf(tags) & bit(use)) != 0)
        return {};
    if (is(tags["area"], {"yes"}))
        return QStringLiteral("画作面（area=yes）");
    const QString highway = QStringLiteral("highway=%1").arg(QString::fromUtf8(value));
    const RoadKind kind = kindOf(value);
    if (!kind.any())
        return QStringLiteral("%1 不是可通行的道路").arg(highway);
    switch (use) {
    case RoadUse::Driving:
        // A drivable kind without its bit was refused by allowed(), so closer() has a tag to name;
        // otherwise the kind itself is the reason.
        return kind.drivable() ? QStringLiteral("%1 禁止驾车")
                                     .arg(closer(tags, {"motorcar", "motor_vehicle", "vehicle"}))
                               : QStringLiteral("%1 不供驾车").arg(highway);
    case RoadUse::Walking:
        return walkable(kind, tags) ? QStringLiteral("%1 禁止步行").arg(closer(tags, {"foot"}))
                                    : QStringLiteral("%1 不供步行").arg(highway);
    case RoadUse::All:
        break;
    }
    // All leaves out a road of a known kind only when `access` closes it, so with no keys closer()
    // goes straight to that tag.
    return QStringLiteral("%1 禁止通行").arg(closer(tags, {}));
}

int onewayOf(const osmium::TagList& tags) {
    const char* oneway = tags["oneway"];
    if (is(oneway, {"yes", "true", "1"}))
        return 1;
    if (is(oneway, {"-1", "reverse"}))
        return -1;
    // An explicit "no" must be answered before the defaults below, or a roundabout with oneway=no
    // would come out as 1.
    if (is(oneway, {"no", "false", "0", "reversible", "alternating"}))
        return 0;
    // Reached with no `oneway` tag or an unlisted value. A motorway_link is not covered by the
    // default and gives 0.
    return is(tags["junction"], {"roundabout", "circular"}) || is(tags["highway"], {"motorway"})
               ? 1
               : 0;
}
