#pragma once
// The triangle painter the in-house advert card is drawn with (SDL's geometry renderer), for
// the card's frame and for the picture the game puts on it.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

// Collects coloured triangles, drawn in one call at the end so that later shapes cover earlier ones.
class CardPainter {
  public:
    void tri(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_Color ca, SDL_Color cb, SDL_Color cc) {
        v_.push_back({a, ca, {0, 0}});
        v_.push_back({b, cb, {0, 0}});
        v_.push_back({c, cc, {0, 0}});
    }
    void tri(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_Color col) { tri(a, b, c, col, col, col); }
    // Corners from the top-left, clockwise, each with its colour.
    void quad(SDL_FPoint tl, SDL_FPoint tr, SDL_FPoint br, SDL_FPoint bl, SDL_Color ctl, SDL_Color ctr,
              SDL_Color cbr, SDL_Color cbl) {
        tri(tl, tr, br, ctl, ctr, cbr);
        tri(tl, br, bl, ctl, cbr, cbl);
    }
    void rect(float x, float y, float w, float h, SDL_Color top, SDL_Color bottom) {
        quad({x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, top, top, bottom, bottom);
    }
    void rect(float x, float y, float w, float h, SDL_Color c) { rect(x, y, w, h, c, c); }
    void frame(float x, float y, float w, float h, float t, SDL_Color c) {
        rect(x, y, w, t, c);
        rect(x, y + h - t, w, t, c);
        rect(x, y + t, t, h - 2 * t, c);
        rect(x + w - t, y + t, t, h - 2 * t, c);
    }
    void disc(SDL_FPoint c, float r, SDL_Color inner, SDL_Color outer, int segments = 32) {
        for (int i = 0; i < segments; ++i) {
            float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
            float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(segments);
            tri(c, {c.x + r * std::cos(a0), c.y + r * std::sin(a0)},
                {c.x + r * std::cos(a1), c.y + r * std::sin(a1)}, inner, outer, outer);
        }
    }
    void disc(SDL_FPoint c, float r, SDL_Color col) { disc(c, r, col, col, r < 6.f ? 10 : 32); }
    // A ring from angle `from` sweeping `sweep` radians (clockwise on screen, 0 = right).
    void arc(SDL_FPoint c, float r0, float r1, float from, float sweep, SDL_Color col) {
        int segments = std::max(2, static_cast<int>(std::fabs(sweep) / 6.2831853f * 48.f));
        for (int i = 0; i < segments; ++i) {
            float a0 = from + sweep * static_cast<float>(i) / static_cast<float>(segments);
            float a1 = from + sweep * static_cast<float>(i + 1) / static_cast<float>(segments);
            SDL_FPoint p0{c.x + r0 * std::cos(a0), c.y + r0 * std::sin(a0)};
            SDL_FPoint p1{c.x + r1 * std::cos(a0), c.y + r1 * std::sin(a0)};
            SDL_FPoint p2{c.x + r1 * std::cos(a1), c.y + r1 * std::sin(a1)};
            SDL_FPoint p3{c.x + r0 * std::cos(a1), c.y + r0 * std::sin(a1)};
            quad(p0, p1, p2, p3, col, col, col, col);
        }
    }
    void ring(SDL_FPoint c, float r0, float r1, SDL_Color col) { arc(c, r0, r1, 0.f, 6.2831853f, col); }
    // A thick line with round ends.
    void line(SDL_FPoint a, SDL_FPoint b, float width, SDL_Color col) {
        float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        float h = width * 0.5f;
        if (len > 1e-4f) {
            float nx = -dy / len * h, ny = dx / len * h;
            quad({a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}, col,
                 col, col, col);
        }
        disc(a, h, col);
        disc(b, h, col);
    }
    void draw(SDL_Renderer* r) {
        if (!v_.empty()) SDL_RenderGeometry(r, nullptr, v_.data(), static_cast<int>(v_.size()), nullptr, 0);
        v_.clear();
    }

  private:
    std::vector<SDL_Vertex> v_;
};

// 0xRRGGBB with an alpha of 0..255 (clamped).
inline SDL_Color cardColor(uint32_t rgb, int a = 255) {
    return {static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb),
            static_cast<Uint8>(std::clamp(a, 0, 255))};
}

}  // namespace platform
