/*
 * Supplies the achievements' fixed data and the interface objects that present them. A table of
 * records is turned into progress achievements and registered as resources under their names. Two
 * builders describe the objects: a notice that an animator slides in and fades out when triggered,
 * and a still row with icon, header, description and state. Both carry an AchievementElement and
 * start with the lock icon and empty texts, apart from the notice's fixed caption.
 */
#include "scenes/achievement_data.h"

#include <algorithm>
#include <memory>

#include "achievements/achievement.h"
#include "achievements/achievement_element.h"
#include "platform/core/animation.h"
#include "platform/io/resources.h"
#include "platform/ui/ui.h"
#include "scenes/scene_kit.h"
#include "state/vocabulary.h"

namespace aw {

using platform::GameObject;
using platform::ObjectDef;
using platform::Vec2;

namespace {

struct RecordData {
    // Doubles as the key the record is registered under, so it must be unique in the table.
    const char* name;
    int id;
    const char* header;
    const char* description;
};

// The descriptions give the bronze, silver and gold marks (a third, a half and all of the
// progress) as the progress rules make them: one point of progress per 10 enemy points in a
// run (shown with the x1.5 bonus), per 358 s of play, per 19 s of a run, per 51 kills, per two
// upgrade levels bought.
constexpr RecordData kRecords[] = {
    {"ScoreHunter", 0, "Score Hunter", "Score about 500, 750 and 1500 points in a run"},
    {"Veteran", 1, "Veteran Pilot", "Play about 3, 5 and 10 hours in all"},
    {"Survivor", 2, "Survivor", "Survive about 10, 16 and 32 minutes in a run"},
    {"Destroyer", 3, "Destroyer", "Destroy about 1700, 2550 and 5100 enemies"},
    {"Engineer", 4, "Engineer", "Buy 66, 100 and 200 upgrade levels in the shop"},
    {"Platinum", 5, "Platinum Legend", "Reach every level of the other five"},
};

// Sets the opacity of every picture and text of the notice, keeping their colours.
void setOpacity(GameObject& o, float alpha) {
    // Overwrites alpha instead of scaling it, so a part given its own partial transparency would
    // lose it as soon as the notice is animated.
    for (auto* img : o.getAll<platform::UiImage>()) img->color.a = alpha;
    for (auto* txt : o.getAll<platform::UiText>()) txt->color.a = alpha;
    for (GameObject* c : o.transform().children()) setOpacity(*c, alpha);
}

constexpr float kNoticeY = -110.f;     // where the notice rests, below the top edge
constexpr float kNoticeLength = 3.2f;  // seconds on screen
constexpr float kNoticeIn = 0.35f, kNoticeOut = 0.6f;

void noticeLook(GameObject& self, float t) {
    float in = std::clamp(t / kNoticeIn, 0.f, 1.f);
    float out = std::clamp((kNoticeLength - t) / kNoticeOut, 0.f, 1.f);
    float alpha = std::min(in, out);
    float ease = 1.f - (1.f - in) * (1.f - in);
    if (auto* r = self.get<platform::UiRect>()) r->anchoredPosition.y = kNoticeY + 90.f * (1.f - ease);
    setOpacity(self, alpha);
}

}  // namespace

void registerAchievementRecords() {
    for (const RecordData& d : kRecords) {
        auto r = std::make_shared<ProgressAchievement>();
        r->name = d.name;
        r->id = d.id;
        r->header = d.header;
        r->description = d.description;
        r->icon_lock = "iconLock";
        r->bronze = "iconBronze";
        r->prata = "iconPrata";
        r->ouro = "iconOuro";
        r->platina = "iconPlatina";
        // The marks in the descriptions rest on this total: 100 points at 51 kills each make the
        // 5100 of the gold mark. Changing it means rewriting those texts.
        r->MaxProgress = 100;
        platform::Resources::registerObject<Achievement>(resource::kAchievements, d.name, r);
    }
}

ObjectDef achievementNoticeObject() {
    ObjectDef notice =
        kit::image(name::kNoticeUnlocked, "achievementNotice", {0.5f, 1.f}, {0.f, kNoticeY}, {400.f, 100.f});
    notice.child(kit::image(name::kNoticeIcon, "iconLock", {0.f, 0.5f}, {58.f, 0.f}, {84.f, 84.f})
                     .with([](GameObject& o) { o.require<platform::UiImage>().preserveAspect = true; }));
    auto left = [](GameObject& o) { o.require<platform::UiText>().align = platform::UiTextAlign::Left; };
    notice.child(kit::text("Caption", "ACHIEVEMENT UNLOCKED", {0.f, 0.5f}, {250.f, 20.f}, {270.f, 26.f}, 16.f,
                           {0.55f, 0.9f, 1.f, 1.f})
                     .with(left));
    notice.child(kit::text(name::kNoticeName, "", {0.f, 0.5f}, {250.f, -12.f}, {270.f, 38.f}, 28.f,
                           {1.f, 0.86f, 0.35f, 1.f})
                     .with(left)
                     .with([](GameObject& o) { o.require<platform::UiText>().bold = true; }));
    notice.with([](GameObject& o) {
        o.require<platform::UiImage>().raycastTarget = false;
        o.add<AchievementElement>();
        auto& a = o.add<platform::Animator>();
        // Hiding works through opacity alone; the object stays active, so its animator can still
        // receive the trigger.
        a.addState(anim::kNoticeHidden, 1.f, true).track([](GameObject& self, float) {
            setOpacity(self, 0.f);
        });
        a.addState(anim::kFade, kNoticeLength).track(noticeLook);
        // Starting from any state, itself included, lets an unlock that arrives during a showing
        // restart the notice from the beginning instead of waiting for it to end.
        a.addTransition(platform::kAnyState, anim::kFade).whenTrigger(anim::kFade).canTransitionToSelf = true;
        // By the end of the fade state the opacity has already reached zero, so the change to
        // hidden is not seen.
        a.addTransition(anim::kFade, anim::kNoticeHidden).atExitTime(1.f);
    });
    return notice;
}

ObjectDef achievementNoticeCanvas() {
    return kit::canvas(placed::kNoticeCanvas, 50).child(achievementNoticeObject());
}

// Has no animator, unlike the notice, and leaves its position at the default, so whoever uses the
// row has to place it.
ObjectDef achievementRowObject() {
    ObjectDef row = kit::image("AchievementRow", "achievementPlate", {0.5f, 0.5f}, {}, {420.f, 84.f});
    row.with([](GameObject& o) {
        o.require<platform::UiImage>().raycastTarget = false;
        o.add<AchievementElement>();
    });
    row.child(kit::image(name::kRowIcon, "iconLock", {0.f, 0.5f}, {52.f, 0.f}, {72.f, 72.f})
                  .with([](GameObject& o) { o.require<platform::UiImage>().preserveAspect = true; }));
    auto left = [](GameObject& o) { o.require<platform::UiText>().align = platform::UiTextAlign::Left; };
    row.child(kit::text(name::kRowHeader, "", {0.f, 0.5f}, {240.f, 22.f}, {290.f, 30.f}, 22.f)
                  .with(left)
                  .with([](GameObject& o) { o.require<platform::UiText>().bold = true; }));
    // The three lines sit at 22, 0 and -22 about the plate's middle, within its half height of 42;
    // a taller font or box here needs the others moved too.
    row.child(kit::text(name::kRowDescription, "", {0.f, 0.5f}, {240.f, 0.f}, {290.f, 18.f}, 13.f,
                        {0.78f, 0.86f, 1.f, 1.f})
                  .with(left));
    row.child(kit::text(name::kRowState, "", {0.f, 0.5f}, {240.f, -22.f}, {290.f, 24.f}, 18.f).with(left));
    return row;
}

}  // namespace aw
