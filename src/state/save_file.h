#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace aw {

// The status record as it is stored in save.dat: one object of the class "GameManager+Status", fields
// in the order they appear in the file.
struct SavedStatus {
    int32_t saveHp = 0, saveDano = 0, saveHighscore = 0, saveExtraLife = 0, saveBonusScore = 0,
            saveDrones = 0, saveDronesF = 0;
    float saveX = 0.f, saveY = 0.f;
};

// Raised by decodeSave for any input that is not a well-formed save file. The message says what was
// wrong and at which byte offset of the input.
class SaveFormatError : public std::runtime_error {
  public:
    using runtime_error::runtime_error;
};

// Size of every save file the game writes.
inline constexpr size_t kSaveFileSize = 274;

// The whole save file for `status`: a .NET binary serialization message (header, the game library,
// the class record with its nine primitive members and their values, end marker), little-endian,
// always kSaveFileSize bytes.
std::vector<uint8_t> encodeSave(const SavedStatus& status);

// Parses a save file. Walks the record structure rather than fixed offsets, so it also takes files
// whose library name, extra library records or member order differ from what encodeSave writes, as
// long as the root object is a "GameManager+Status" with exactly its nine members and their types.
// Bytes after the end record are ignored. Throws SaveFormatError otherwise; never reads outside
// [data, data + size).
SavedStatus decodeSave(const uint8_t* data, size_t size);

// Throws SaveFormatError when the values are ones the game never saves: a level below 1, banked
// points below 0, a feature switch other than 0 or 1, a position that is not a finite number. Only
// damage or tampering makes such a file.
void checkSavedValues(const SavedStatus& status);

// decodeSave, then checkSavedValues.
SavedStatus readSave(const uint8_t* data, size_t size);

}  // namespace aw
