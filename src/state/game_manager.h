#pragma once
#include <cstdint>
#include <string>

#include "platform/core/engine.h"
#include "state/save_record.h"

namespace aw {

// The run side of the game and its one persistent state: the status record, its save file
// and the stored-settings defaults. One live instance, spawned on every scene load.
class GameManager : public platform::Behaviour {
  public:
    // The status record. Its class-wide fields are the working copy every part of the game
    // reads and writes; the save file holds its serialized form.
    struct Status {
        static inline int32_t hp = 0;          // hit-point level: the ship's full hit points
        static inline int32_t dano = 0;        // damage level of the ship's shots
        static inline int32_t highscore = 0;   // banked points, spent in the shop
        static inline int32_t extraLife = 0;   // 1: each run has one extra life
        static inline int32_t bonusScore = 0;  // 1: points are awarded x1.5
        static inline int32_t drones = 0;      // 1: the ship has side drones
        static inline int32_t dronesF = 0;     // 1: the ship has follow drones
        static inline float x = 0.f;           // spawn position of the ship in the game scene
        static inline float y = 0.f;
        // Full path of the save file: the persistent data folder followed by "/save.dat".
        static std::string saveFile();
    };

    static inline platform::Ref<GameManager> instance;
    // Points granted whose save failed (an advert's reward): every save adds them to the balance
    // it writes and clears them once written, so a failed save loses none.
    static inline int32_t unsavedPoints = 0;

    // Run flags and the difficulty counter.
    bool jaCarregado = false;  // this run's ship was created by a successful load
    bool vidaExtra = false;    // this run's extra life is spent
    int32_t contEnemy = 0;     // the run's difficulty counter
    // Scene data.
    platform::Template Player;  // the player ship "PlayerShip", tagged "Ship"
    bool Reset = false;         // delete the save at start-up and make a new one with 10000 points

    // The live instance makes the save (Create) as soon as it exists, so that every
    // before-the-first-frame step of the first scene reads the defaults of a new save.
    void awake() override;

    // Start-up step of the save: deletes it when Reset is set, creates it when missing.
    void Create();
    // What Create does, also for a start that does not begin at the menu (the --scene option).
    // With `reset`, a new save with 10000 points and the stored-settings defaults are written over
    // the old ones. Otherwise a missing save is made as on a first start; a save whose contents do
    // not decode is kept aside and replaced (the stored settings are left alone); a save that
    // cannot be read is left as it is, no later Save of the run writes over it, and this throws.
    // Throws when the save cannot be made.
    static void CreateSave(bool reset);
    // Spawns the player ship at (x, y) under its own name "PlayerShip".
    void CriarPlayer(float x, float y);

    void NewSave();
    void Save();
    // The same, for callers without a live instance at hand.
    // `withSettings`: also the stored-settings defaults (a first start or a reset).
    static void WriteNewSave(bool reset, bool withSettings = true);
    static void WriteSave();
    void Load();
    // The value `id` of the saved record; the working copy's seven int values are set to the
    // saved ones on every call. The file is read only when it has changed since it was last read
    // or saved (SaveRecord): an unchanged file costs a look at its stamp.
    int32_t PickStatus(const std::string& id);
    // Why no game can be played on the save: the reason its start-up step failed, or why it cannot
    // be read now; empty when the saved record can be read and saves may be written over it.
    static std::string SaveUnusable();

    // Tells whether the saved record may have changed since it last said so: true at the first
    // call, after every save this program writes and after a reader found the file changed.
    struct SaveWatch {
        uint64_t seen = UINT64_MAX;
        bool changed() {
            const uint64_t now = SaveRecord::get().version();
            if (seen == now) return false;
            seen = now;
            return true;
        }
    };

    // The ship's hit points fell to zero: the run's extra life revives it in place with full
    // hit points, a later death takes the ship out of play and loads the game-over scene once its
    // wreck has blown up (ShipFeedback::kGameOverHoldSeconds of game time; at once without a
    // ship). Saves first; clears the laser.
    void Dead();

  private:
    // CreateSave's work; CreateSave keeps the reason when it fails.
    static void MakeOrCheckSave(bool reset);
};

}  // namespace aw
