// The best-run reader on any bytes: it either refuses them or returns a record within its ranges
// that, written again, reads back as the same record.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "state/best_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    aw::RunRecord r;
    try {
        r = aw::decodeBest(text);
    } catch (const aw::BestFormatError&) {
        return 0;
    }
    if (size > aw::kBestFileLimit) std::abort();
    if (r.score < 0 || r.kills < 0 || !std::isfinite(r.seconds) || r.seconds < 0.f ||
        r.seconds > aw::kMostBestSeconds)
        std::abort();
    if (!(aw::decodeBest(aw::encodeBest(r)) == r)) std::abort();
    return 0;
}
