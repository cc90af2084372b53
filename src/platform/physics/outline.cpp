/*
 * Turns whatever outline a polygon collider is given into convex counter-clockwise pieces small
 * enough for Box2D. convexPieces() cleans the points, makes them run counter-clockwise, and then
 * takes one of three ways: a convex outline goes to fanSplit(), a concave one is cut into
 * triangles that mergePieces() joins again, and one that cannot be triangulated is replaced by its
 * hull. The steps after cleaning count on the winding, so the order matters.
 */
#include "platform/physics/outline.h"

#include <box2d/b2_settings.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform {

namespace {

float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
float cross3(Vec2 o, Vec2 a, Vec2 b) {
    return cross(a - o, b - o);
}
float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

}  // namespace

// Shoelace sum over the closed outline: (0,0), (2,0), (2,1), (0,1) adds 0 + 2 + 2 + 0 and gives 2;
// run backwards it gives -2. Products are taken in double so that points far from the origin do
// not lose the small difference.
double signedArea(const Outline& p) {
    double s = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 a = p[i], b = p[(i + 1) % p.size()];
        s += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return s * 0.5;
}

namespace {

// A corner whose two edges are (nearly) in line.
bool straightCorner(Vec2 a, Vec2 b, Vec2 c) {
    float lab = (b - a).length(), lbc = (c - b).length();
    // The cross product is |ab| |bc| sin(turn), so the test is on the angle and not on the size of
    // the outline. A spike that doubles straight back also counts as straight.
    return std::fabs(cross3(a, b, c)) <= 1e-6f * lab * lbc;
}

// Drops repeated points and corners that do not turn.
Outline cleanOutline(const Outline& in) {
    Outline p;
    for (Vec2 v : in) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
        if (p.empty() || (v - p.back()).sqrLength() > 1e-12f) p.push_back(v);
    }
    while (p.size() > 1 && (p.front() - p.back()).sqrLength() <= 1e-12f) p.pop_back();
    // Taking a corner out gives its neighbours new edges, which may now be in line, so the scan
    // starts over after each removal.
    for (bool changed = true; changed && p.size() >= 3;) {
        changed = false;
        for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
            size_t n = p.size();
            if (straightCorner(p[(i + n - 1) % n], p[i], p[(i + 1) % n])) {
                p.erase(p.begin() + static_cast<long>(i));
                changed = true;
                break;
            }
        }
    }
    return p.size() >= 3 ? p : Outline{};
}

// Counter-clockwise, every corner turning left, and going round exactly once.
bool isConvex(const Outline& p) {
    double turning = 0.0;
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 e1 = p[(i + 1) % n] - p[i], e2 = p[(i + 2) % n] - p[(i + 1) % n];
        float c = cross(e1, e2);
        if (c <= 0.f) return false;
        turning += std::atan2(static_cast<double>(c), static_cast<double>(dot(e1, e2)));
    }
    // A five-pointed star drawn in one stroke turns left at every corner too, but its turning adds
    // up to 4 pi, so it is not taken for convex.
    return std::fabs(turning - 2.0 * 3.14159265358979323846) < 1e-3;
}

// Splits a convex counter-clockwise outline into fans of at most 8 vertices.
std::vector<Outline> fanSplit(const Outline& p) {
    std::vector<Outline> out;
    if (p.size() <= static_cast<size_t>(b2_maxPolygonVertices)) {
        out.push_back(p);
        return out;
    }
    // Each fan takes p[0] and up to 7 vertices in a row, and the next starts on the last vertex
    // used so that no gap is left: 10 vertices give 0..7 and then 0, 7, 8, 9.
    for (size_t i = 1; i + 1 < p.size(); i += b2_maxPolygonVertices - 2) {
        Outline piece{p[0]};
        for (size_t k = i; k < p.size() && k <= i + b2_maxPolygonVertices - 2; ++k) piece.push_back(p[k]);
        out.push_back(std::move(piece));
    }
    return out;
}

}  // namespace

