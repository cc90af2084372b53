// The save reader on any bytes: it either rejects them with a SaveFormatError or returns values
// that, written again, read back as exactly the same values.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "state/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    aw::SavedStatus s;
    try {
        s = aw::decodeSave(data, size);
    } catch (const aw::SaveFormatError&) {
        return 0;
    }
    const std::vector<uint8_t> written = aw::encodeSave(s);
    if (written.size() != aw::kSaveFileSize) std::abort();
    const aw::SavedStatus again = aw::decodeSave(written.data(), written.size());
    // Field by field, bit for bit (a float's NaN payload included).
    if (std::memcmp(&again, &s, sizeof s) != 0) std::abort();
    if (aw::encodeSave(again) != written) std::abort();
    // The value check accepts or refuses, nothing else.
    try {
        aw::checkSavedValues(s);
    } catch (const aw::SaveFormatError&) {
    }
    return 0;
}
