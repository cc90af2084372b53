/*
 * Holds the save codec to a fixed layout of 274 bytes and to exact error reports. One test spells
 * the bytes out by hand. Message then builds the same layout member by member, is proved equal to
 * the writer's output, and is altered one detail at a time into files that must either decode to
 * the same record or be refused with a reason and an offset. Offsets are written as plain numbers,
 * so a change to a name or a record length moves nearly all of them. Value rules are separate:
 * decodeSave checks the format, readSave the values too.
 */
#include "state/save_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using aw::SavedStatus;
using Bytes = std::vector<uint8_t>;

// 70 bytes long, which gives the length byte 0x46 at offset 22 and puts the class record at 93.
constexpr std::string_view kLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// Both types take four bytes, so one 32-bit value per member serves for either.
constexpr uint8_t kInt32 = 0x08, kSingle = 0x0B;

// Copies the bits unchanged, so floats can be stored and compared exactly: -0.0 and 0.0 are equal
// as floats but differ here.
uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Lowest byte first whatever the host's byte order: -7 is 0xFFFFFFF9 and becomes F9 FF FF FF.
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The caller must leave four bytes from at. The top byte is widened to unsigned before its shift,
// because as a promoted int a byte of 0x80 or more would reach the sign bit.
uint32_t get32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// LengthPrefixedString with a 7-bit variable-length byte count.
void putStr(Bytes& b, std::string_view s) {
    size_t n = s.size();
    // Seven bits a byte, lowest first, with the high bit saying that more follow: 70 is the single
    // byte 46, while 300 becomes AC 02. The cast drops the bits above the low eight.
    for (; n >= 0x80; n >>= 7) b.push_back(static_cast<uint8_t>(n | 0x80));
    b.push_back(static_cast<uint8_t>(n));
    b.insert(b.end(), s.begin(), s.end());
}

void append(Bytes& b, std::initializer_list<uint8_t> bytes) {
    b.insert(b.end(), bytes);
}

// Works on its own copy, so the caller's bytes stay as they were. Offsets before at keep their
// meaning; later ones shift by the difference in length.
Bytes splice(Bytes b, size_t at, size_t removed, std::initializer_list<uint8_t> inserted) {
    b.erase(b.begin() + at, b.begin() + at + removed);
    b.insert(b.begin() + at, inserted);
    return b;
}

// Keeps the length, so every other offset still holds.
Bytes withByte(Bytes b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
}

SavedStatus decode(const Bytes& b) {
    return aw::decodeSave(b.data(), b.size());
}

// Builds save messages member by member, so tests can make files the game itself never writes
// (reordered, mistyped, missing members...). By default it yields what the game writes for `values`.
struct Member {
    std::string name;
    uint8_t primitive;
    // The raw 32 bits as stored, for ints and floats alike.
    uint32_t value;
    // 0x00 marks a primitive, the one kind the reader accepts here.
    uint8_t binaryType = 0x00;
};

// The order is the writer's own, and tests index into it: 0 is saveHp, 5 saveDrones, 7 saveX and 8
// saveY.
std::vector<Member> membersFor(const SavedStatus& s) {
    return {{"saveHp", kInt32, static_cast<uint32_t>(s.saveHp)},
            {"saveDano", kInt32, static_cast<uint32_t>(s.saveDano)},
            {"saveHighscore", kInt32, static_cast<uint32_t>(s.saveHighscore)},
            {"saveExtraLife", kInt32, static_cast<uint32_t>(s.saveExtraLife)},
            {"saveBonusScore", kInt32, static_cast<uint32_t>(s.saveBonusScore)},
            {"saveDrones", kInt32, static_cast<uint32_t>(s.saveDrones)},
            {"saveDronesF", kInt32, static_cast<uint32_t>(s.saveDronesF)},
            {"saveX", kSingle, bitsOf(s.saveX)},
            {"saveY", kSingle, bitsOf(s.saveY)}};
}

// All nine values differ, so two swapped fields cannot go unnoticed. Several, such as hp -7, break
// the value rules, so this record passes decodeSave but not readSave.
const SavedStatus kDistinct{-7, 42, 123456, 0, -1, 3, std::numeric_limits<int32_t>::min(), -2.75f, 6.4e7f};