Outline convexHull(Outline pts) {
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (pts.size() < 3) return {};
    Outline h(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross3(h[k - 2], h[k - 1], pts[i]) <= 0.f) --k;
        h[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross3(h[k - 2], h[k - 1], pts[i - 1]) <= 0.f) --k;
        h[k++] = pts[i - 1];
    }
    // The second pass ends on the point the first began with, so the last entry is a repeat and is
    // dropped.
    h.resize(k > 0 ? k - 1 : 0);
    return h.size() >= 3 ? h : Outline{};
}

namespace {

bool inTriangle(Vec2 q, Vec2 a, Vec2 b, Vec2 c) {
    return cross3(a, b, q) >= 0.f && cross3(b, c, q) >= 0.f && cross3(c, a, q) >= 0.f;
}

// Ear clipping of a simple counter-clockwise outline; empty when the outline is not simple.
std::vector<Outline> triangulate(const Outline& p) {
    std::vector<Outline> tris;
    std::vector<size_t> idx(p.size());
    std::iota(idx.begin(), idx.end(), size_t{0});
    while (idx.size() > 3) {
        bool clipped = false;
        size_t m = idx.size();
        for (size_t k = 0; k < m; ++k) {
            Vec2 a = p[idx[(k + m - 1) % m]], b = p[idx[k]], c = p[idx[(k + 1) % m]];
            if (straightCorner(a, b, c)) {
                idx.erase(idx.begin() + static_cast<long>(k));
                clipped = true;
                break;
            }
            if (cross3(a, b, c) <= 0.f) continue;
            bool empty = true;
            for (size_t j : idx) {
                Vec2 q = p[j];
                // Compared by value, so that another vertex lying exactly on a corner of the ear
                // does not block it.
                if (q == a || q == b || q == c) continue;
                if (inTriangle(q, a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            tris.push_back({a, b, c});
            idx.erase(idx.begin() + static_cast<long>(k));
            clipped = true;
            break;
        }
        // No ear was found in a full round, which is taken to mean a crossing outline; the caller
        // falls back to the hull.
        if (!clipped) return {};
    }
    if (idx.size() == 3 && cross3(p[idx[0]], p[idx[1]], p[idx[2]]) > 0.f)
        tris.push_back({p[idx[0]], p[idx[1]], p[idx[2]]});
    return tris;
}

// Joins neighbouring convex pieces while the union stays convex and within 8 vertices.
std::vector<Outline> mergePieces(std::vector<Outline> polys) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < polys.size() && !merged; ++i) {
            for (size_t j = i + 1; j < polys.size() && !merged; ++j) {
                const Outline& P = polys[i];
                const Outline& Q = polys[j];
                for (size_t ka = 0; ka < P.size() && !merged; ++ka) {
                    Vec2 a = P[ka], b = P[(ka + 1) % P.size()];
                    for (size_t kb = 0; kb < Q.size(); ++kb) {
                        if (!(Q[kb] == b && Q[(kb + 1) % Q.size()] == a)) continue;
                        // P from b round to a, then Q's vertices strictly between a and b.
                        Outline u;
                        for (size_t s = 0; s < P.size(); ++s) u.push_back(P[(ka + 1 + s) % P.size()]);
                        // Q[kb] is b and the vertex after it is a, both already in u, so copying
                        // starts at 2; two triangles give 3 + 1 = 4 vertices.
                        for (size_t s = 2; s < Q.size(); ++s) u.push_back(Q[(kb + s) % Q.size()]);
                        u = cleanOutline(u);
                        if (u.size() >= 3 && u.size() <= static_cast<size_t>(b2_maxPolygonVertices) &&
                            isConvex(u)) {
                            polys[i] = std::move(u);
                            polys.erase(polys.begin() + static_cast<long>(j));
                            merged = true;
                        }
                        break;
                    }
                }
            }
        }
    }
    return polys;
}

}  // namespace

std::vector<Outline> convexPieces(const Outline& points) {
    Outline p = cleanOutline(points);
    if (p.empty()) return {};
    if (signedArea(p) < 0.0) std::reverse(p.begin(), p.end());
    if (isConvex(p)) return fanSplit(p);
    std::vector<Outline> tris = triangulate(p);
    if (tris.empty()) {
        Outline hull = convexHull(p);
        return hull.empty() ? std::vector<Outline>{} : fanSplit(hull);
    }
    return mergePieces(std::move(tris));
}

}  // namespace platform
