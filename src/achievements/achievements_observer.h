#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "achievements/achievements_control.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace aw {

// A handler of a new level, without arguments.
using UnlockEffect = std::function<void()>;

// An optional observer: on a new level it plays its sound and fades the notice.
class AchievementsObserver : public platform::Behaviour, public IObserver {
  public:
    platform::Ref<platform::AudioSource> achievementUnlockSound;  // scene data
    platform::Template achievement;                               // the template last told of
    std::vector<UnlockEffect> UnlockAchievementEvent;

    void InitAllUnlockEvents();
    void SoundPlay();
    void AnimationPlay();
    void OnUpdate(const platform::Template& achievementTemplate, int id) override;
    void OnProgressUpdate(const platform::Template& achievementTemplate, int id) override;

    void start() override;
    void onDestroy() override;
};

// Adds a fixed number of steps to a record, for binding to a control.
class ProgressAchievementHandle : public platform::Behaviour {
  public:
    uint8_t countProgress = 10;

    void AddProgress(ProgressAchievement& achievement);
    void AddProgress(int id);
};

}  // namespace aw
