#pragma once
// The game's resources, addressed by path as if they were files of a resources folder:
// templates ("Prefabs/Explosion") and data objects grouped in folders ("Achievements").
// The game registers them at start-up; loading hands out the same shared objects on every
// call, so two loaders see (and change) the same records.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/template.h"

namespace platform {

// Raised when a path names no registered resource.
class ResourceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Resources {
  public:
    // ---- templates ----------------------------------------------------------------------
    // Registers (or replaces) the template at `path`.
    static void registerTemplate(const std::string& path, Template t);
    // The template at `path`; throws ResourceError for an unknown path.
    static Template loadTemplate(const std::string& path);
    static bool hasTemplate(const std::string& path);

    // ---- data objects -------------------------------------------------------------------
    // Puts `object` into `folder` under `name`. A folder keeps its objects in the order they
    // were first registered; registering a name again replaces that object in place.
    template <class T>
    static void registerObject(const std::string& folder, const std::string& name,
                               std::shared_ptr<T> object) {
        registerRaw(folder, name, std::type_index(typeid(T)),
                    std::static_pointer_cast<void>(std::move(object)));
    }
    // Every object of type T in `folder`, in the folder's order (empty for an unknown folder,
    // as an empty folder would be). Objects of other types in the folder are left out.
    template <class T>
    static std::vector<std::shared_ptr<T>> loadAll(const std::string& folder) {
        std::vector<std::shared_ptr<T>> out;
        for (const Entry& e : entries(folder))
            if (e.type == std::type_index(typeid(T))) out.push_back(std::static_pointer_cast<T>(e.object));
        return out;
    }
    // The object "folder/name" of type T; throws ResourceError when there is none.
    template <class T>
    static std::shared_ptr<T> load(const std::string& path) {
        return std::static_pointer_cast<T>(findRaw(path, std::type_index(typeid(T))));
    }

    // Forgets everything (tests).
    static void clear();

    // One object of a folder, as stored.
    struct Entry {
        std::string name;
        std::type_index type;
        std::shared_ptr<void> object;
    };

  private:
    static void registerRaw(const std::string& folder, const std::string& name, std::type_index type,
                            std::shared_ptr<void> object);
    static const std::vector<Entry>& entries(const std::string& folder);
    static std::shared_ptr<void> findRaw(const std::string& path, std::type_index type);
};

}  // namespace platform