struct Message {
    std::vector<std::pair<int32_t, std::string>> libraries{{2, std::string(kLibrary)}};
    std::string className = "GameManager+Status";
    std::vector<Member> members = membersFor(kDistinct);
    // Must name one of the libraries above for the class record to be accepted.
    int32_t libraryId = 2;

    // The members are written in columns: all names, all binary types, all primitive types, the
    // library id, then all values. A reader must therefore remember the names and types to place a
    // value. The count follows the vector, so adding or removing a member stays consistent.
    Bytes build() const {
        Bytes b;
        // The 17-byte header: record type 0, root id 1, header id -1, major version 1 and minor
        // version 0.
        append(b, {0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0});
        for (const auto& [id, name] : libraries) {
            b.push_back(0x0C);
            put32(b, static_cast<uint32_t>(id));
            putStr(b, name);
        }
        // The object id 1 has to equal the root id in the header.
        append(b, {0x05, 1, 0, 0, 0});
        putStr(b, className);
        put32(b, static_cast<uint32_t>(members.size()));
        for (const Member& m : members) putStr(b, m.name);
        for (const Member& m : members) b.push_back(m.binaryType);
        for (const Member& m : members) b.push_back(m.primitive);
        put32(b, static_cast<uint32_t>(libraryId));
        for (const Member& m : members) put32(b, m.value);
        // The end record. It has the same number as kSingle but another meaning.
        b.push_back(0x0B);
        return b;
    }
};

// The floats are compared by their bits, so a lost sign of zero counts as a difference.
void expectSame(const SavedStatus& want, const SavedStatus& got) {
    EXPECT_EQ(want.saveHp, got.saveHp);
    EXPECT_EQ(want.saveDano, got.saveDano);
    EXPECT_EQ(want.saveHighscore, got.saveHighscore);
    EXPECT_EQ(want.saveExtraLife, got.saveExtraLife);
    EXPECT_EQ(want.saveBonusScore, got.saveBonusScore);
    EXPECT_EQ(want.saveDrones, got.saveDrones);
    EXPECT_EQ(want.saveDronesF, got.saveDronesF);
    EXPECT_EQ(bitsOf(want.saveX), bitsOf(got.saveX));
    EXPECT_EQ(bitsOf(want.saveY), bitsOf(got.saveY));
}

TEST(SaveFile, NewSaveIsExactly274KnownBytes) {
    // Assembled piece by piece, checking each piece lands at its fixed offset.
    Bytes want;
    append(want, {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00});
    ASSERT_EQ(want.size(), 17u);
    append(want, {0x0C, 0x02, 0x00, 0x00, 0x00, 0x46});
    const char lib[] = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    // The array includes a terminating zero that the file does not have, hence the minus one.
    want.insert(want.end(), lib, lib + sizeof lib - 1);
    // 17 for the header, then 1 for the record type, 4 for the id, 1 for the length and 70 for the
    // name.
    ASSERT_EQ(want.size(), 93u);
    append(want, {0x05, 0x01, 0x00, 0x00, 0x00, 0x12});
    const char cls[] = "GameManager+Status";
    want.insert(want.end(), cls, cls + sizeof cls - 1);
    ASSERT_EQ(want.size(), 117u);
    append(want, {0x09, 0x00, 0x00, 0x00});
    ASSERT_EQ(want.size(), 121u);
    for (const char* name : {"saveHp", "saveDano", "saveHighscore", "saveExtraLife", "saveBonusScore",
                             "saveDrones", "saveDronesF", "saveX", "saveY"}) {
        // Each of these names is shorter than 128 bytes, so its length fits in one byte.
        want.push_back(static_cast<uint8_t>(std::strlen(name)));
        want.insert(want.end(), name, name + std::strlen(name));
    }
    // The nine names have 85 characters and nine length bytes: 121 + 94 = 215.
    ASSERT_EQ(want.size(), 215u);
    want.insert(want.end(), 9, 0x00);
    ASSERT_EQ(want.size(), 224u);
    append(want, {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0B, 0x0B});
    ASSERT_EQ(want.size(), 233u);
    append(want, {0x02, 0x00, 0x00, 0x00});
    ASSERT_EQ(want.size(), 237u);
    // Nine values of four bytes and the end byte make 37, which takes 237 to 274. The last two
    // values are 0.f, whose bits are all zero.
    const Bytes tail = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B};
    want.insert(want.end(), tail.begin(), tail.end());
    ASSERT_EQ(want.size(), 274u);

    const Bytes got = aw::encodeSave(SavedStatus{1, 1, 0, 1, 1, 1, 1, 0.f, 0.f});
    EXPECT_EQ(got.size(), aw::kSaveFileSize);
    EXPECT_EQ(got, want);
    ASSERT_EQ(got.size(), 274u);
    EXPECT_EQ(Bytes(got.begin() + 237, got.end()), tail);
}

