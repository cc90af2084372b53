// The F3 statistics overlay and its pixel font.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/render/drawing_internal.h"

namespace platform {

namespace {

// A 3 x 5 pixel font for the F3 overlay: each glyph is five rows of three bits, high bit on the left.
const uint8_t* glyph(char c) {
    static const uint8_t digits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                          {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                          {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
    static const uint8_t dot[5] = {0, 0, 0, 0, 2};
    static const uint8_t F[5] = {7, 4, 6, 4, 4}, P[5] = {6, 5, 6, 4, 4}, S[5] = {3, 4, 2, 1, 6},
                         M[5] = {5, 7, 7, 5, 5}, O[5] = {2, 5, 5, 5, 2}, B[5] = {6, 5, 6, 5, 6},
                         J[5] = {1, 1, 1, 5, 2}, I[5] = {7, 2, 2, 2, 7}, E[5] = {7, 4, 6, 4, 7},
                         D[5] = {6, 5, 5, 5, 6};
    if (c >= '0' && c <= '9') return digits[c - '0'];
    switch (c) {
        case '.':
            return dot;
        case 'F':
            return F;
        case 'P':
            return P;
        case 'S':
            return S;
        case 'M':
            return M;
        case 'O':
            return O;
        case 'B':
            return B;
        case 'J':
            return J;
        case 'I':
            return I;
        case 'E':
            return E;
        case 'D':
            return D;
        default:
            return nullptr;
    }
}

}  // namespace

void drawing::drawText(SDL_Renderer* r, const std::string& text, float x, float y, float px) {
    std::vector<SDL_FRect> rects;
    for (char c : text) {
        if (const uint8_t* g = glyph(c))
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (g[row] & (4 >> col)) rects.push_back({x + col * px, y + row * px, px, px});
        x += 4 * px;
    }
    if (!rects.empty() && SDL_RenderFillRectsF(r, rects.data(), static_cast<int>(rects.size())) != 0)
        sdlFailed("SDL_RenderFillRectsF");
}

void Renderer::drawStats() {
    double sum = 0.0;
    for (double t : frameTimes_) sum += t;
    double mean = frameTimes_.empty() ? 0.0 : sum / static_cast<double>(frameTimes_.size());
    char line[96];
    std::snprintf(line, sizeof line, "%.1f FPS  %.1f MS  %zu OBJ", mean > 0.0 ? 1.0 / mean : 0.0,
                  mean * 1000.0, engine_.objectCount());
    std::vector<std::string> lines{line};
    if (missedFrames_) {
        std::snprintf(line, sizeof line, "%llu MISSED", static_cast<unsigned long long>(*missedFrames_));
        lines.emplace_back(line);
    }
    const float px = 3.f;
    size_t longest = 0;
    for (const auto& l : lines) longest = std::max(longest, l.size());
    float lineHeight = 7.f * px;
    SDL_FRect box{4.f, 4.f, (static_cast<float>(longest) * 4.f + 1.f) * px + 4.f,
                  lineHeight * static_cast<float>(lines.size()) + 4.f};
    if (SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND) != 0 ||
        SDL_SetRenderDrawColor(target_, 0, 0, 0, 170) != 0 || SDL_RenderFillRectF(target_, &box) != 0 ||
        SDL_SetRenderDrawColor(target_, 120, 255, 120, 255) != 0)
        sdlFailed("drawing the statistics");
    for (size_t i = 0; i < lines.size(); ++i)
        drawing::drawText(target_, lines[i], box.x + 2.f + px,
                          box.y + 2.f + px + lineHeight * static_cast<float>(i), px);
}

}  // namespace platform
