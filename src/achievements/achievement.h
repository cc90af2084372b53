#pragma once
// Achievement records: small data objects loaded from the resources folder "Achievements".
// A record carries its title, its five icons and its progress; the level check promotes it
// from no level to bronze, silver and gold as its progress crosses fixed fractions of its
// maximum. Record 5 is the platinum record, complete after the other five have reached all
// fifteen of their levels.
#include <cstdint>
#include <string>

namespace aw {

class Achievement {
  public:
    virtual ~Achievement() = default;

    std::string name;  // the data object's own name in the resources folder
    int id = 0;        // 0 to 5; the registry expects record id at position id
    std::string header;
    std::string description;  // what earns it, in one line under the header
    // Sprite keys of the texture registry; empty = no sprite.
    std::string icon_lock;  // while no level is reached
    std::string bronze;     // level 1
    std::string prata;      // level 2 (silver)
    std::string ouro;       // level 3 (gold)
    std::string platina;    // the completed platinum record

    bool SetState(bool state) { return isUnlocked = state; }
    bool GetState() const { return isUnlocked; }
    // 1 bronze, 2 silver, 3 gold, 4 platinum; any other level has no sprite ("").
    std::string GetUnlockedIcon(int level) const;
    const std::string& GetLockedIcon() const { return icon_lock; }
    const std::string& GetHeader() const { return header; }
    int GetID() const { return id; }
    virtual void Reset() { isUnlocked = false; }

  protected:
    bool isUnlocked = false;  // complete: takes no more progress
};

class ProgressAchievement : public Achievement {
  public:
    uint8_t MaxProgress = 100;
    // The level reached by each of the five play records (0 none, 1 bronze, 2 silver, 3 gold).
    // Every record carries all five; only the field of its own id is read or written.
    uint8_t nivelTScore = 0, nivelTTempoT = 0, nivelTTempoJ = 0, nivelTEnemy = 0, nivelTStatus = 0;
    uint8_t nivelTPlatina = 0;  // 1 once the platinum record is complete
    uint8_t progress = 0;

    // Byte arithmetic: wraps at 256. Returns the new progress.
    uint8_t AddProgress(uint8_t n);
    uint8_t GetProgress() const { return progress; }
    // Progress 0 and not complete; the levels stay.
    void Reset() override;
    // Lowers a per-run record (0 or 2) to the floor of its level band: 0, 33 or 50.
    void ResetMin(int id);
    // Promotes at most one level; returns the level just reached, or 0.
    uint8_t Check(int id);

    // The level field that belongs to `id` (nivelTPlatina for 5); nullptr for another id.
    uint8_t* levelField(int id);
    // The record's own level: the field of its own id.
    int level() const;

    // The player keeps what a record reached: its progress, level and completion live in the
    // stored settings. Restore reads them (a missing or damaged value gives the fresh value);
    // Store writes them.
    void Restore();
    void Store();
};

}  // namespace aw
