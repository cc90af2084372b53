#pragma once
// The menu's card for a game that cannot keep its progress: no save could be made in the data
// folder, or the one there cannot be read (a full disk, a folder named save.dat, a file or folder
// without permission). PLAY and SHOP would open scenes that cannot run on no save, so while it
// lasts they show this card instead: it names the data folder and the reason, TRY AGAIN runs
// the save's start-up step again, BACK (or the back key) closes it.
#include <string>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace aw {

namespace no_save {
constexpr const char* kCard = "NoSaveCard";      // the card, over the whole screen (hidden at first)
constexpr const char* kFolder = "NoSaveFolder";  // the data folder's path
constexpr const char* kReason = "NoSaveReason";  // why there is no save
constexpr const char* kTryAgain = "NoSaveTryAgain";
constexpr const char* kBack = "NoSaveBack";
}  // namespace no_save

// Lives on the card object; the menu asks it before starting a game or opening the shop.
class NoSaveCard : public platform::Behaviour {
  public:
    platform::Ref<platform::UiText> folderText, reasonText;

    // When no game can be played on the save, shows the card with the reason and returns true;
    // otherwise hides it and returns false. A look at the save's stamp when nothing changed.
    bool ShowIfNoSave();
    // Runs the save's start-up step again (making a new save where there is none), then shows
    // the card again with the new reason, or closes it when the save is usable now.
    void TryAgain();
    // Closes the card; the menu stays as it was.
    void Close();

    // The reason as the card words it: the data folder is named on its own line, so it is left
    // out of the message's paths, and the first letter is a capital.
    static std::string cardReason(const std::string& message, const std::string& folder);
};

}  // namespace aw
