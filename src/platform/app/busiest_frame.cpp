/*
 * Keeps a snapshot of the frame that ended with the most objects, retaken at each new maximum, for
 * the run report.
 */
#include "platform/app/busiest_frame.h"

#include <nlohmann/json.hpp>

#include "platform/core/template.h"

namespace platform {

BusiestFrame::BusiestFrame(Engine& e) : engine(e) {
    engine.addSubsystem(this);
    engine.addReportField("busiest", [this](nlohmann::json& j) {
        j = {{"frame", frame}, {"objects", objects}, {"roots", roots}};
    });
}

BusiestFrame::~BusiestFrame() {
    engine.removeSubsystem(this);
}

void BusiestFrame::endFrame() {
    // Only a higher count replaces the snapshot, so among equal frames the first stays.
    if (engine.objectCount() <= objects) return;
    objects = engine.objectCount();
    frame = engine.time().frameCount();
    roots.clear();
    const std::string suffix = kCloneSuffix;
    for (const auto& o : engine.objects()) {
        if (o->transform().parent()) continue;
        std::string name = o->name();
        // A name that is nothing but the suffix is kept whole.
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            name.resize(name.size() - suffix.size());
        ++roots[name];
    }
}

}  // namespace platform
