/*
 * Software painting on 8-bit straight-alpha images with antialiased edges. Shapes are first
 * rasterised into a Mask, a box of coverage values that carries its own pixel position, either
 * from a distance function or by scanning polygon edges. Masks can then be combined, scaled or
 * blurred, and Image::fill puts a solid or gradient Paint through one onto the pixels. Blending,
 * gradient stops and resampling work on premultiplied floats and are turned back into straight
 * bytes at the end. The noise functions at the bottom share no state with this and depend only on
 * their arguments.
 */
#include "platform/render/paint.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

float clamp01(float v) {
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}
uint8_t toByte(float v) {
    // Rounds to the nearest byte, so a byte taken through toUnit and back is unchanged.
    return uint8_t(clamp01(v) * 255.f + .5f);
}
float toUnit(uint8_t v) {
    return float(v) * (1.f / 255.f);
}

// Coverage of a pixel whose centre lies `d` pixels outside a shape's edge (negative inside).
float coverage(float d) {
    // The ramp is one pixel wide: 1 from half a pixel inside, 0.5 on the edge, 0 from half a pixel
    // outside. At d = 0.2 the pixel gets 0.3.
    return clamp01(.5f - d);
}

struct PixelBox {
    int x0, y0, x1, y1;  // half-open
};

// Rounds outwards so that partly touched pixels are included: -0.2 to 3.1 becomes -1 to 4, the end
// being exclusive.
PixelBox pixelBox(float x0, float y0, float x1, float y1) {
    return {int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1))};
}

// Writes max(existing, coverage(dist(p))) over a box of the mask, which must hold the box. When `dist`
// changes by at most one per pixel (true of exact distances and of their max, min and offsets), a pixel
// far from the edge tells how many of the next pixels share its full or empty coverage, and those
// are skipped.
template <bool kOnePerPixel, class Dist>
void rasterDistance(Mask& m, PixelBox b, Dist dist) {
    // Clipping to the mask keeps every ref below inside it; a box wholly outside leaves the loops
    // with nothing to do.
    b.x0 = std::max(b.x0, m.x0());
    b.y0 = std::max(b.y0, m.y0());
    b.x1 = std::min(b.x1, m.x0() + m.width());
    b.y1 = std::min(b.y1, m.y0() + m.height());
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1;) {
            float d = dist(Vec2{x + .5f, y + .5f});
            float c = coverage(d);
            float& dst = m.ref(x, y);
            if (c > dst) dst = c;
            ++x;
            if (!kOnePerPixel) continue;
            // x already points at the next pixel. With d = 5.3 the run is int(4.8) = 4, and four
            // pixels on the distance is still at least 1.3, beyond the half-pixel ramp. Taking the
            // minimum with the rest of the row before the cast also bounds the value converted to
            // int.
            int run = int(std::min(std::fabs(d) - .5f, float(b.x1 - x)));
            if (run <= 0) continue;
            // Only an inside run is written; outside, the coverage is 0 and could not raise what
            // the mask already holds.
            if (d < 0.f)
                for (int i = 0; i < run; ++i) m.ref(x + i, y) = 1.f;
            x += run;
        }
    }
}

Mask maskFor(PixelBox b) {
    return Mask(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
}

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a, ap = p - a;
    float len2 = ab.sqrLength();
    // Position of the nearest point along the segment. Clamping it to 0..1 measures from the end
    // points beyond the ends, which gives lines their round caps; a segment of zero length acts as
    // a point.
    float t = len2 > 0.f ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.f, 1.f) : 0.f;
    return (ap - ab * t).length();
}

