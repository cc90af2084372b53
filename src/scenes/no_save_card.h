#pragma once
// The menu's no-save card (ui/no_save_card.h): its layout and its two buttons' bindings.
#include "platform/core/template.h"

namespace aw {

// The card, hidden, with its NoSaveCard behaviour: TRY AGAIN and BACK are bound to it.
platform::ObjectDef noSaveCard();

}  // namespace aw
