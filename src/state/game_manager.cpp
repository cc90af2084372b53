#include "state/game_manager.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "platform/io/files.h"
#include "platform/io/log.h"
#include "platform/io/settings.h"
#include "state/saturating.h"
#include "state/save_file.h"
#include "state/save_record.h"
#include "state/save_reset.h"
#include "state/single_instance.h"
#include "state/stored_settings.h"
#include "state/vocabulary.h"

namespace aw {

using Status = GameManager::Status;

std::string GameManager::Status::saveFile() {
    return platform::files::path(file::kSave);
}

namespace {

// The save file found at start-up but not readable (permissions, an I/O error): it may be whole,
// so this run never writes over it. Holds the path and the reason.
struct HeldSave {
    std::string path, reason;
};
HeldSave& heldSave() {
    static HeldSave h;
    return h;
}

// What the save file holds, read only when it changed since the last read or save.
const SavedStatus& savedRecord() {
    return SaveRecord::get().at(Status::saveFile());
}

// Why the last start-up step of the save failed, or empty.
std::string& startFault() {
    static std::string fault;
    return fault;
}

// Copies the seven stored int values into the working copy (the position is not touched).
void takeStoredValues(const SavedStatus& s) {
    Status::hp = s.saveHp;
    Status::dano = s.saveDano;
    Status::highscore = s.saveHighscore;
    Status::extraLife = s.saveExtraLife;
    Status::bonusScore = s.saveBonusScore;
    Status::drones = s.saveDrones;
    Status::dronesF = s.saveDronesF;
}

}  // namespace

void GameManager::awake() {
    // Spawned by the scene-loaded notification, so this runs before any object of the first
    // scene reaches its first frame: none of them reads the settings before their defaults.
    if (claimSingleInstance(*this, instance)) Create();
}

void GameManager::Create() {
    CreateSave(Reset);
}

void GameManager::CreateSave(bool reset) {
    startFault().clear();
    try {
        MakeOrCheckSave(reset);
    } catch (const std::exception& e) {
        startFault() = e.what();
        throw;
    }
}

std::string GameManager::SaveUnusable() {
    // A save that could not be read at start stays unwritten all run, even once it reads again:
    // until a new start-up step succeeds, nothing of the run would be kept.
    if (!heldSave().path.empty() && heldSave().path == Status::saveFile())
        return startFault().empty() ? heldSave().reason : startFault();
    try {
        savedRecord();
        return {};
    } catch (const std::exception& e) {
        return startFault().empty() ? e.what() : startFault();
    }
}

void GameManager::MakeOrCheckSave(bool reset) {
    const std::string path = Status::saveFile();
    heldSave() = {};
    // A start-up looks at the file itself, whatever was kept of it before.
    SaveRecord::get().forget();
    if (reset) {
        // The new save and the first-start settings are written as one step: a kill or a full
        // disk at any moment leaves the old pair or the new one, or a mark that has the next
        // start finish the reset.
        resetAsOneStep([] { WriteNewSave(true); });
        return;
    }
    if (!platform::files::exists(path)) {
        // A first start: the new save and the stored-settings defaults, their folder synced
        // once when both are in place. They hold nothing the player made, so their way to the
        // disk does not hold up the first frame.
        try {
            platform::files::SharedFolderSync together(
                platform::files::SharedFolderSync::Durable::AfterTheFirstFrame);
            WriteNewSave(false);
        } catch (const std::exception& e) {
            throw std::runtime_error("no save could be made: " + std::string(e.what()));
        }
        return;
    }
    try {
        savedRecord();
    } catch (const SaveFormatError& e) {
        // Contents that do not decode would leave every later start without a ship: keep them
        // aside for inspection and make a new save. The stored settings are not the save's:
        // they stay as the player set them.
        std::string aside;
        try {
            aside = platform::files::keepAside(path);
        } catch (const std::exception& e2) {
            throw std::runtime_error("the save file could not be read (" + std::string(e.what()) +
                                     ") and could not be kept aside (" + e2.what() +
                                     "); it is left as it is");
        }
        try {
            WriteNewSave(false, false);
        } catch (const std::exception& e2) {
            // No new save could be made: the damaged file goes back where it was.
            std::error_code ec;
            std::filesystem::rename(aside, path, ec);
            throw std::runtime_error("the save file could not be read (" + std::string(e.what()) +
                                     ") and no new save could be made (" + e2.what() + ")" +
                                     (ec ? "; it is kept as " + aside : "; it is left as it was"));
        }
        platform::log::error("the save file could not be read (" + std::string(e.what()) + "); kept it as " +
                             aside + " and made a new save");
    } catch (const std::exception& e) {
        // The file is there but cannot be read: it may be whole, so it stays exactly as it is.
        heldSave() = {path, e.what()};
        throw std::runtime_error("the save file " + path + " could not be read (" + std::string(e.what()) +
                                 "); it is left as it is and this run will not write over it");
    }
}

void GameManager::CriarPlayer(float px, float py) {
    platform::GameObject& ship = platform::engine().spawn(Player, {px, py, 0.f}, 0.f);
    ship.setName(Player->name);
}

void GameManager::NewSave() {
    WriteNewSave(Reset);
}

void GameManager::WriteNewSave(bool reset, bool withSettings) {
    auto& settings = platform::Settings::get();
    const platform::Settings::Snapshot before = settings.snapshot();
    if (withSettings) writeStoredSettingDefaults();

    Status::highscore = reset ? 10000 : 0;
    unsavedPoints = 0;  // a new save begins again without them
    Status::extraLife = Status::bonusScore = Status::drones = Status::dronesF = 1;
    Status::hp = 1;
    Status::dano = 1;
    Status::x = 0.f;
    Status::y = 0.f;
    try {
        WriteSave();
    } catch (const std::exception& e) {
        // No new save: the stored settings go back to what they were, so that the folder is left
        // as it was found.
        if (withSettings) {
            try {
                settings.restore(before);
            } catch (const std::exception& e2) {
                throw std::runtime_error(std::string(e.what()) +
                                         "; the stored settings could not be put back either: " + e2.what());
            }
        }
        throw;
    }
}

void GameManager::Save() {
    WriteSave();
}

void GameManager::WriteSave() {
    SavedStatus s;
    s.saveHp = Status::hp;
    s.saveDano = Status::dano;
    s.saveHighscore = addSaturated(Status::highscore, unsavedPoints);
    s.saveExtraLife = Status::extraLife == 1 ? 1 : 0;
    s.saveBonusScore = Status::bonusScore == 1 ? 1 : 0;
    s.saveDrones = Status::drones == 1 ? 1 : 0;
    s.saveDronesF = Status::dronesF == 1 ? 1 : 0;
    if (platform::engine().activeScene() == scene::kGame) {
        platform::GameObject* ship = platform::engine().find(name::kPlayerShip);
        if (!ship) throw std::runtime_error("cannot save in the game scene without a \"PlayerShip\"");
        platform::Vec3 p = ship->transform().position();
        s.saveX = p.x;
        s.saveY = p.y;
    }
    if (!heldSave().path.empty() && heldSave().path == Status::saveFile())
        throw std::runtime_error("not saved: the save file " + heldSave().path +
                                 " could not be read at start (" + heldSave().reason +
                                 ") and is left as it is");
    // A record the next start would refuse (a level of 0 from a working copy that was never
    // filled, say) would cost the player the save on disk: it is not written.
    try {
        checkSavedValues(s);
    } catch (const SaveFormatError& e) {
        throw std::runtime_error(std::string("not saved, the save on disk is kept: ") + e.what());
    }
    std::vector<uint8_t> bytes = encodeSave(s);
    // Written beside the old file and renamed over it only when complete, so a failed or
    // interrupted save leaves the previous one whole.
    platform::files::writeAtomic(Status::saveFile(), std::string(bytes.begin(), bytes.end()));
    SaveRecord::get().wrote(Status::saveFile(), s);
    Status::highscore = s.saveHighscore;
    unsavedPoints = 0;
}

void GameManager::Load() {
    const SavedStatus s = savedRecord();
    takeStoredValues(s);
    if (jaCarregado || vidaExtra) {
        Status::x = s.saveX;
        Status::y = s.saveY;
    } else {
        Status::x = 0.f;
        Status::y = -6.4f;
        contEnemy = 0;
    }
    CriarPlayer(Status::x, Status::y);
    jaCarregado = true;
}

int32_t GameManager::PickStatus(const std::string& id) {
    // The working copy is put back to what the file holds on every call, as a reread would; the
    // file itself is read only when it has changed.
    takeStoredValues(savedRecord());
    if (id == status::kHp) return Status::hp;
    if (id == status::kDano) return Status::dano;
    if (id == status::kHighscore) return Status::highscore;
    if (id == status::kExtraLife) return Status::extraLife;
    if (id == status::kBonusScore) return Status::bonusScore;
    if (id == status::kDrones) return Status::drones;
    if (id == status::kDronesF) return Status::dronesF;
    return 0;
}

}  // namespace aw
