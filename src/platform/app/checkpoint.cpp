/*
 * Condenses the engine's state after a frame into named text values and compares them with those
 * recorded in a script, to catch a replay that has diverged. checkFrame() decides whether the
 * frame needs a checkpoint, and takeCheckpoint() builds it from a hash of the scene's objects and
 * the simple fields of the run report. One checkpoint serves both the recorder and the comparison.
 */
#include "platform/app/checkpoint.h"

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

namespace platform {

namespace {

// FNV-1a, 64 bits: the same on every build and machine (std::hash is not).
struct Fnv {
    uint64_t h = 1469598103934665603ULL;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    }
    // The closing zero separates a name from the bytes hashed after it.
    void text(const std::string& s) { bytes(s.data(), s.size() + 1); }  // with its end
    void number(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        // Split by shifts, so the byte order is the same on every machine.
        unsigned char le[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                               static_cast<unsigned char>(bits >> 16),
                               static_cast<unsigned char>(bits >> 24)};
        bytes(le, sizeof le);
    }
};

std::string hex(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace

Checkpoint takeCheckpoint(const Engine& engine, uint64_t frame) {
    Checkpoint c;
    c.frame = frame;
    Fnv objects;
    // The hash depends on the order of the objects as well as on their values.
    for (const auto& o : engine.objects()) {
        if (o->transform().root().persistent()) continue;
        objects.text(o->name());
        const unsigned char active = o->activeInHierarchy() ? 1 : 0;
        objects.bytes(&active, 1);
        Vec3 p = o->transform().position();
        objects.number(p.x);
        objects.number(p.y);
        objects.number(p.z);
        objects.number(o->transform().rotation());
    }
    c.values.emplace_back("positions", hex(objects.h));
    nlohmann::json report;
    engine.writeReport(report);
    // The count of all objects is left out: it counts those kept across scenes too, the pilot among
    // them, which a replay runs without (the positions hash counts the scene's own).
    report.erase("objects");
    // Texts, nulls, lists and nested objects match no branch and are left out.
    for (const auto& [name, value] : report.items()) {
        if (value.is_boolean())
            c.values.emplace_back(name, value.get<bool>() ? "yes" : "no");
        else if (value.is_number_integer())
            c.values.emplace_back(name, value.dump());
        else if (value.is_number_float()) {
            char buf[32];
            // 17 significant digits tell any two different doubles apart.
            std::snprintf(buf, sizeof buf, "%.17g", value.get<double>());
            c.values.emplace_back(name, buf);
        }
    }
    return c;
}

std::optional<std::string> checkFrame(const Engine& engine, uint64_t frame, double elapsed,
                                      ScriptRecorder* recorder, Script* script) {
    const Checkpoint* recorded = script ? script->checkAfter(frame) : nullptr;
    const bool due = recorder && frame % ScriptRecorder::kCheckEvery == 0;
    // Frames that are neither recorded nor due return before the cost of a checkpoint.
    if (!recorded && !due) return std::nullopt;
    Checkpoint now = takeCheckpoint(engine, frame);
    // Recorded before the comparison, so a desync does not keep it out of the recording.
    if (due) recorder->check(elapsed, now);
    if (!recorded) return std::nullopt;
    std::optional<std::string> difference = checkpointDifference(now, *recorded);
    if (!difference) return std::nullopt;
    return script->fileName() + ":" + std::to_string(recorded->line) + ": desync after frame " +
           std::to_string(frame) + ": " + *difference;
}

}  // namespace platform