float roundRectDistance(Vec2 p, Box box, float r) {
    float hx = box.width() * .5f, hy = box.height() * .5f;
    // A radius above half the shorter side is cut to that half, so an oversized one gives a pill
    // shape.
    r = std::clamp(r, 0.f, std::min(hx, hy));
    float qx = std::fabs(p.x - (box.x0 + hx)) - (hx - r);
    float qy = std::fabs(p.y - (box.y0 + hy)) - (hy - r);
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    // The first term counts outside the core rectangle left after removing the corner radius, the
    // second inside it. For a 10 by 6 box with r = 2, the centre has qx = -3 and qy = -1, so the
    // result is 0 - 1 - 2 = -3: three pixels to the nearest edge.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

void lineInto(Mask& m, Vec2 a, Vec2 b, float width) {
    float h = width * .5f;
    // The extra pixel on each side leaves room for the antialiasing ramp outside the stroke.
    PixelBox box = pixelBox(std::min(a.x, b.x) - h - 1.f, std::min(a.y, b.y) - h - 1.f,
                            std::max(a.x, b.x) + h + 1.f, std::max(a.y, b.y) + h + 1.f);
    rasterDistance<true>(m, box, [&](Vec2 p) { return segmentDistance(p, a, b) - h; });
}

// Premultiplied colour in 0..1.
struct Premul {
    float r, g, b, a;
};
Premul premul(Rgba c) {
    float a = toUnit(c.a);
    return {toUnit(c.r) * a, toUnit(c.g) * a, toUnit(c.b) * a, a};
}
Rgba straight(Premul p) {
    // Without alpha there is no colour to recover, and the division below would be by zero.
    if (p.a <= 0.f) return {};
    float inv = 1.f / p.a;
    return {toByte(p.r * inv), toByte(p.g * inv), toByte(p.b * inv), toByte(p.a)};
}

// Composites a source colour whose alpha is already scaled to `sa` over one pixel.
Rgba composite(Rgba d, Rgba s, float sa, Blend blend) {
    // The common cases first: an opaque source, or painting onto an empty pixel.
    if (blend == Blend::Over) {
        // Both cases keep the source's colour bytes exact, with no trip through premultiplied
        // floats. The source's own alpha is not read here, because the caller has already
        // multiplied it into sa.
        if (sa >= 1.f || d.a == 0) return {s.r, s.g, s.b, toByte(sa)};
    } else if (blend == Blend::Under) {
        if (d.a == 255) return d;
        if (d.a == 0) return {s.r, s.g, s.b, toByte(sa)};
    }
    float da = toUnit(d.a);
    Premul dp{toUnit(d.r) * da, toUnit(d.g) * da, toUnit(d.b) * da, da};
    Premul sp{toUnit(s.r) * sa, toUnit(s.g) * sa, toUnit(s.b) * sa, sa};
    Premul o{};
    switch (blend) {
        case Blend::Over:
            // The destination keeps the share the source leaves free. Red at sa = 0.5 over opaque
            // blue sums to (0.5, 0, 0.5, 1), which becomes 128, 0, 128, 255.
            o = {sp.r + dp.r * (1.f - sa), sp.g + dp.g * (1.f - sa), sp.b + dp.b * (1.f - sa),
                 sa + da * (1.f - sa)};
            break;
        case Blend::Under:
            // The same formula with the roles swapped: the source only fills what the
            // destination's alpha leaves open.
            o = {dp.r + sp.r * (1.f - da), dp.g + sp.g * (1.f - da), dp.b + sp.b * (1.f - da),
                 da + sa * (1.f - da)};
            break;
        case Blend::Add:
            // Colour and alpha saturate at 1 separately. A premultiplied channel is at most its
            // alpha, and that still holds after the sums are capped, so the division in straight
            // stays within range.
            o = {std::min(1.f, dp.r + sp.r), std::min(1.f, dp.g + sp.g), std::min(1.f, dp.b + sp.b),
                 std::min(1.f, da + sa)};
            break;
        case Blend::Erase:
            // Only alpha shrinks; the source's colour plays no part, and the destination's colour
            // bytes stay as they are.
            return {d.r, d.g, d.b, toByte(da * (1.f - sa))};
    }
    return straight(o);
}

// Horizontal coverage of one scanline of a polygon, added into `acc` (whole pixels) and `diff`
// (a running-sum array for the pixels a span covers completely).
void addSpan(std::vector<float>& acc, std::vector<float>& diff, float xs, float xe, float weight) {
    float w = float(acc.size());
    // Clamped to the row, so parts of a span beyond either side are dropped and the indices below
    // stay in range.
    xs = std::clamp(xs, 0.f, w);
    xe = std::clamp(xe, 0.f, w);
    if (xe <= xs) return;
    int i0 = int(xs), i1 = int(xe);
    if (i0 == i1) {
        acc[size_t(i0)] += (xe - xs) * weight;
        return;
    }
    // A span from 1.25 to 4.5 adds 0.75 of the weight to pixel 1 and 0.5 to pixel 4, while diff
    // gets +weight at 2 and -weight at 4, so the running sum covers pixels 2 and 3 in full.
    acc[size_t(i0)] += (float(i0 + 1) - xs) * weight;
    diff[size_t(i0 + 1)] += weight;
    diff[size_t(i1)] -= weight;
    // A span that ends exactly at the right border has i1 equal to the width, where acc has no
    // entry.
    if (size_t(i1) < acc.size()) acc[size_t(i1)] += (xe - float(i1)) * weight;
}

// Fills closed contours by the nonzero winding rule: inside another contour, one running the
// opposite way cuts a hole, while one running the same way stays filled. Each pixel row is sampled
// on 16 lines; along a line the coverage is exact, so only the vertical direction is approximated.
Mask polygonMask(std::span<const std::span<const Vec2>> contours) {
    struct Edge {
        Vec2 a, b;
        int dir;
    };
    std::vector<Edge> edges;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (auto pts : contours) {
        for (size_t i = 0; i < pts.size(); ++i) {
            Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            minX = std::min(minX, a.x), maxX = std::max(maxX, a.x);
            minY = std::min(minY, a.y), maxY = std::max(maxY, a.y);
            // A horizontal edge never crosses a sample line and would divide by zero in the
            // interpolation below. It has already counted towards the bounds.
            if (a.y == b.y) continue;
            // Stored with the smaller y first so that the range tests are simple; dir remembers
            // which way the contour ran.
            edges.push_back(a.y < b.y ? Edge{a, b, 1} : Edge{b, a, -1});
        }
    }
    // Also keeps the starting bounds of 1e30 from being converted to int when there are no points.
    if (edges.empty()) return {};
    PixelBox box = pixelBox(minX, minY, maxX, maxY);
    Mask m = maskFor(box);
    constexpr int kSub = 16;
    constexpr float kWeight = 1.f / kSub;
    size_t w = size_t(m.width());
    // diff has one entry more than acc because a span reaching the right border ends at index w.
    std::vector<float> acc(w), diff(w + 1);
    std::vector<std::pair<float, int>> xs;
    std::vector<const Edge*> active;
    for (int y = box.y0; y < box.y1; ++y) {
        std::fill(acc.begin(), acc.end(), 0.f);
        std::fill(diff.begin(), diff.end(), 0.f);
        active.clear();
        // Narrows the edges to those crossing this row, so the 16 sample lines below need not test
        // the whole list.
        for (const Edge& e : edges)
            if (e.a.y < float(y + 1) && e.b.y > float(y)) active.push_back(&e);
        for (int s = 0; s < kSub; ++s) {
            float sy = float(y) + (float(s) + .5f) * kWeight;
            xs.clear();
            for (const Edge* ep : active) {
                const Edge& e = *ep;
                // The half-open range makes a vertex shared by an upper and a lower edge count
                // once; counting it twice would upset the winding.
                if (sy < e.a.y || sy >= e.b.y) continue;
                float t = (sy - e.a.y) / (e.b.y - e.a.y);
                xs.emplace_back(e.a.x + (e.b.x - e.a.x) * t - float(box.x0), e.dir);
            }
            // The winding sum is only meaningful from left to right, so crossings must be in order
            // of x. Each gap between neighbours is filled when the sum up to it is not zero.
            std::sort(xs.begin(), xs.end());
            int winding = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                winding += xs[i].second;
                if (winding != 0) addSpan(acc, diff, xs[i].first, xs[i + 1].first, kWeight);
            }
        }
        float run = 0.f;
        for (size_t x = 0; x < w; ++x) {
            run += diff[x];
            // The minimum trims rounding in the summed parts that would go above full coverage.
            m.ref(box.x0 + int(x), y) = std::min(1.f, acc[x] + run);
        }
    }
    return m;
}

