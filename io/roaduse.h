#pragma once

#include <QString>
#include <cstdint>

namespace osmium {
class TagList;
}

// Which roads of an OpenStreetMap file an import keeps.
enum class RoadUse { Driving, Walking, All };

// "驾车", "步行", "全部".
QString roadUseName(RoadUse use);

// The uses a way serves, as bits (1 << int(RoadUse)); 0 for a way that is no road or path.
//
// Only ways with a `highway` tag count, and not those drawn as areas (`area=yes`).
// - 驾车: motorway, trunk, primary, secondary, tertiary and their *_link ramps, unclassified,
//   residential, living_street, service and road (not yet classified). Tracks are left out (field
//   and forest tracks, mostly closed to cars or passable only off road), as are busways.
// - 步行: footway, pedestrian, path, steps, corridor, bridleway, track, living_street, residential,
//   service, unclassified, road, primary, secondary, tertiary and their ramps; trunk roads only
//   with a sidewalk (`sidewalk=both/left/right/yes`); motorways and cycleways only when `foot`
//   allows walking (yes, designated, permissive).
// - 全部: every road or path: all of the above, and cycleways, busways, motorways and trunk
//   roads whatever their sidewalks. Not proposed, under construction, abandoned, platforms,
//   raceways, escape lanes, rest areas and the like.
// `access=no` or `access=private` closes a way to a use unless a more specific tag opens it
// again (driving: `motorcar`, then `motor_vehicle`, then `vehicle`; walking: `foot`); a specific
// `no`/`private` closes it whatever `access` says. 全部 keeps a way that some use keeps, or that
// no `access=no/private` closes (or whose `bicycle` tag opens it).
std::uint8_t roadUsesOf(const osmium::TagList& tags);

// Whether the way's `highway` tag names a kind of road or path that some use may take, whatever
// its access tags (not "construction", "proposed", "platform" and the like).
bool isRoad(const osmium::TagList& tags);

// Why `use` leaves out a way with a `highway` tag, as a message says it ("access=private 禁止通行",
// "highway=footway 不供驾车"); empty when `use` keeps the way. Follows roadUsesOf.
QString whyLeftOut(const osmium::TagList& tags, RoadUse use);

// The direction vehicles may take along a way: 1 along its nodes only, -1 against them only, 0
// both ways. `oneway=yes/true/1` or `-1/reverse`; a roundabout or a motorway is one-way along its
// nodes unless `oneway=no`.
int onewayOf(const osmium::TagList& tags);
