/*
 * Registers templates and shared objects in a process-wide store, reads them back by path or by
 * folder, and separately checks a parser for HTML colour text. An object goes in under a folder
 * and a name and comes out as folder/name, or with the folder's other objects of its type. The
 * store is reached through static calls, so the fixture clears it on both sides of a test.
 */
#include "platform/io/resources.h"

#include <gtest/gtest.h>

#include "platform/render/color.h"

using namespace platform;

namespace {

struct Record {
    int id = 0;
    int progress = 0;
};

class ResourcesTest : public ::testing::Test {
  protected:
    ResourcesTest() { Resources::clear(); }
    ~ResourcesTest() override { Resources::clear(); }
};

TEST_F(ResourcesTest, TemplatesLoadByPathAndMissingOnesFailClearly) {
    Template boom = makeTemplate(ObjectDef("Explosion"));
    Resources::registerTemplate("Prefabs/Explosion", boom);
    EXPECT_EQ(Resources::loadTemplate("Prefabs/Explosion"), boom);
    EXPECT_EQ(Resources::loadTemplate("Prefabs/Explosion"), boom);
    try {
        // One letter short of the registered path. The error has to quote the path as it was asked
        // for, so a misspelling can be found from the message alone.
        Resources::loadTemplate("Prefabs/Explosin");
        FAIL() << "an unknown path loaded";
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Prefabs/Explosin\""), std::string::npos) << e.what();
    }
}

TEST_F(ResourcesTest, FolderLoadsGiveTheSameObjectsInRegistrationOrder) {
    for (int id : {0, 1, 2}) {
        std::string name = "A";
        name += std::to_string(id);
        Resources::registerObject("Achievements", name, std::make_shared<Record>(Record{id, 0}));
    }
    // Shares the folder but not the type: loadAll<Record> passes over it and still returns 3,
    // while asking for it by name as a Record throws.
    Resources::registerObject("Achievements", "note", std::make_shared<std::string>("not a record"));

    auto first = Resources::loadAll<Record>("Achievements");
    ASSERT_EQ(first.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first[i]->id, i);
    // Written through the first result and read through the second, which shows that loads share
    // the object instead of copying it.
    first[1]->progress = 45;
    auto second = Resources::loadAll<Record>("Achievements");
    EXPECT_EQ(second, first);
    EXPECT_EQ(second[1]->progress, 45);
    EXPECT_EQ(Resources::load<Record>("Achievements/A2"), first[2]);

    // Registering a name again replaces that object in its place.
    Resources::registerObject("Achievements", "A1", std::make_shared<Record>(Record{7, 0}));
    EXPECT_EQ(Resources::loadAll<Record>("Achievements")[1]->id, 7);

    EXPECT_TRUE(Resources::loadAll<Record>("Nothing").empty());
    EXPECT_THROW(Resources::load<Record>("Achievements/A9"), ResourceError);
    EXPECT_THROW(Resources::load<Record>("Achievements/note"), ResourceError);
}

TEST(HtmlColor, ParsesHexAndNamesAndRejectsTheRest) {
    // An empty optional counts as no match, so a rejected text fails here without being
    // dereferenced.
    auto near = [](std::optional<Color> c, Color want) {
        return c && std::abs(c->r - want.r) < 1e-6f && std::abs(c->g - want.g) < 1e-6f &&
               std::abs(c->b - want.b) < 1e-6f && std::abs(c->a - want.a) < 1e-6f;
    };
    struct Good {
        const char* text;
        Color want;
    };
    for (const Good& g : std::initializer_list<Good>{
             {"#E83838", {232 / 255.f, 56 / 255.f, 56 / 255.f, 1.f}},
             {"#1cc046", {28 / 255.f, 192 / 255.f, 70 / 255.f, 1.f}},
             {"#FF000080", {1.f, 0.f, 0.f, 128 / 255.f}},
             {"red", {1.f, 0.f, 0.f, 1.f}},
             {"Green", {0.f, 128 / 255.f, 0.f, 1.f}},
             {"GREY", {128 / 255.f, 128 / 255.f, 128 / 255.f, 1.f}},
             {"gray", {128 / 255.f, 128 / 255.f, 128 / 255.f, 1.f}},
             {"clear", {0.f, 0.f, 0.f, 0.f}},
         })
        EXPECT_TRUE(near(parseHtmlColor(g.text), g.want)) << g.text;
    // These cover a missing #, 5, 7 and 9 digits, a non-hex digit, spaces at either end, and a
    // known name with extra letters.
    for (const char* bad : {"", "#", "E83838", "#E8383", "#E838380", "#E83838FF0", "#G83838", " #E83838",
                            "#E83838 ", "purple!", "reds"})
        EXPECT_FALSE(parseHtmlColor(bad).has_value()) << '"' << bad << '"';
}

}  // namespace
