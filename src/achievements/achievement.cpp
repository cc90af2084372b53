/*
 * Keeps a record's progress, level and completion, and mirrors them in the stored settings as its
 * methods change them. Steps are added first; Check then compares the progress with a third, a
 * half and the whole of MaxProgress and grants at most the next level. A level gained by a play
 * record is also passed on to the platinum record through AchievementsControl, so that instance
 * must exist by then. Restore reads the values back.
 */
#include "achievements/achievement.h"

#include "achievements/achievements_control.h"
#include "audio/audio_manager.h"
#include "platform/io/settings.h"
#include "state/stored_settings.h"
#include "state/vocabulary.h"

namespace aw {

namespace {

// The sound of a level reached.
void playLevelSound() {
    AudioManager::instance->SonsFXToca(effect::kLevelUp);
}

// A stored value of a record, or `fresh` when there is none. The stored settings keep these
// values within their ranges as they are read.
int storedValue(const std::string& key, int fresh) {
    auto& s = platform::Settings::get();
    return s.has(key) ? s.getInt(key) : fresh;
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

// The sum is made in int and cut to a byte: 250 plus 10 leaves 4. Neither levels nor completion
// are looked at here; that is left to Check.
uint8_t ProgressAchievement::AddProgress(uint8_t n) {
    progress = static_cast<uint8_t>(progress + n);
    Store();
    return progress;
}

// Because the level stays, Check does not grant it twice: at level 1 the progress passes 33
// without effect and the next promotion waits for 50.
void ProgressAchievement::Reset() {
    progress = 0;
    isUnlocked = false;
    Store();
}

uint8_t* ProgressAchievement::levelField(int forId) {
    switch (forId) {
        case achievement_id::kScore:
            return &nivelTScore;
        case achievement_id::kTempoT:
            return &nivelTTempoT;
        case achievement_id::kTempoJ:
            return &nivelTTempoJ;
        case achievement_id::kEnemy:
            return &nivelTEnemy;
        case achievement_id::kStatus:
            return &nivelTStatus;
        case achievement_id::kPlatina:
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
    if (forId != achievement_id::kScore && forId != achievement_id::kTempoJ) return;
    // The ids let through above both have a level field, so the pointer is not null here. Level 3
    // falls to the default and keeps its progress.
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
    if (forId == achievement_id::kPlatina) {
        if (progress != 15) return 0;
        isUnlocked = true;
        nivelTPlatina = 1;
        Store();
        playLevelSound();
        return 1;
    }
    // Pass the record's own id: the field of forId is promoted, but Store writes the field of id.
    uint8_t* field = levelField(forId);
    if (!field) return 0;
    // With MaxProgress 100 the bands are 33 to 49, 50 to 99, and 100 upwards. Each also asks for
    // the level just before it, so further steps inside a band grant nothing.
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
    AchievementsControl::Instance->AddProgressAchievementByID(achievement_id::kPlatina, 1.0f);
    // The Store above ran before completion was set. This second one saves it, with an overshoot
    // such as 104 cut back to 100.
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
    progress =
        static_cast<uint8_t>(storedValue(achievementSettingKey(setting::kAchievementProgress, id), progress));
    *field = static_cast<uint8_t>(storedValue(achievementSettingKey(setting::kAchievementLevel, id), *field));
    isUnlocked =
        storedValue(achievementSettingKey(setting::kAchievementUnlocked, id), isUnlocked ? 1 : 0) == 1;
    // Play completes a record only at its top level. One stored as complete below it is damaged,
    // and kept so it would show complete and never take progress again: it starts fresh.
    const uint8_t top = id == achievement_id::kPlatina ? 1 : 3;
    if (isUnlocked && *field != top) {
        progress = 0;
        *field = 0;
        isUnlocked = false;
        // Written back at once, so that the next Restore does not meet the same contradiction,
        // such as complete at level 2.
        Store();
    }
}

void ProgressAchievement::Store() {
    uint8_t* field = levelField(id);
    if (!field) return;
    auto& s = platform::Settings::get();
    s.setInt(achievementSettingKey(setting::kAchievementProgress, id), progress);
    s.setInt(achievementSettingKey(setting::kAchievementLevel, id), *field);
    s.setInt(achievementSettingKey(setting::kAchievementUnlocked, id), isUnlocked ? 1 : 0);
}

}  // namespace aw
