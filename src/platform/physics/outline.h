#pragma once
#include <vector>

#include "platform/core/math.h"

// Outline geometry for polygon colliders: the convex pieces Box2D takes, made from whatever
// closed outline a collider is given.

namespace platform {

using Outline = std::vector<Vec2>;

// The signed area of a closed outline (positive when it runs counter-clockwise).
double signedArea(const Outline& p);
// The convex hull, counter-clockwise; empty when the points enclose no area.
Outline convexHull(Outline pts);
// Convex counter-clockwise pieces of at most 8 vertices covering the outline: a convex outline
// is split into fans, a simple concave one is triangulated and the triangles joined again, a
// self-crossing one is replaced by its convex hull. Empty when nothing usable is left.
std::vector<Outline> convexPieces(const Outline& points);

}  // namespace platform
