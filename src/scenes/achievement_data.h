#pragma once
// The achievement records and the two templates around them: the notice shown when a level is
// reached (every scene but the menu carries one) and a row of the achievements list.
#include "platform/core/template.h"

namespace aw {

// Puts the six records, with their authored values, into the resources folder "Achievements",
// in id order. Registering again replaces them with fresh records.
void registerAchievementRecords();

// The notice: the object "Unlocked" (its animation controller fades it in and out on the
// trigger "Fade") with its title text "name" and icon "icon". It is its own template too.
platform::ObjectDef achievementNoticeObject();
// A canvas over everything else holding the notice, for placing in a scene.
platform::ObjectDef achievementNoticeCanvas();
// A row of the list: its children "header", "state" and "icon".
platform::ObjectDef achievementRowObject();

}  // namespace aw