TEST(SaveFile, ValuesSitAtTheirOffsetsAndRoundTrip) {
    const Bytes file = aw::encodeSave(kDistinct);
    ASSERT_EQ(file.size(), 274u);
    const std::vector<Member> members = membersFor(kDistinct);
    for (size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(members[i].name);
        // The values have no gaps between them: saveX, at index 7, starts at 237 + 28 = 265.
        EXPECT_EQ(get32(file, 237 + 4 * i), members[i].value);
    }
    EXPECT_EQ(get32(file, 237), 0xFFFFFFF9u);  // -7, two's complement, little-endian
    EXPECT_EQ(get32(file, 265), 0xC0300000u);  // -2.75f
    EXPECT_EQ(file[273], 0x0B);
    expectSame(kDistinct, decode(file));

    // Every float bit survives, including negative zero and extreme ints.
    const SavedStatus edge{std::numeric_limits<int32_t>::max(),     -1, -100, 1, 1, 1, 1, -0.0f,
                           std::numeric_limits<float>::denorm_min()};
    // Goes through the format alone; a dano of -1 would not pass the value rules.
    expectSame(edge, decode(aw::encodeSave(edge)));
}

TEST(SaveFile, TestBuilderMatchesTheWriter) {
    // The rejection and variant cases below are near-misses of this builder's output.
    EXPECT_EQ(Message{}.build(), aw::encodeSave(kDistinct));
}

