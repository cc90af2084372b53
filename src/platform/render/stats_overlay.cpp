// The F3 statistics overlay, in the interface's font.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/render/drawing_internal.h"
#include "platform/render/text.h"

namespace platform {

void Renderer::drawStats() {
    double sum = 0.0;
    for (double t : frameTimes_) sum += t;
    // Averages times, not rates: 60 frames of 0.02 s sum to 1.2, giving "50.0 FPS  20.0 MS". The
    // list is empty if a frame is rendered before the first draw().
    double mean = frameTimes_.empty() ? 0.0 : sum / static_cast<double>(frameTimes_.size());
    char line[96];
    std::snprintf(line, sizeof line, "%.1f FPS  %.1f MS  %zu OBJ", mean > 0.0 ? 1.0 / mean : 0.0,
                  mean * 1000.0, engine_.objectCount());
    std::vector<std::string> lines{line};
    if (missedFrames_) {
        std::snprintf(line, sizeof line, "%llu MISSED", static_cast<unsigned long long>(*missedFrames_));
        // Copies the text out, as `line` is reused for both rows.
        lines.emplace_back(line);
    }
    text::Style style;
    style.pixelSize = 17;
    style.color = {120.f / 255.f, 1.f, 120.f / 255.f, 1.f};
    const float pad = 6.f, lineHeight = 20.f;
    int widest = 0;
    // The measured textures stay in the text cache, so drawLine below reuses them.
    for (const auto& l : lines) widest = std::max(widest, text::rendered(target_, l, style).w);
    // The last row counts only its capitals' height: two rows with capitals 12 high give 20 + 12 +
    // 12 = 44.
    SDL_FRect box{4.f, 4.f, static_cast<float>(widest) + 2.f * pad,
                  lineHeight * static_cast<float>(lines.size() - 1) +
                      static_cast<float>(text::capHeight(style)) + 2.f * pad};
    // Blending must be on for alpha 170 to let the picture show through, and an overlay drawer may
    // have changed the mode.
    if (SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND) != 0 ||
        SDL_SetRenderDrawColor(target_, 0, 0, 0, 170) != 0 || SDL_RenderFillRectF(target_, &box) != 0)
        sdlFailed("drawing the statistics");
    for (size_t i = 0; i < lines.size(); ++i)
        text::drawLine(target_, lines[i], style, box.x + pad,
                       box.y + pad + lineHeight * static_cast<float>(i));
}

}  // namespace platform
