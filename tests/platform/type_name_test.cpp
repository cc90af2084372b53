/*
 * Checks that platform::readableTypeName agrees with the C++ ABI demangler on plain and namespaced
 * classes, and hands back unchanged any name outside that simple form.
 */
#include "platform/core/type_name.h"

#include "platform/core/object.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

// Named namespaces: an anonymous one has a name of its own in both forms.
namespace type_name_fixture {
struct Plain {};
namespace inner {
struct Nested {};
}  // namespace inner
template <class T>
struct Holder {};
}  // namespace type_name_fixture

namespace {

using namespace type_name_fixture;

std::string libraryName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so std::free must release it; the returned
    // string copies the text first.
    std::unique_ptr<char, decltype(&std::free)> d(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                  &std::free);
    return status == 0 && d ? d.get() : type.name();
}

}  // namespace

TEST(ReadableTypeName, ReadsPlainAndNamespacedClassesAsTheLibraryDemanglerDoes) {
    for (const std::type_info* type :
         {&typeid(Plain), &typeid(inner::Nested), &typeid(platform::Component)}) {
        SCOPED_TRACE(type->name());
        EXPECT_EQ(platform::readableTypeName(type->name()), libraryName(*type));
    }
    // A literal is needed too: if both sides fell back to the raw name, the comparisons above
    // would still pass.
    EXPECT_EQ(platform::readableTypeName(typeid(platform::Component).name()), "platform::Component");
}

TEST(ReadableTypeName, GivesBackWhatItCannotRead) {
    // Lengths must match the text: "3ab" promises three characters but has two. The last number is
    // 2^64 + 1, which would wrap to 1 in 64 bits and wrongly accept "x".
    const std::vector<std::string> unread = {
        typeid(Holder<int>).name(),  // a template
        "",
        "N",
        "NE",
        "N2awE7",
        "N2aw5ShipE",
        "3ab",
        "x",
        "0",
        "N99aE",
        "N2aw4ShipEx",
        "18446744073709551617x",
    };
    for (const std::string& name : unread) EXPECT_EQ(platform::readableTypeName(name), name) << name;
    EXPECT_EQ(platform::readableTypeName("N2aw11ShipControlE"), "aw::ShipControl");
    EXPECT_EQ(platform::readableTypeName("5Mover"), "Mover");
}
