#include "state/game_manager.h"

#include <stdexcept>

#include "platform/io/files.h"
#include "platform/io/log.h"
#include "platform/io/settings.h"
#include "state/save_file.h"
#include "state/single_instance.h"
#include "state/vocabulary.h"

namespace aw {

using Status = GameManager::Status;

std::string GameManager::Status::saveFile() {
    return platform::files::path("save.dat");
}

namespace {

SavedStatus readSaveFile() {
    std::string bytes = platform::files::read(Status::saveFile());
    return decodeSave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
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
    claimSingleInstance(*this, instance);
}

void GameManager::start() {
    Create();
}

void GameManager::Create() {
    CreateSave(Reset);
}

void GameManager::CreateSave(bool reset) {
    const std::string path = Status::saveFile();
    if (reset) platform::files::remove(path);
    if (platform::files::exists(path)) {
        // A save that cannot be read would leave every later start without a ship: keep it
        // aside for inspection and start over as on a first start.
        try {
            readSaveFile();
        } catch (const std::exception& e) {
            std::string aside = platform::files::keepAside(path);
            platform::log::error("the save file could not be read (" + std::string(e.what()) +
                                 "); kept it as " + aside + " and made a new save");
        }
    }
    if (!platform::files::exists(path)) WriteNewSave(reset);
}

void GameManager::CriarPlayer(float px, float py) {
    platform::GameObject& ship = platform::engine().spawn(Player, {px, py, 0.f}, 0.f);
    ship.setName(Player->name);
}

void GameManager::NewSave() {
    WriteNewSave(Reset);
}

void GameManager::WriteNewSave(bool reset) {
    auto& settings = platform::Settings::get();
    settings.setInt(setting::kSom, 1);
    settings.setInt(setting::kFX, 1);
    settings.setFloat(setting::kMusicVolume, 0.75f);
    settings.setFloat(setting::kFXVolume, 0.75f);
    for (const char* key : setting::kAccumulators) settings.setFloat(key, 0.f);

    Status::highscore = reset ? 10000 : 0;
    Status::extraLife = Status::bonusScore = Status::drones = Status::dronesF = 1;
    Status::hp = 1;
    Status::dano = 1;
    Status::x = 0.f;
    Status::y = 0.f;
    WriteSave();
}

void GameManager::Save() {
    WriteSave();
}

void GameManager::WriteSave() {
    SavedStatus s;
    s.saveHp = Status::hp;
    s.saveDano = Status::dano;
    s.saveHighscore = Status::highscore;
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
    std::vector<uint8_t> bytes = encodeSave(s);
    // Written beside the old file and renamed over it only when complete, so a failed or
    // interrupted save leaves the previous one whole.
    platform::files::writeAtomic(Status::saveFile(), std::string(bytes.begin(), bytes.end()));
}

void GameManager::Load() {
    SavedStatus s = readSaveFile();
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
    takeStoredValues(readSaveFile());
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