// Members are matched by name and the class by its library id, so neither order nor library text
// matters. In the padded case the length 18, normally 12, is written 92 80 00: 18 with a
// continuation bit, then two groups of zero.
TEST(SaveFile, AcceptsOtherLayoutsOfTheSameRecord) {
    Message reordered;
    // Name, types and value move together in a Member, so the file stays consistent and starts
    // with the floats.
    std::reverse(reordered.members.begin(), reordered.members.end());
    Message shuffled;
    // Puts a float among the ints, so a reader that assumed seven ints followed by two floats
    // would fail.
    std::swap(shuffled.members[0], shuffled.members[8]);
    std::swap(shuffled.members[3], shuffled.members[7]);
    Message otherLibraries;
    // The class refers to the middle one of three, and the 300-byte name needs a length of two
    // bytes.
    otherLibraries.libraries = {{5, "Some.Other.Library"}, {7, std::string(300, 'L')}, {9, ""}};
    otherLibraries.libraryId = 7;
    // A length prefix written with more 7-bit groups than needed is still the same length.
    const Bytes paddedLength = splice(Message{}.build(), 98, 1, {0x92, 0x80, 0x00});

    struct Case {
        const char* label;
        Bytes input;
    };
    const Case cases[] = {{"reversed members", reordered.build()},
                          {"shuffled members", shuffled.build()},
                          {"other and long library names", otherLibraries.build()},
                          {"non-minimal length prefix", paddedLength}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A variant equal to the writer's own output would prove nothing.
        EXPECT_NE(c.input, aw::encodeSave(kDistinct));
        // Caught here so that a refusal is reported with its reason and the remaining cases still
        // run.
        try {
            expectSame(kDistinct, decode(c.input));
        } catch (const aw::SaveFormatError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(SaveFile, RejectsMalformedFilesWithWhereAndWhy) {
    const Bytes good = Message{}.build();
    // Takes the first n bytes, so n must not exceed the 274 of the whole file.
    auto truncated = [&](size_t n) { return Bytes(good.begin(), good.begin() + n); };
    // Hands the members to the edit and builds afterwards, so the member count and columns fit the
    // edited list and only the intended detail is wrong.
    auto withMembers = [](auto edit) {
        Message m;
        edit(m.members);
        return m.build();
    };
    Message wrongClass;
    wrongClass.className = "GameManager+Stats";
    Message unknownLibrary;
    // Only library 2 is defined, so the class points at nothing.
    unknownLibrary.libraryId = 3;
    Message twiceLibrary;
    // The first record ends after 17 + 7 = 24 bytes, so the repeated id lies at 25, behind its
    // record type.
    twiceLibrary.libraries = {{2, "A"}, {2, "B"}};

    struct Case {
        const char* label;
        Bytes input;
        std::string why;
        // Where the refused item begins, not where the data ran out: a file cut at 250 is reported
        // at 249, the start of the four bytes of saveExtraLife (237 + 12).
        size_t offset;
    };
    // Offsets come from the layout: binary types start at 215 and primitive types at 224, so
    // saveDrones fails at 215 + 5 and saveX at 224 + 7. A name is reported at its length byte, the
    // last one at 215 - 6 = 209. The length E8 07 stands for 104 + 7 * 128 = 1000, and FF FF FF FF
    // 0F fills all 32 bits, which reads as -1.
    const Case cases[] = {
        {"empty", {}, "empty", 0},
        {"truncated to 1", truncated(1), "truncated: header root id", 1},
        {"truncated to 17", truncated(17), "truncated: record type", 17},
        {"truncated inside library name", truncated(50), "library name of 70 bytes runs past the end", 22},
        {"truncated to 236", truncated(236), "truncated: class library id", 233},
        {"truncated inside values", truncated(250), "truncated: value of saveExtraLife", 249},
        {"truncated to 273", truncated(273), "truncated: record type", 273},
        {"PNG file",
         {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52},
         "expected a SerializedStreamHeader",
         0},
        {"wrong major version", withByte(good, 9, 2), "major version 2", 9},
        {"system class record instead of library", withByte(good, 17, 0x04),
         "found record type SystemClassWithMembersAndTypes (0x04)", 17},
        {"library defined twice", twiceLibrary.build(), "library id 2 defined twice", 25},
        {"object id is not the root", withByte(good, 94, 3), "object id 3", 94},
        {"wrong root class", wrongClass.build(), "class 'GameManager+Stats'", 98},
        {"class name length runs past the end", splice(good, 98, 1, {0xE8, 0x07}),
         "class name of 1000 bytes runs past the end", 98},
        {"over-long length prefix", splice(good, 98, 1, {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
         "runs over 5 bytes", 98},
        {"negative length prefix", splice(good, 98, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), "is negative", 98},
        {"negative member count", splice(good, 117, 4, {0xFF, 0xFF, 0xFF, 0xFF}), "member count -1", 117},
        {"missing member", withMembers([](auto& ms) { ms.pop_back(); }), "'saveY' missing", 93},
        {"duplicated member", withMembers([](auto& ms) { ms.back().name = "saveHp"; }),
         "'saveHp' appears twice", 209},
        {"extra member", withMembers([](auto& ms) {
             // A tenth member, whose name begins where the nine known names end.
             ms.push_back({"saveZ", kInt32, 0});
         }),
         "unexpected member 'saveZ'", 215},
        {"float member stored as Int32", withMembers([](auto& ms) { ms[7].primitive = kInt32; }),
         "'saveX' has primitive type Int32 (0x08), expected Single (0x0B)", 231},
        {"int member stored as Double", withMembers([](auto& ms) { ms[0].primitive = 0x06; }),
         "'saveHp' has primitive type Double (0x06)", 224},
        {"non-primitive member", withMembers([](auto& ms) { ms[5].binaryType = 0x01; }),
         "'saveDrones' has binary type String (0x01)", 220},
        {"unknown library id", unknownLibrary.build(), "unknown library id 3", 233},
        {"no MessageEnd", withByte(good, 273, 0x0C), "expected a MessageEnd", 273},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            decode(c.input);
            ADD_FAILURE() << "accepted";
        } catch (const aw::SaveFormatError& e) {
            // The message must contain both the reason and the offset; they are checked apart, so
            // a failure shows which one is off.
            const std::string msg = e.what();
            EXPECT_NE(msg.find(c.why), std::string::npos) << msg;
            EXPECT_NE(msg.find("at byte offset " + std::to_string(c.offset)), std::string::npos) << msg;
        }
    }
}

TEST(SaveFile, DamagedFilesNeverReadOutOfBounds) {
    // Run under AddressSanitizer: each prefix and each single-bit flip either parses or is rejected
    // with a SaveFormatError; nothing else may escape.
    const Bytes good = aw::encodeSave(kDistinct);
    // Stops one short of the full length, which is the one prefix that must decode.
    for (size_t n = 0; n < good.size(); ++n) {
        const Bytes prefix(good.begin(), good.begin() + n);  // exact-size copy, so overreads are caught
        EXPECT_THROW(decode(prefix), aw::SaveFormatError) << "length " << n;
    }
    for (size_t at = 0; at < good.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes damaged = good;
            damaged[at] ^= static_cast<uint8_t>(1 << bit);
            // The 36 bytes of the nine values. Any bits are acceptable there, since the format
            // does not judge values.
            const bool inValues = at >= 237 && at < 273;
            try {
                const SavedStatus s = decode(damaged);
                // A flipped value bit must decode and come back when written again. A flip
                // elsewhere may still decode, for example in the library name, but then the writer
                // puts its standard bytes back and the result differs from the damaged file.
                EXPECT_EQ(aw::encodeSave(s) == damaged, inValues) << "offset " << at << " bit " << bit;
            } catch (const aw::SaveFormatError&) {
                EXPECT_FALSE(inValues) << "value byte at offset " << at << " bit " << bit << " rejected";
            }
        }
    }
}

TEST(SaveFile, BytesAfterTheEndRecordAreIgnored) {
    const Bytes good = aw::encodeSave(kDistinct);
    // The tails include a second end byte and one longer than the save itself; reading stops at
    // the first end record, at offset 273.
    for (Bytes tail : {Bytes{0x00}, Bytes{0x0B}, Bytes(300, 0xFF)}) {
        Bytes longer = good;
        longer.insert(longer.end(), tail.begin(), tail.end());
        EXPECT_EQ(aw::encodeSave(decode(longer)), good) << tail.size() << " bytes after the end";
    }
}

TEST(SaveFile, ValuesTheGameNeverSavesAreRejected) {
    // Sits on the edges of what is allowed: levels of 1, a highscore of 0, switches of both kinds
    // and a negative coordinate.
    const SavedStatus fine{1, 1, 0, 0, 1, 0, 1, -2.5f, 7.f};
    EXPECT_NO_THROW(aw::checkSavedValues(fine));
    struct Case {
        const char* label;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*spoil)(SavedStatus&);
        const char* why;
    };
    const Case cases[] = {
        {"hp 0", [](SavedStatus& s) { s.saveHp = 0; }, "saveHp is 0"},
        {"dano negative", [](SavedStatus& s) { s.saveDano = -3; }, "saveDano is -3"},
        {"highscore negative", [](SavedStatus& s) { s.saveHighscore = -1; }, "saveHighscore are -1"},
        {"switch 2", [](SavedStatus& s) { s.saveDrones = 2; }, "saveDrones is 2"},
        {"switch -1", [](SavedStatus& s) { s.saveExtraLife = -1; }, "saveExtraLife is -1"},
        {"x NaN", [](SavedStatus& s) { s.saveX = std::nanf(""); }, "position"},
        {"y infinite", [](SavedStatus& s) { s.saveY = INFINITY; }, "position"},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so exactly one value is wrong at a time.
        SavedStatus s = fine;
        c.spoil(s);
        const Bytes bytes = aw::encodeSave(s);
        EXPECT_NO_THROW(decode(bytes)) << c.label << ": the format itself is whole";
        try {
            // The same bytes that decode accepted must now be refused, which places the value
            // check in readSave.
            aw::readSave(bytes.data(), bytes.size());
            ADD_FAILURE() << c.label << " accepted";
        } catch (const aw::SaveFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
}

}  // namespace