// Box blur of half-width k along each row, from `src` into `dst` (zero beyond the ends).
void boxRows(const std::vector<float>& src, std::vector<float>& dst, int w, int h, int k) {
    // Divides by the full window even near the ends, so values there fade as if zeros followed.
    // src and dst must be different buffers, because the running sum later subtracts source values
    // the output has already passed.
    float inv = 1.f / float(2 * k + 1);
    for (int y = 0; y < h; ++y) {
        const float* in = src.data() + size_t(y) * size_t(w);
        float* out = dst.data() + size_t(y) * size_t(w);
        float sum = 0.f;
        // Holds the first k values; the loop then adds the one entering on the right and drops the
        // one leaving on the left. With k = 2, x = 0 sums entries 0 to 2, and x = 3 adds entry 5
        // and drops entry 0.
        for (int i = 0; i < std::min(k, w); ++i) sum += in[i];
        for (int x = 0; x < w; ++x) {
            if (x + k < w) sum += in[x + k];
            if (x - k - 1 >= 0) sum -= in[x - k - 1];
            float v = sum * inv;
            out[x] = v > 1e-6f ? v : 0.f;  // running sums leave crumbs where nothing is
        }
    }
}

// Box blur of half-width k down each column, from `src` into `dst`, one running sum per column.
void boxColumns(const std::vector<float>& src, std::vector<float>& dst, int w, int h, int k,
                std::vector<float>& sums) {
    float inv = 1.f / float(2 * k + 1);
    // The caller lends the buffer so that repeated passes can reuse its storage. Keeping one sum
    // per column lets the image be walked row by row, in memory order, instead of jumping down
    // each column.
    sums.assign(size_t(w), 0.f);
    auto row = [&](int y) { return src.data() + size_t(y) * size_t(w); };
    for (int y = 0; y < std::min(k, h); ++y)
        for (int x = 0; x < w; ++x) sums[size_t(x)] += row(y)[x];
    for (int y = 0; y < h; ++y) {
        if (y + k < h)
            for (int x = 0; x < w; ++x) sums[size_t(x)] += row(y + k)[x];
        if (y - k - 1 >= 0)
            for (int x = 0; x < w; ++x) sums[size_t(x)] -= row(y - k - 1)[x];
        float* out = dst.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            float v = sums[size_t(x)] * inv;
            out[x] = v > 1e-6f ? v : 0.f;
        }
    }
}

}  // namespace

// ---- Colours ---------------------------------------------------------------------------------------

Rgba withAlpha(Rgba c, float f) {
    // Multiplies the alpha already there instead of replacing it: 200 with f = 0.5 gives 100.
    // Results above 255 saturate.
    return {c.r, c.g, c.b, toByte(toUnit(c.a) * f)};
}

