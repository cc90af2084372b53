#pragma once
// What is done to a picture before it goes up to a renderer: shared by the upload (textures.cpp)
// and by the build's atlas painter (tools/paint_atlas.cpp), which does it once, ahead, so that the
// start does not.
#include <vector>

#include "platform/render/paint.h"

namespace platform {

// The pixels with every fully transparent pixel next to visible ones given its neighbours'
// colour (alpha stays 0), two pixels deep, so that filtering at a sprite's edge blends towards the
// edge's own colour rather than towards black.
std::vector<Rgba> bleedEdges(const Rgba* pixels, int width, int height);
// Whether any pixel is fully transparent (only those take a neighbour's colour).
bool hasClearPixels(const Rgba* pixels, int width, int height);
// The picture resampled to toWidth x toHeight with SDL's bilinear stretch (what the software
// renderer's scaled copy does); an empty image when SDL fails.
Image resampledLinear(const Rgba* pixels, int width, int height, int toWidth, int toHeight);

}  // namespace platform
