#include "achievements/achievement.h"

#include <set>

#include "achievements/achievements_control.h"
#include "platform/io/log.h"
#include "platform/io/settings.h"
#include "state/vocabulary.h"

namespace aw {

namespace {

// The sound of a level reached: effect 2.
void playLevelSound() {
    // Wired to the audio manager's effect 2 once the audio manager exists.
}

std::string keyOf(const char* prefix, int id) {
    return std::string(prefix) + std::to_string(id);
}

// A stored value of a record, or `fresh` when it is missing; a value outside [0, max] is
// damage: it is replaced by `fresh` and logged once per key.
int storedValue(const std::string& key, int max, int fresh) {
    auto& s = platform::Settings::get();
    if (!s.has(key)) return fresh;
    int v = s.getInt(key);
    bool isInt = s.getFloat(key) == 0.f;  // a float value reads 0 as an int
    if (isInt && v >= 0 && v <= max) return v;
    static std::set<std::string> logged;
    if (logged.insert(key).second)
        platform::log::error("the stored setting \"" + key + "\" is out of range; using " +
                             std::to_string(fresh));
    return fresh;
}

void storeIfChanged(const std::string& key, int value) {
    auto& s = platform::Settings::get();
    if (s.has(key) && s.getInt(key) == value && s.getFloat(key) == 0.f) return;
    s.setInt(key, value);
}

}  // namespace

std::string Achievement::GetUnlockedIcon(int level) const {
    switch (level) {
        case 1:
            return bronze;
        case 2:
            return prata;
        case 3:
            return ouro;
        case 4:
            return platina;
        default:
            return {};
    }
}

uint8_t ProgressAchievement::AddProgress(uint8_t n) {
    progress = static_cast<uint8_t>(progress + n);
    Store();
    return progress;
}

void ProgressAchievement::Reset() {
    progress = 0;
    isUnlocked = false;
    Store();
}

uint8_t* ProgressAchievement::levelField(int forId) {
    switch (forId) {
        case 0:
            return &nivelTScore;
        case 1:
            return &nivelTTempoT;
        case 2:
            return &nivelTTempoJ;
        case 3:
            return &nivelTEnemy;
        case 4:
            return &nivelTStatus;
        case 5:
            return &nivelTPlatina;
        default:
            return nullptr;
    }
}

int ProgressAchievement::level() const {
    uint8_t* f = const_cast<ProgressAchievement*>(this)->levelField(id);
    return f ? *f : 0;
}

void ProgressAchievement::ResetMin(int forId) {
    if (forId != 0 && forId != 2) return;
    switch (*levelField(forId)) {
        case 0:
            progress = 0;
            break;
        case 1:
            progress = 33;
            break;
        case 2:
            progress = 50;
            break;
        default:
            return;
    }
    Store();
}

uint8_t ProgressAchievement::Check(int forId) {
    if (forId == 5) {
        if (progress != 15) return 0;
        isUnlocked = true;
        nivelTPlatina = 1;
        Store();
        playLevelSound();
        return 1;
    }
    uint8_t* field = levelField(forId);
    if (!field) return 0;
    const int m = MaxProgress, p = progress, third = m / 3, half = m / 2;
    uint8_t next = 0;
    if (p >= third && p < half && *field == 0)
        next = 1;
    else if (p >= half && p < m && *field == 1)
        next = 2;
    else if (p >= m && *field == 2)
        next = 3;
    if (next == 0) return 0;
    *field = next;
    Store();
    AchievementsControl::Instance->AddProgressAchievementByID(5, 1.0f);
    if (next == 3) {
        isUnlocked = true;
        progress = MaxProgress;
        Store();
    }
    playLevelSound();
    return next;
}

void ProgressAchievement::Restore() {
    uint8_t* field = levelField(id);
    if (!field) return;
    progress = static_cast<uint8_t>(storedValue(keyOf(setting::kAchievementProgress, id), 255, progress));
    *field =
        static_cast<uint8_t>(storedValue(keyOf(setting::kAchievementLevel, id), id == 5 ? 1 : 3, *field));
    isUnlocked = storedValue(keyOf(setting::kAchievementUnlocked, id), 1, isUnlocked ? 1 : 0) == 1;
}

void ProgressAchievement::Store() {
    uint8_t* field = levelField(id);
    if (!field) return;
    // A store that cannot be written (a full disk) keeps the values in memory, where the next
    // change writes them again; the level check goes on, so its platinum step and sound are
    // not lost with the write.
    try {
        storeIfChanged(keyOf(setting::kAchievementProgress, id), progress);
        storeIfChanged(keyOf(setting::kAchievementLevel, id), *field);
        storeIfChanged(keyOf(setting::kAchievementUnlocked, id), isUnlocked ? 1 : 0);
    } catch (const std::exception& e) {
        platform::log::error("the progress of achievement " + std::to_string(id) +
                             " could not be stored: " + e.what());
    }
}

}  // namespace aw