Rgba mix(Rgba a, Rgba b, float t) {
    t = clamp01(t);
    // Blends the straight channels and alpha independently, unlike gradient stops, which are
    // blended premultiplied.
    auto m = [t](uint8_t x, uint8_t y) { return toByte(toUnit(x) + (toUnit(y) - toUnit(x)) * t); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Rgba shade(Rgba c, float amount) {
    // The target takes the colour's own alpha, so only brightness changes. A channel of 100 with
    // amount 0.2 moves a fifth of the way to white, to 131; a negative amount moves towards black.
    Rgba target = amount >= 0.f ? Rgba{255, 255, 255, c.a} : Rgba{0, 0, 0, c.a};
    return mix(c, target, std::fabs(amount));
}

// ---- Paint -----------------------------------------------------------------------------------------

Paint::Paint(Rgba solid) : solid_(solid) {}

Paint Paint::linear(Vec2 from, Vec2 to, std::initializer_list<ColorStop> stops) {
    if (stops.size() == 0) throw std::invalid_argument("gradient without colour stops");
    Paint p;
    p.kind_ = Kind::Linear;
    p.p0_ = from;
    p.p1_ = to;
    // Must be filled before buildTable, which samples it. The stops have to be in ascending order
    // of offset, since sample searches them from the front.
    p.stops_.assign(stops.begin(), stops.end());
    p.buildTable(distance(from, to));
    return p;
}

Paint Paint::radial(Vec2 centre, float radius, std::initializer_list<ColorStop> stops) {
    if (stops.size() == 0) throw std::invalid_argument("gradient without colour stops");
    Paint p;
    p.kind_ = Kind::Radial;
    p.p0_ = centre;
    // The floor keeps the division by the radius in at from being by zero.
    p.radius_ = std::max(radius, 1e-4f);
    p.stops_.assign(stops.begin(), stops.end());
    p.buildTable(p.radius_);
    return p;
}

void Paint::buildTable(float extent) {
    // About eight entries per pixel of gradient length, between 16 and 2048: a length of 50 gives
    // 402. The minimum also keeps n - 1 above zero for the division below.
    size_t n = size_t(std::clamp(int(std::ceil(extent * 8.f)) + 2, 16, 2048));
    table_.resize(n);
    for (size_t i = 0; i < n; ++i) table_[i] = sample(float(i) / float(n - 1));
}

Rgba Paint::lookup(float t) const {
    // Clamping t extends the end colours beyond the gradient. The nearest entry is taken, and at t
    // = 1 the added half still truncates to the last index.
    float f = clamp01(t) * float(table_.size() - 1);
    return table_[size_t(f + .5f)];
}

Rgba Paint::sample(float t) const {
    if (t <= stops_.front().offset) return stops_.front().color;
    if (t >= stops_.back().offset) return stops_.back().color;
    // The two returns above leave t strictly between the first and last offsets, so there are at
    // least two stops and the search ends inside the list. Two stops with the same offset make a
    // hard edge.
    size_t i = 1;
    while (i < stops_.size() && stops_[i].offset < t) ++i;
    const ColorStop& a = stops_[i - 1];
    const ColorStop& b = stops_[i];
    float span = b.offset - a.offset;
    float f = span > 0.f ? (t - a.offset) / span : 1.f;
    // Interpolated premultiplied, so a fade to transparent does not darken.
    Premul pa = premul(a.color), pb = premul(b.color);
    return straight({pa.r + (pb.r - pa.r) * f, pa.g + (pb.g - pa.g) * f, pa.b + (pb.b - pa.b) * f,
                     pa.a + (pb.a - pa.a) * f});
}

Rgba Paint::at(Vec2 p) const {
    switch (kind_) {
        case Kind::Solid:
            return solid_;
        case Kind::Linear: {
            Vec2 d = p1_ - p0_;
            float len2 = d.sqrLength();
            // Projects the point on the gradient's axis: from (0, 0) to (10, 0), the point (2.5,
            // 7) gives t = 0.25. When both ends coincide, t is 0 everywhere.
            float t = len2 > 0.f ? ((p.x - p0_.x) * d.x + (p.y - p0_.y) * d.y) / len2 : 0.f;
            return lookup(t);
        }
        case Kind::Radial:
            return lookup(distance(p, p0_) / radius_);
    }
    return solid_;
}

// ---- Mask ------------------------------------------------------------------------------------------

Mask::Mask(int x0, int y0, int width, int height)
    : x0_(x0), y0_(y0), w_(std::max(0, width)), h_(std::max(0, height)), cov_(size_t(w_) * size_t(h_)) {}

float Mask::at(int x, int y) const {
    // Reading outside the box gives zero coverage, which subtract and intersect rely on when the
    // two boxes differ.
    if (x < x0_ || y < y0_ || x >= x0_ + w_ || y >= y0_ + h_) return 0.f;
    return cov_[size_t(y - y0_) * size_t(w_) + size_t(x - x0_)];
}

Mask Mask::circle(Vec2 c, float r) {
    PixelBox b = pixelBox(c.x - r - 1.f, c.y - r - 1.f, c.x + r + 1.f, c.y + r + 1.f);
    Mask m = maskFor(b);
    rasterDistance<true>(m, b, [&](Vec2 p) { return distance(p, c) - r; });
    return m;
}

Mask Mask::ellipse(Vec2 c, Vec2 radii, float angle) {
    // Tiny radii are raised so that the divisions below stay finite. The larger radius sets the
    // box in both directions, so it fits at whatever angle, which is in radians.
    float a = std::max(radii.x, 1e-3f), bb = std::max(radii.y, 1e-3f), ext = std::max(a, bb) + 1.f;
    float cs = std::cos(angle), sn = std::sin(angle);
    PixelBox b = pixelBox(c.x - ext, c.y - ext, c.x + ext, c.y + ext);
    Mask m = maskFor(b);
    // The distance below is an estimate with no promise of changing by at most one per pixel, so
    // every pixel is evaluated.
    rasterDistance<false>(m, b, [&](Vec2 p) {
        Vec2 d = p - c;
        float x = d.x * cs + d.y * sn, y = -d.x * sn + d.y * cs;  // into the ellipse's own axes
        float k0 = std::sqrt(x * x / (a * a) + y * y / (bb * bb));
        float k1 = std::sqrt(x * x / (a * a * a * a) + y * y / (bb * bb * bb * bb));
        // k0 is 1 on the edge, and dividing by k1 turns the excess into pixels. With both radii 10
        // and a point 12 away, k0 = 1.2 and k1 = 0.12, giving 1.2 * 0.2 / 0.12 = 2. At the exact
        // centre k1 is 0, so the shorter radius is used.
        return k1 > 0.f ? k0 * (k0 - 1.f) / k1 : -std::min(a, bb);
    });
    return m;
}

Mask Mask::ring(Vec2 c, float r, float width) {
    float ext = r + width * .5f + 1.f;
    PixelBox b = pixelBox(c.x - ext, c.y - ext, c.x + ext, c.y + ext);
    Mask m = maskFor(b);
    // The width is centred on r: with r = 10 and width 4 the band runs from 8 to 12.
    rasterDistance<true>(m, b, [&](Vec2 p) { return std::fabs(distance(p, c) - r) - width * .5f; });
    return m;
}

Mask Mask::roundRect(Box box, float r) {
    PixelBox b = pixelBox(box.x0 - 1.f, box.y0 - 1.f, box.x1 + 1.f, box.y1 + 1.f);
    Mask m = maskFor(b);
    rasterDistance<true>(m, b, [&](Vec2 p) { return roundRectDistance(p, box, r); });
    return m;
}

Mask Mask::roundRectOutline(Box box, float r, float width) {
    Box inner{box.x0 + width, box.y0 + width, box.x1 - width, box.y1 - width};
    // Reducing the radius by the width keeps the inner and outer corners concentric, until the
    // inner one becomes square.
    float innerR = std::max(0.f, r - width);
    bool hollow = inner.width() > 0.f && inner.height() > 0.f;
    PixelBox b = pixelBox(box.x0 - 1.f, box.y0 - 1.f, box.x1 + 1.f, box.y1 + 1.f);
    Mask m = maskFor(b);
    rasterDistance<true>(m, b, [&](Vec2 p) {
        float outer = roundRectDistance(p, box, r);
        // The maximum with the negated inner distance cuts the inner shape out of the outer. When
        // the border is wide enough to leave no interior, the whole box is filled and the inner
        // distance is not evaluated.
        return hollow ? std::max(outer, -roundRectDistance(p, inner, innerR)) : outer;
    });
    return m;
}

Mask Mask::polygon(std::span<const Vec2> points) {
    std::span<const Vec2> one[] = {points};
    return polygonMask(one);
}

Mask Mask::polygons(std::initializer_list<std::span<const Vec2>> contours) {
    return polygonMask(std::span<const std::span<const Vec2>>(contours.begin(), contours.size()));
}

Mask Mask::line(Vec2 a, Vec2 b, float width) {
    float h = width * .5f;
    Mask m = maskFor(pixelBox(std::min(a.x, b.x) - h - 1.f, std::min(a.y, b.y) - h - 1.f,
                              std::max(a.x, b.x) + h + 1.f, std::max(a.y, b.y) + h + 1.f));
    lineInto(m, a, b, width);
    return m;
}

Mask Mask::polyline(std::span<const Vec2> points, float width, bool closed) {
    if (points.empty()) return {};
    float h = width * .5f + 1.f;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (Vec2 p : points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    Mask m = maskFor(pixelBox(minX - h, minY - h, maxX + h, maxY + h));
    // The union of round-capped segments: each pixel keeps its nearest segment's coverage.
    size_t n = points.size();
    // A single point has no segments, so it is drawn as a round dot.
    if (n == 1) lineInto(m, points[0], points[0], width);
    for (size_t i = 0; i + 1 < n; ++i) lineInto(m, points[i], points[i + 1], width);
    // With two points the closing segment would only repeat the one already drawn.
    if (closed && n > 2) lineInto(m, points[n - 1], points[0], width);
    return m;
}

Mask Mask::grownTo(int x0, int y0, int x1, int y1) const {
    // The new box must contain the present one, as unite ensures, because every old pixel is
    // copied into it.
    Mask g(x0, y0, x1 - x0, y1 - y0);
    for (int y = y0_; y < y0_ + h_; ++y)
        for (int x = x0_; x < x0_ + w_; ++x) g.ref(x, y) = at(x, y);
    return g;
}

Mask& Mask::unite(const Mask& o) {
    // Empty masks are handled before the boxes are joined, so that their position does not stretch
    // the result.
    if (o.empty()) return *this;
    if (empty()) return *this = o;
    int nx0 = std::min(x0_, o.x0_), ny0 = std::min(y0_, o.y0_);
    int nx1 = std::max(x0_ + w_, o.x0_ + o.w_), ny1 = std::max(y0_ + h_, o.y0_ + o.h_);
    if (nx0 != x0_ || ny0 != y0_ || nx1 != x0_ + w_ || ny1 != y0_ + h_) *this = grownTo(nx0, ny0, nx1, ny1);
    for (int y = o.y0_; y < o.y0_ + o.h_; ++y)
        for (int x = o.x0_; x < o.x0_ + o.w_; ++x) ref(x, y) = std::max(ref(x, y), o.at(x, y));
    return *this;
}

Mask& Mask::subtract(const Mask& o) {
    // Keeps the box as it is and multiplies coverages, so soft edges stay soft: 0.5 less 0.5
    // leaves 0.25.
    for (int y = y0_; y < y0_ + h_; ++y)
        for (int x = x0_; x < x0_ + w_; ++x) ref(x, y) *= 1.f - o.at(x, y);
    return *this;
}

Mask& Mask::intersect(const Mask& o) {
    // Pixels outside the other mask become 0, but the box is not shrunk.
    for (int y = y0_; y < y0_ + h_; ++y)
        for (int x = x0_; x < x0_ + w_; ++x) ref(x, y) *= o.at(x, y);
    return *this;
}

Mask& Mask::scale(float f) {
    // Capped at 1, so a factor above 1 strengthens faint coverage while full pixels stay full.
    for (float& c : cov_) c = std::min(1.f, c * f);
    return *this;
}

Mask Mask::blurred(float radius) const {
    if (empty() || radius <= 0.f) return *this;
    // Three box passes of width w approach a gaussian of variance 3 (w^2 - 1) / 12; sigma = radius / 2.
    // Wide blurs hold no fine detail, so they run on a grid two or four times coarser and are
    // smoothed back up.
    float sigma = radius * .5f;
    int f = sigma >= 8.f ? 4 : (sigma >= 3.f ? 2 : 1);
    float s = sigma / float(f);
    // Solves the variance formula for w = 2k + 1 on the coarser grid. A radius of 10 gives sigma
    // 5, f = 2 and s = 2.5, so k = lround((sqrt(26) - 1) / 2) = 2.
    int k = std::max(1, int(std::lround((std::sqrt(4.f * s * s + 1.f) - 1.f) * .5f)));
    // Three passes spread coverage by 3k cells; one more cell leaves room for the smoothing back
    // up. For the example above this is 14 pixels.
    int pad = (3 * k + 1) * f;
    int gx0 = x0_ - pad, gy0 = y0_ - pad;
    int gw = (w_ + 2 * pad + f - 1) / f, gh = (h_ + 2 * pad + f - 1) / f;
    std::vector<float> low(size_t(gw) * size_t(gh)), tmp(low.size()), sums;
    float cell = 1.f / float(f * f);
    for (int y = y0_; y < y0_ + h_; ++y) {
        const float* row = cov_.data() + size_t(y - y0_) * size_t(w_);
        float* lowRow = low.data() + size_t((y - gy0) / f) * size_t(gw);
        // Each pixel adds its share of a cell's average. The grid starts at or before the mask's
        // corner, so the index is not negative and the division rounds down.
        for (int x = x0_; x < x0_ + w_; ++x) lowRow[(x - gx0) / f] += row[x - x0_] * cell;
    }
    for (int pass = 0; pass < 3; ++pass) {
        // The two steps swap buffers, so each pass ends with its result in low, ready for the
        // next.
        boxRows(low, tmp, gw, gh, k);
        boxColumns(tmp, low, gw, gh, k, sums);
    }
    Mask out(gx0, gy0, gw * f, gh * f);
    // At full resolution the grid already matches the output pixel for pixel.
    if (f == 1) {
        out.cov_ = std::move(low);
        return out;
    }
    // Each output column and row blends two low cells; their indices and weights are worked out once.
    auto taps = [f](int n, int lowN, std::vector<int>& i0, std::vector<int>& i1, std::vector<float>& t) {
        i0.resize(size_t(n)), i1.resize(size_t(n)), t.resize(size_t(n));
        for (int x = 0; x < n; ++x) {
            // Position of the output pixel's centre in low cells, counted from cell centres. With
            // f = 2, pixel 3 gives 1.25: three quarters of cell 1 and a quarter of cell 2. Pixel 0
            // gives -0.25, where both indices clamp to cell 0.
            float u = (float(x) + .5f) / float(f) - .5f;
            int i = int(std::floor(u));
            t[size_t(x)] = u - float(i);
            i0[size_t(x)] = std::clamp(i, 0, lowN - 1);
            i1[size_t(x)] = std::clamp(i + 1, 0, lowN - 1);
        }
    };
    std::vector<int> cx0, cx1, ry0, ry1;
    std::vector<float> tx, ty;
    taps(out.w_, gw, cx0, cx1, tx);
    taps(out.h_, gh, ry0, ry1, ty);
    // Rows first (each low row widened to full width), then every output row blends two of them.
    std::vector<float> wide(size_t(gh) * size_t(out.w_));
    for (int j = 0; j < gh; ++j) {
        const float* src = low.data() + size_t(j) * size_t(gw);
        float* dst = wide.data() + size_t(j) * size_t(out.w_);
        for (int x = 0; x < out.w_; ++x) {
            float a = src[cx0[size_t(x)]], b = src[cx1[size_t(x)]];
            dst[x] = a + (b - a) * tx[size_t(x)];
        }
    }
    for (int y = 0; y < out.h_; ++y) {
        const float* a = wide.data() + size_t(ry0[size_t(y)]) * size_t(out.w_);
        const float* b = wide.data() + size_t(ry1[size_t(y)]) * size_t(out.w_);
        float fy = ty[size_t(y)];
        float* dst = out.cov_.data() + size_t(y) * size_t(out.w_);
        for (int x = 0; x < out.w_; ++x) dst[x] = a[x] + (b[x] - a[x]) * fy;
    }
    return out;
}

// ---- Image -----------------------------------------------------------------------------------------

Image::Image(int width, int height, Rgba fill)
    : w_(std::max(0, width)), h_(std::max(0, height)), px_(size_t(w_) * size_t(h_), fill) {}

void Image::fill(const Mask& mask, const Paint& paint, Blend blend) {
    // Limits the work to the overlap of mask and image, so a mask may lie partly or wholly
    // outside.
    int x0 = std::max(0, mask.x0()), y0 = std::max(0, mask.y0());
    int x1 = std::min(w_, mask.x0() + mask.width()), y1 = std::min(h_, mask.y0() + mask.height());
    bool solid = paint.isSolid();
    Rgba colour = paint.at({});
    for (int y = y0; y < y1; ++y) {
        // Shifted by the mask's left edge so that cov is indexed with the image's x.
        const float* cov = mask.cov_.data() + size_t(y - mask.y0()) * size_t(mask.width()) - mask.x0();
        Rgba* row = px_.data() + size_t(y) * size_t(w_);
        for (int x = x0; x < x1; ++x) {
            float c = cov[x];
            if (c <= 0.f) continue;
            Rgba s = solid ? colour : paint.at({x + .5f, y + .5f});
            if (s.a == 0) continue;
            // Coverage scales the paint's alpha, which is what makes the edges blend: half
            // coverage of an opaque paint acts as alpha 0.5.
            row[x] = composite(row[x], s, toUnit(s.a) * c, blend);
        }
    }
}

void Image::fillGlowing(const Mask& mask, const Paint& paint, float glowRadius, Rgba glowColor) {
    // The glow must go down first so that the shape is painted over it. A radius of 0 or less
    // leaves the mask unblurred.
    fill(mask.blurred(glowRadius), glowColor);
    fill(mask, paint);
}

void Image::draw(const Image& src, int dx, int dy, float opacity, Blend blend) {
    int x0 = std::max(0, dx), y0 = std::max(0, dy);
    int x1 = std::min(w_, dx + src.w_), y1 = std::min(h_, dy + src.h_);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Rgba s = src.pixel(x - dx, y - dy);
            if (s.a == 0) continue;
            Rgba& d = px_[size_t(y) * size_t(w_) + size_t(x)];
            d = composite(d, s, toUnit(s.a) * clamp01(opacity), blend);
        }
    }
}

Mask Image::alphaMask() const {
    Mask m(0, 0, w_, h_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) m.ref(x, y) = toUnit(pixel(x, y).a);
    return m;
}

void Image::glow(float radius, Rgba tint, float strength) {
    // Blend::Under leaves what is drawn on top, so the tint shows only where pixels are not
    // opaque. The mask is taken before filling begins, and glow reaching past the image's border
    // is clipped.
    fill(alphaMask().blurred(radius).scale(strength), tint, Blend::Under);
}

Image Image::scaled(int width, int height) const {
    Image out(width, height);
    // Must come before the divisions and before fetch, whose clamp needs at least one source
    // pixel.
    if (empty() || out.empty()) return out;
    float sx = float(w_) / float(width), sy = float(h_) / float(height);
    // Enough samples per output pixel to be at most one source pixel apart when shrinking: 100 to
    // 40 gives sx = 2.5 and nx = 3. Enlarging takes a single bilinear sample.
    int nx = std::max(1, int(std::ceil(sx))), ny = std::max(1, int(std::ceil(sy)));
    auto fetch = [this](int x, int y) {
        // Repeats the border pixels outside the image, and premultiplies so that colours of
        // transparent pixels do not bleed into the average.
        return premul(pixel(std::clamp(x, 0, w_ - 1), std::clamp(y, 0, h_ - 1)));
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Premul acc{0, 0, 0, 0};
            for (int j = 0; j < ny; ++j) {
                for (int i = 0; i < nx; ++i) {
                    // Sample point in source pixel space, bilinear between the four nearest centres.
                    float u = (float(x) + (float(i) + .5f) / float(nx)) * sx - .5f;
                    float v = (float(y) + (float(j) + .5f) / float(ny)) * sy - .5f;
                    int ix = int(std::floor(u)), iy = int(std::floor(v));
                    float fx = u - float(ix), fy = v - float(iy);
                    Premul a = fetch(ix, iy), b = fetch(ix + 1, iy), c = fetch(ix, iy + 1),
                           d = fetch(ix + 1, iy + 1);
                    auto bl = [&](float Premul::*f) {
                        return (a.*f * (1 - fx) + b.*f * fx) * (1 - fy) + (c.*f * (1 - fx) + d.*f * fx) * fy;
                    };
                    acc.r += bl(&Premul::r), acc.g += bl(&Premul::g), acc.b += bl(&Premul::b);
                    acc.a += bl(&Premul::a);
                }
            }
            float inv = 1.f / float(nx * ny);
            out.setPixel(x, y, straight({acc.r * inv, acc.g * inv, acc.b * inv, acc.a * inv}));
        }
    }
    return out;
}

