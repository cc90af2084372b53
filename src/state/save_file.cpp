/*
 * Turns a status record into the bytes of a .NET binary serialization message and back. Both
 * directions go through MemberBits, nine raw 32-bit patterns in kMembers order, so that table ties
 * names, types and positions together for writer and parser. encodeSave appends the records
 * through Writer in one fixed sequence; decodeSave pulls them through Reader, whose cursor only
 * moves forward, and stops at the first mismatch by throwing SaveFormatError through fail.
 * Decoding judges structure alone; readSave adds the range checks of checkSavedValues, so its
 * callers get either a complete record with acceptable values or an exception.
 */
#include "state/save_file.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/io/quote.h"

namespace aw {
namespace {

// Record types of the .NET binary serialization format that the save file uses.
constexpr uint8_t kRecordHeader = 0x00;          // SerializedStreamHeader
constexpr uint8_t kRecordClassWithTypes = 0x05;  // ClassWithMembersAndTypes
constexpr uint8_t kRecordMessageEnd = 0x0B;      // MessageEnd
constexpr uint8_t kRecordLibrary = 0x0C;         // BinaryLibrary

constexpr uint8_t kBinaryTypePrimitive = 0x00;
constexpr uint8_t kPrimitiveInt32 = 0x08;
constexpr uint8_t kPrimitiveSingle = 0x0B;

// Ids the game's serializer hands out: the status object is the root (1), its library comes next (2).
constexpr int32_t kRootId = 1;
constexpr int32_t kNoHeaders = -1;
constexpr int32_t kLibraryId = 2;

// Written into every save, but decodeSave reads the library name and drops it, so a different name
// still loads. The class name below is compared exactly.
constexpr std::string_view kLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kClassName = "GameManager+Status";

struct MemberInfo {
    std::string_view name;
    uint8_t primitive;
};

// A change to the member list has to reach kMembers, toBits, fromBits and kSaveFileSize together.
// decodeSave demands exactly this set of names, so files written before such a change would be
// refused.
constexpr size_t kMemberCount = 9;
// The members in declaration order, which is the order the game writes them.
constexpr std::array<MemberInfo, kMemberCount> kMembers{{
    {"saveHp", kPrimitiveInt32},
    {"saveDano", kPrimitiveInt32},
    {"saveHighscore", kPrimitiveInt32},
    {"saveExtraLife", kPrimitiveInt32},
    {"saveBonusScore", kPrimitiveInt32},
    {"saveDrones", kPrimitiveInt32},
    {"saveDronesF", kPrimitiveInt32},
    {"saveX", kPrimitiveSingle},
    {"saveY", kPrimitiveSingle},
}};

// Each member value is 4 bytes; they travel as raw bit patterns so floats keep every bit (NaN payloads,
// negative zero).
using MemberBits = std::array<uint32_t, kMemberCount>;

// Copies the bytes with memcpy because reading a float through an integer pointer is undefined
// behaviour. The assertion stops the build on a platform where the two sizes differ.
uint32_t floatBits(float f) {
    static_assert(sizeof(float) == sizeof(uint32_t));
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float bitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Element i has to be the member that kMembers[i] names. The compiler cannot check this: swapping
// two of the int fields would still build and would store one value under the other's name.
MemberBits toBits(const SavedStatus& s) {
    return {static_cast<uint32_t>(s.saveHp),
            static_cast<uint32_t>(s.saveDano),
            static_cast<uint32_t>(s.saveHighscore),
            static_cast<uint32_t>(s.saveExtraLife),
            static_cast<uint32_t>(s.saveBonusScore),
            static_cast<uint32_t>(s.saveDrones),
            static_cast<uint32_t>(s.saveDronesF),
            floatBits(s.saveX),
            floatBits(s.saveY)};
}

// Exact mirror of toBits, with the same indices: 0 to 6 are the ints, 7 and 8 the floats. The
// pattern 0xFFFFFFFF comes back as -1 in an int field.
SavedStatus fromBits(const MemberBits& b) {
    SavedStatus s;
    s.saveHp = static_cast<int32_t>(b[0]);
    s.saveDano = static_cast<int32_t>(b[1]);
    s.saveHighscore = static_cast<int32_t>(b[2]);
    s.saveExtraLife = static_cast<int32_t>(b[3]);
    s.saveBonusScore = static_cast<int32_t>(b[4]);
    s.saveDrones = static_cast<int32_t>(b[5]);
    s.saveDronesF = static_cast<int32_t>(b[6]);
    s.saveX = bitsFloat(b[7]);
    s.saveY = bitsFloat(b[8]);
    return s;
}

// ---- writing ----

class Writer {
  public:
    void u8(uint8_t v) { out_.push_back(v); }
    void u32(uint32_t v) {
        // Shifting fixes the byte order as least significant first, whatever the host's own order
        // is: 10000 (0x2710) goes out as 10 27 00 00.
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // LengthPrefixedString: byte length as a 7-bit variable-length integer, then the bytes.
    void str(std::string_view s) {
        uint32_t n = static_cast<uint32_t>(s.size());
        while (n >= 0x80) {
            // The low seven bits go out first, with the top bit set to say that another byte
            // follows. A length of 300 gives AC, then 300 >> 7 = 2 gives 02; the 70-byte library
            // name needs the single byte 46.
            u8(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        u8(static_cast<uint8_t>(n));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    // Moves the buffer out instead of copying it, so this is the last call on a Writer.
    std::vector<uint8_t> take() { return std::move(out_); }

  private:
    std::vector<uint8_t> out_;
};

// ---- reading ----

std::string hexByte(uint8_t b) {
    const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 0xF];
}

// A name read from the file, as a message shows it (its first 40 bytes, control bytes escaped).
std::string quoted(std::string_view s) {
    return platform::quote(s, 40);
}

// The three name tables serve error messages only. A number without an entry yields "unknown"
// rather than an error, so a damaged tag can still be reported, with its hex value beside it.
const char* recordTypeName(uint8_t t) {
    switch (t) {
        case 0:
            return "SerializedStreamHeader";
        case 1:
            return "ClassWithId";
        case 2:
            return "SystemClassWithMembers";
        case 3:
            return "ClassWithMembers";
        case 4:
            return "SystemClassWithMembersAndTypes";
        case 5:
            return "ClassWithMembersAndTypes";
        case 6:
            return "BinaryObjectString";
        case 7:
            return "BinaryArray";
        case 8:
            return "MemberPrimitiveTyped";
        case 9:
            return "MemberReference";
        case 10:
            return "ObjectNull";
        case 11:
            return "MessageEnd";
        case 12:
            return "BinaryLibrary";
        case 13:
            return "ObjectNullMultiple256";
        case 14:
            return "ObjectNullMultiple";
        case 15:
            return "ArraySinglePrimitive";
        case 16:
            return "ArraySingleObject";
        case 17:
            return "ArraySingleString";
        case 21:
            return "MethodCall";
        case 22:
            return "MethodReturn";
        default:
            return "unknown";
    }
}

const char* binaryTypeName(uint8_t t) {
    switch (t) {
        case 0:
            return "Primitive";
        case 1:
            return "String";
        case 2:
            return "Object";
        case 3:
            return "SystemClass";
        case 4:
            return "Class";
        case 5:
            return "ObjectArray";
        case 6:
            return "StringArray";
        case 7:
            return "PrimitiveArray";
        default:
            return "unknown";
    }
}

const char* primitiveTypeName(uint8_t t) {
    switch (t) {
        case 1:
            return "Boolean";
        case 2:
            return "Byte";
        case 3:
            return "Char";
        case 5:
            return "Decimal";
        case 6:
            return "Double";
        case 7:
            return "Int16";
        case 8:
            return "Int32";
        case 9:
            return "Int64";
        case 10:
            return "SByte";
        case 11:
            return "Single";
        case 12:
            return "TimeSpan";
        case 13:
            return "DateTime";
        case 14:
            return "UInt16";
        case 15:
            return "UInt32";
        case 16:
            return "UInt64";
        case 17:
            return "Null";
        case 18:
            return "String";
        default:
            return "unknown";
    }
}

std::string describeRecord(uint8_t t) {
    return std::string(recordTypeName(t)) + " (" + hexByte(t) + ")";
}

// The offset is passed in because the cursor has usually moved past the bad field by the time it
// is judged. Callers note the position before the read, so the message points at the field's first
// byte.
[[noreturn]] void fail(const std::string& what, size_t offset) {
    throw SaveFormatError("save file: " + what + " at byte offset " + std::to_string(offset));
}

// Bounds-checked little-endian cursor over the input. Every read checks the bytes left first.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t pos() const { return pos_; }
    // Cannot wrap below zero: pos_ starts at 0 and advances only after the bytes it passes have
    // been checked against this value.
    size_t left() const { return size_ - pos_; }

    uint8_t u8(std::string_view what) {
        need(1, what);
        return data_[pos_++];
    }
    uint32_t u32(std::string_view what) {
        need(4, what);
        uint32_t v = 0;
        // The cast to 32 bits comes before the shift; without it the byte would be promoted to a
        // signed int, and a top byte of 0x80 or more would be shifted into the sign bit.
        for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return v;
    }
    int32_t i32(std::string_view what) { return static_cast<int32_t>(u32(what)); }

    // LengthPrefixedString. The length takes at most five 7-bit groups and must fit a non-negative
    // 32-bit int, as the .NET reader requires.
    std::string str(std::string_view what) {
        const size_t start = pos_;
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            const uint8_t b = u8(what);
            if (i == 4) {
                // Four groups have filled 28 bits, so the fifth may add only three more to stay
                // within 31. A fifth byte of 0x07 is the largest accepted, 0x08 would set the sign
                // bit, and a continuation flag here would ask for a sixth byte. The loop therefore
                // ends at this byte at the latest.
                if (b & 0x80) fail("length prefix of " + std::string(what) + " runs over 5 bytes", start);
                if (b > 0x07) fail("length prefix of " + std::string(what) + " is negative", start);
            }
            length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Checked before the string is built, so a damaged length of up to 2 GB is reported
        // instead of being allocated or read past the end.
        if (length > left()) {
            fail(std::string(what) + " of " + std::to_string(length) +
                     " bytes runs past the end of the file (" + std::to_string(left()) + " bytes left)",
                 start);
        }
        std::string s(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length;
        return s;
    }

  private:
    void need(size_t n, std::string_view what) {
        // Compares against the bytes left rather than adding n to the position, so the test itself
        // cannot overflow. It throws before the cursor moves.
        if (left() < n) {
            fail("file truncated: " + std::string(what) + " needs " + std::to_string(n) + " byte" +
                     (n == 1 ? "" : "s") + ", " + std::to_string(left()) + " left",
                 pos_);
        }
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Index of the member called `name`, or kMemberCount if the status record has no such member.
size_t findMember(std::string_view name) {
    size_t i = 0;
    while (i < kMemberCount && kMembers[i].name != name) ++i;
    // A result of kMemberCount is one past the table, so callers must test for it before using it
    // as an index.
    return i;
}

}  // namespace

std::vector<uint8_t> encodeSave(const SavedStatus& status) {
    Writer w;
    // Stream header: record type, root id, headers id and the two version numbers, 17 bytes in
    // all. decodeSave insists on version 1.0.
    w.u8(kRecordHeader);
    w.i32(kRootId);
    w.i32(kNoHeaders);
    w.i32(1);  // major version
    w.i32(0);  // minor version

    // The library record comes ahead of the class record that refers to it by id; decodeSave
    // accepts only library ids it has already met.
    w.u8(kRecordLibrary);
    w.i32(kLibraryId);
    w.str(kLibraryName);

    w.u8(kRecordClassWithTypes);
    w.i32(kRootId);
    w.str(kClassName);
    w.i32(static_cast<int32_t>(kMemberCount));
    for (const MemberInfo& m : kMembers) w.str(m.name);
    // The type information is two runs, not pairs: nine binary types, then nine primitive types.
    // decodeSave reads them in the same two passes.
    for (size_t i = 0; i < kMemberCount; ++i) w.u8(kBinaryTypePrimitive);
    for (const MemberInfo& m : kMembers) w.u8(m.primitive);
    // Has to be the id given to the library record above, otherwise decodeSave rejects the file as
    // naming an unknown library.
    w.i32(kLibraryId);

    for (uint32_t bits : toBits(status)) w.u32(bits);

    w.u8(kRecordMessageEnd);
    return w.take();
}

SavedStatus decodeSave(const uint8_t* data, size_t size) {
    // Size is tested before the pointer, so a null pointer with size 0 is reported as an empty
    // file.
    if (size == 0) fail("file is empty", 0);
    if (data == nullptr) fail("no data", 0);
    Reader r(data, size);

    // Stream header.
    size_t at = r.pos();
    uint8_t type = r.u8("record type");
    if (type != kRecordHeader) {
        fail("expected a SerializedStreamHeader record (0x00), found record type " + describeRecord(type),
             at);
    }
    // The root id may be any number here, as long as the class record repeats it further down. The
    // headers id after it is read only to step over its four bytes.
    const int32_t rootId = r.i32("header root id");
    r.i32("header headers id");
    at = r.pos();
    const int32_t major = r.i32("header major version");
    if (major != 1) fail("unsupported major version " + std::to_string(major) + " (expected 1)", at);
    at = r.pos();
    const int32_t minor = r.i32("header minor version");
    if (minor != 0) fail("unsupported minor version " + std::to_string(minor) + " (expected 0)", at);

    // Any number of library records, then the root object.
    std::vector<int32_t> libraries;
    for (;;) {
        at = r.pos();
        type = r.u8("record type");
        if (type == kRecordClassWithTypes) break;
        if (type != kRecordLibrary) {
            fail(
                "expected a ClassWithMembersAndTypes (0x05) or BinaryLibrary (0x0C) record, found record "
                "type " +
                    describeRecord(type),
                at);
        }
        const size_t idAt = r.pos();
        const int32_t id = r.i32("library id");
        if (id <= 0) fail("library id " + std::to_string(id) + " is not positive", idAt);
        // Ids must be unique because the class record names its library by id alone.
        for (int32_t known : libraries) {
            if (known == id) fail("library id " + std::to_string(id) + " defined twice", idAt);
        }
        r.str("library name");
        libraries.push_back(id);
    }
    // The loop ends with the position of the class record's type byte still in at. It is kept
    // because a missing member has no offset of its own to report.
    const size_t classAt = at;

    // Class info: object id, class name, member names.
    at = r.pos();
    const int32_t objectId = r.i32("object id");
    if (objectId != rootId) {
        fail("class record has object id " + std::to_string(objectId) + " but the header names root id " +
                 std::to_string(rootId),
             at);
    }
    at = r.pos();
    const std::string className = r.str("class name");
    if (className != kClassName) {
        fail("root object has class " + quoted(className) + ", expected " + quoted(kClassName), at);
    }
    at = r.pos();
    const int32_t count = r.i32("member count");
    // A negative count would skip the loop below and be reported as a missing saveHp, which would
    // hide the real cause.
    if (count < 0) fail("member count " + std::to_string(count) + " is negative", at);

    // File order of the members, as indices into kMembers. Each name must be one of the nine and appear
    // once, so the loop stops by the tenth name at the latest, whatever the count says.
    std::vector<size_t> order;
    std::array<bool, kMemberCount> seen{};
    for (int32_t i = 0; i < count; ++i) {
        at = r.pos();
        const std::string name = r.str("member name");
        const size_t m = findMember(name);
        if (m == kMemberCount)
            fail("unexpected member " + quoted(name) + " in class " + quoted(kClassName), at);
        // Refusing repeats, together with the check for missing names after the loop, leaves order
        // holding each of the nine indices exactly once. The passes below rely on that.
        if (seen[m]) fail("member " + quoted(name) + " appears twice", at);
        seen[m] = true;
        order.push_back(m);
    }
    for (size_t m = 0; m < kMemberCount; ++m) {
        if (!seen[m]) fail("member " + quoted(kMembers[m].name) + " missing from the class record", classAt);
    }

    // Member type info: binary type of each member, then the primitive type of each.
    for (size_t m : order) {
        at = r.pos();
        const uint8_t bt = r.u8("member binary type");
        // Other binary types carry different extra information or none, so the pass below can
        // expect one byte per member only because every member is known to be Primitive here.
        if (bt != kBinaryTypePrimitive) {
            fail("member " + quoted(kMembers[m].name) + " has binary type " + binaryTypeName(bt) + " (" +
                     hexByte(bt) + "), only Primitive members are stored",
                 at);
        }
    }
    for (size_t m : order) {
        at = r.pos();
        const uint8_t pt = r.u8("member primitive type");
        // Int32 and Single are both four bytes wide, so a swapped type would not upset the
        // parsing; it would turn a float's bits into a huge integer. This check prevents that.
        if (pt != kMembers[m].primitive) {
            fail("member " + quoted(kMembers[m].name) + " has primitive type " + primitiveTypeName(pt) +
                     " (" + hexByte(pt) + "), expected " + primitiveTypeName(kMembers[m].primitive) + " (" +
                     hexByte(kMembers[m].primitive) + ")",
                 at);
        }
    }
    at = r.pos();
    const int32_t libraryId = r.i32("class library id");
    bool known = false;
    // With no library record the list is empty and nothing matches, so a file needs at least one
    // even though the loop above would let it pass without.
    for (int32_t id : libraries) known = known || id == libraryId;
    if (!known) fail("class record refers to unknown library id " + std::to_string(libraryId), at);

    // Member values: all nine are 4-byte primitives, inline in file order.
    MemberBits bits{};
    // The values arrive in file order but land at their kMembers index. If the file lists saveY
    // first, its four bytes go to bits[8], where fromBits expects them.
    for (size_t m : order) bits[m] = r.u32("value of " + std::string(kMembers[m].name));

    at = r.pos();
    type = r.u8("record type");
    if (type != kRecordMessageEnd) {
        fail("expected a MessageEnd record (0x0B) after the member values, found record type " +
                 describeRecord(type),
             at);
    }
    // Whatever follows the end record is not part of the message: the values before it are whole,
    // and the format's own reader stops there too.
    return fromBits(bits);
}

// Stops at the first bad value and names the member instead of a byte offset, since the structure
// has already been accepted. A default SavedStatus fails here, its saveHp being 0; encodeSave
// makes no such check, so it would write a file that readSave refuses.
void checkSavedValues(const SavedStatus& s) {
    auto bad = [](const std::string& what) { throw SaveFormatError("save file: " + what); };
    if (s.saveHp < 1) bad("hit-point level saveHp is " + std::to_string(s.saveHp) + ", below 1");
    if (s.saveDano < 1) bad("damage level saveDano is " + std::to_string(s.saveDano) + ", below 1");
    if (s.saveHighscore < 0)
        bad("banked points saveHighscore are " + std::to_string(s.saveHighscore) + ", below 0");
    const std::pair<const char*, int32_t> switches[] = {{"saveExtraLife", s.saveExtraLife},
                                                        {"saveBonusScore", s.saveBonusScore},
                                                        {"saveDrones", s.saveDrones},
                                                        {"saveDronesF", s.saveDronesF}};
    for (auto [name, v] : switches)
        if (v != 0 && v != 1)
            bad(std::string("switch ") + name + " is " + std::to_string(v) + ", not 0 or 1");
    // Needed because the raw bit copy carries NaN and infinity through decoding unchanged.
    if (!std::isfinite(s.saveX) || !std::isfinite(s.saveY)) bad("the ship's position is not a finite number");
}

// Throws SaveFormatError for bad structure and bad values alike, so a caller can handle both the
// same way.
SavedStatus readSave(const uint8_t* data, size_t size) {
    SavedStatus s = decodeSave(data, size);
    checkSavedValues(s);
    return s;
}

}  // namespace aw
