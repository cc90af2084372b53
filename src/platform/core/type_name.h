#pragma once
// A class's readable name from its compiler-made (Itanium C++ ABI) name, for error lines.
#include <string>
#include <string_view>

namespace platform {

// "N2aw11ShipControlE" gives "aw::ShipControl", "5Mover" gives "Mover": the plain and namespaced
// class names every component has. Any other form (templates, local classes) comes back as given.
std::string readableTypeName(std::string_view mangled);

}  // namespace platform