Image Image::flippedVertically() const {
    Image out(w_, h_);
    for (int y = 0; y < h_; ++y)
        std::copy_n(px_.begin() + ptrdiff_t(y) * w_, w_, out.px_.begin() + ptrdiff_t(h_ - 1 - y) * w_);
    return out;
}

Image Image::cropped(int x, int y, int width, int height) const {
    // Both corners are clamped, so the result can be smaller than asked: x = -2 with width 5 gives
    // columns 0 to 2. An area wholly outside gives an empty image.
    int x0 = std::clamp(x, 0, w_), y0 = std::clamp(y, 0, h_);
    int x1 = std::clamp(x + width, 0, w_), y1 = std::clamp(y + height, 0, h_);
    Image out(x1 - x0, y1 - y0);
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) out.setPixel(i - x0, j - y0, pixel(i, j));
    return out;
}

uint64_t Image::checksum() const {
    uint64_t h = 1469598103934665603ull;
    auto mixIn = [&h](uint8_t b) {
        h ^= b;
        h *= 1099511628211ull;
    };
    // The size goes in first, so a 2 by 3 and a 3 by 2 image with the same pixels feed in
    // different bytes. Taking bytes by shifting makes the result independent of the machine's byte
    // order.
    for (int v : {w_, h_})
        for (int i = 0; i < 4; ++i) mixIn(uint8_t(uint32_t(v) >> (8 * i)));
    for (Rgba p : px_) mixIn(p.r), mixIn(p.g), mixIn(p.b), mixIn(p.a);
    return h;
}

