/*
 * Keeps one program-wide table of templates by path and one of data objects by folder, filled by
 * the register calls and read by the load calls. Data objects are held as untyped shared pointers
 * beside a type index, which is compared before a pointer is cast back to its type. Nothing here
 * locks, so calls that change the tables must not overlap with others on another thread.
 */
#include "platform/io/resources.h"

#include <map>

namespace platform {

namespace {

struct Store {
    std::map<std::string, Template> templates;
    std::map<std::string, std::vector<Resources::Entry>> folders;
};

// Built on first use, so a registration made during static initialisation already finds it ready.
Store& store() {
    static Store s;
    return s;
}

}  // namespace

void Resources::registerTemplate(const std::string& path, Template t) {
    if (!t) throw ResourceError("template \"" + path + "\": no template given");
    store().templates[path] = std::move(t);
}

Template Resources::loadTemplate(const std::string& path) {
    auto& all = store().templates;
    auto it = all.find(path);
    if (it == all.end()) throw ResourceError("no template in the resources at \"" + path + "\"");
    return it->second;
}

bool Resources::hasTemplate(const std::string& path) {
    return store().templates.count(path) != 0;
}

void Resources::registerRaw(const std::string& folder, const std::string& name, std::type_index type,
                            std::shared_ptr<void> object) {
    if (!object) throw ResourceError("data object \"" + folder + "/" + name + "\": no object given");
    auto& list = store().folders[folder];
    for (Entry& e : list)
        if (e.name == name) {
            e.type = type;
            e.object = std::move(object);
            return;
        }
    list.push_back({name, type, std::move(object)});
}

// The reference points into the table; registering into the same folder while walking it can move
// the entries.
const std::vector<Resources::Entry>& Resources::entries(const std::string& folder) {
    static const std::vector<Entry> kNone;
    auto& all = store().folders;
    auto it = all.find(folder);
    return it == all.end() ? kNone : it->second;
}

std::shared_ptr<void> Resources::findRaw(const std::string& path, std::type_index type) {
    // Splits at the last slash: "A/B/c" looks for "c" in folder "A/B".
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const Entry& e : entries(folder))
        if (e.name == name) {
            if (e.type != type) throw ResourceError("the data object at \"" + path + "\" is of another type");
            return e.object;
        }
    throw ResourceError("no data object in the resources at \"" + path + "\"");
}

void Resources::clear() {
    store().templates.clear();
    store().folders.clear();
}

}  // namespace platform
