/*
 * Decides whether the card stands in front of the menu and fills in its texts.
 * GameManager::SaveUnusable gives the verdict as text: empty means the save can be used, anything
 * else is the reason to show. TryAgain ends in ShowIfNoSave, so the card follows a fresh verdict
 * and not whether the attempt threw.
 */
#include "ui/no_save_card.h"

#include <cctype>
#include <exception>

#include "platform/io/files.h"
#include "platform/io/log.h"
#include "state/game_manager.h"

namespace aw {

std::string NoSaveCard::cardReason(const std::string& message, const std::string& folder) {
    std::string out = message;
    const std::string prefix = folder + "/";
    // Erasing moves the rest of the text up, so the search resumes at the same position. With
    // folder "/data", "cannot read /data/save.dat" ends as "Cannot read save.dat".
    for (size_t at = out.find(prefix); !prefix.empty() && at != std::string::npos; at = out.find(prefix, at))
        out.erase(at, prefix.size());
    // std::toupper is undefined for negative values, which a plain char may hold, hence the
    // unsigned char step.
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

bool NoSaveCard::ShowIfNoSave() {
    const std::string why = GameManager::SaveUnusable();
    if (why.empty()) {
        gameObject().setActive(false);
        return false;
    }
    const std::string& folder = platform::files::dataDir();
    if (folderText) folderText->text = folder;
    if (reasonText) reasonText->text = cardReason(why, folder);
    gameObject().setActive(true);
    return true;
}

void NoSaveCard::TryAgain() {
    try {
        if (GameManager::instance)
            GameManager::instance->Create();
        else
            GameManager::CreateSave(false);
        platform::log::info("the save is usable again: " + GameManager::Status::saveFile());
    } catch (const std::exception& e) {
        // The failure goes no further than the log; the player reads the reason that ShowIfNoSave
        // asks for next.
        platform::log::error(std::string("still no save: ") + e.what());
    }
    ShowIfNoSave();
}

void NoSaveCard::Close() {
    gameObject().setActive(false);
}

}  // namespace aw