// ---- Noise -----------------------------------------------------------------------------------------

uint32_t hash32(uint32_t x) {
    // Each step can be undone within 32 bits, as the multipliers are odd, so different inputs give
    // different outputs. Zero stays zero.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

namespace {
float lattice(int x, int y, uint32_t seed) {
    // The casts give negative coordinates a defined wrap-around, and hashing y before mixing in x
    // keeps swapped coordinates from simply cancelling.
    uint32_t h = hash32(uint32_t(x) * 0x8da6b343u ^ hash32(uint32_t(y) * 0xd8163841u ^ seed));
    // The upper 24 bits fit a float exactly, giving values from 0 to 1 inclusive.
    return float(h >> 8) * (1.f / 16777215.f);
}
float fade(float t) {
    // Runs from 0 to 1 with zero slope at both ends, so neighbouring noise cells join without a
    // crease.
    return t * t * t * (t * (t * 6.f - 15.f) + 10.f);
}
int wrap(int v, int period) {
    if (period <= 0) return v;
    // The mask also handles negatives: -1 with period 8 gives 7. Other periods need the correction
    // below, because % keeps the sign: -1 with period 6 gives -1, then 5.
    if ((period & (period - 1)) == 0) return v & (period - 1);  // powers of two, the usual case
    int m = v % period;
    return m < 0 ? m + period : m;
}
}  // namespace

float valueNoise(float x, float y, uint32_t seed, int period) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = fade(x - fx), ty = fade(y - fy);
    // The right and lower neighbours are wrapped separately, so the last cell blends back into the
    // first: with period 4, x = 3.5 lies between columns 3 and 0.
    int x0 = wrap(ix, period), x1 = wrap(ix + 1, period), y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
    float a = lattice(x0, y0, seed), b = lattice(x1, y0, seed);
    float c = lattice(x0, y1, seed), d = lattice(x1, y1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fractalNoise(float x, float y, uint32_t seed, int octaves, int period) {
    float sum = 0.f, weight = 0.f, amp = 1.f, freq = 1.f;
    for (int i = 0; i < octaves; ++i) {
        sum +=
            valueNoise(x * freq, y * freq, seed + uint32_t(i) * 0x9e3779b9u, period > 0 ? period << i : 0) *
            amp;
        weight += amp;
        amp *= .5f;
        freq *= 2.f;
    }
    // Dividing by the summed weights, 1.75 for three octaves, keeps the result in 0..1; no octaves
    // give 0.
    return weight > 0.f ? sum / weight : 0.f;
}

}  // namespace platform
