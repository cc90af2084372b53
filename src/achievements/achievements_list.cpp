/*
 * Shows the achievement records as rows and repaints a row when the registry reports a change to
 * its record. The list registers as an observer in start and leaves in onDestroy. InitList spawns
 * the rows and stamps each with an id; both notifications then go through refresh, which finds the
 * row by that id and fills it by the same path as the first time.
 */
#include "achievements/achievements_list.h"

#include "achievements/achievement_element.h"
#include "platform/render/color.h"
#include "state/vocabulary.h"

namespace aw {

using platform::engine;

void AchievementsList::start() {
    AchievementsControl::Instance->AddObserver(*this);
}

void AchievementsList::onDestroy() {
    // The registry may already be gone when the scene is torn down, hence the test.
    if (AchievementsControl::Instance) AchievementsControl::Instance->RemoveObserver(*this);
}

void AchievementsList::InitList(const platform::Template& rowTemplate) {
    auto& records = AchievementsControl::Instance->GetAchievements();
    // Forgets earlier rows without destroying them, so a second call adds another set to the grid.
    achievementInstances.assign(records.size(), nullptr);
    for (size_t i = 0; i < records.size(); ++i) {
        platform::GameObject& row = engine().spawnChild(rowTemplate, achievementsGrid->gameObject());
        // The position serves as the id, which matches refresh only while record i sits at
        // position i.
        row.require<AchievementElement>().SetAchievementID(static_cast<int>(i));
        fill(row, *records[i]);
        achievementInstances[i] = row;
        row.setName(records[i]->name);
    }
}

void AchievementsList::fill(platform::GameObject& row, const Achievement& achievement) {
    auto child = [&row](const std::string& name) -> platform::GameObject& { return row.requireChild(name); };
    OutputInfo(achievement, child(prefabAchievementHeader).require<platform::UiText>(),
               child(prefabAchievementState).require<platform::UiText>(),
               child(prefabAchievementIcon).require<platform::UiImage>());
    // The description line is optional: a row template without it still works, unlike the three
    // children above.
    if (platform::GameObject* line = row.findChild(name::kRowDescription))
        line->require<platform::UiText>().text = achievement.description;
}

void AchievementsList::OutputInfo(const Achievement& achievement, platform::UiText& header,
                                  platform::UiText& state, platform::UiImage& icon, int) {
    header.text = achievement.GetHeader();
    // A colour string that does not parse leaves colorState as it was, so the row takes the colour
    // last parsed.
    if (auto parsed = platform::parseHtmlColor(achievement.GetState() ? unlockColor : lockColor))
        colorState = *parsed;
    state.color = colorState;
    const auto* p = dynamic_cast<const ProgressAchievement*>(&achievement);
    // A record of another kind gets only its title and colour; its state text and icon stay as the
    // template has them.
    if (!p) return;
    const int id = p->GetID();
    if (id >= achievement_id::kScore && id <= achievement_id::kLastProgress) {
        const int level = p->level();
        // Capped at 3, since 4 would pick the platinum icon. Below gold the text shows the raw
        // progress, such as "40/100%".
        icon.sprite = level == 0 ? p->icon_lock : p->GetUnlockedIcon(level < 3 ? level : 3);
        state.text = level >= 3 ? "Completo"
                                : std::to_string(p->progress) + "/" + std::to_string(p->MaxProgress) + "%";
    } else if (id == achievement_id::kPlatina) {
        if (p->nivelTPlatina != 0) {
            state.text = "Completo";
            icon.sprite = p->platina;
        } else {
            state.text = std::to_string(p->progress) + "/15";
            icon.sprite = p->icon_lock;
        }
    }
}

void AchievementsList::refresh(int id) {
    auto record = AchievementsControl::Instance->FindAchievementByID(id);
    if (!record) return;
    for (auto& ref : achievementInstances) {
        platform::GameObject* row = ref.get();
        // A destroyed row leaves an empty reference and is passed over. Before InitList there are
        // no rows, so a notification changes nothing.
        if (!row) continue;
        auto* element = row->get<AchievementElement>();
        if (element && element->GetAchievementID() == id) {
            fill(*row, *record);
            return;
        }
    }
}

void AchievementsList::OnUpdate(const platform::Template&, int id) {
    refresh(id);
}

void AchievementsList::OnProgressUpdate(const platform::Template&, int id) {
    refresh(id);
}

}  // namespace aw
