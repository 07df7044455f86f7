#pragma once
// ns::ClassRegistry: class lookup by name, the stand-in for looking a class up from a string.
// Only registered names resolve; anything else gives nil, never an arbitrary type.
// Thread-safe. Registration is explicit (`registerClass<T>()`), usually from a class's own
// `registerClasses()` function or a static registrar in the class's source file.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"

namespace ns {

class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;

    static ClassRegistry& shared();

    // Registers (or replaces) the factory of a class name.
    void registerFactory(std::string name, Factory factory);
    template <class T>
    void registerClass() {
        registerFactory(T::staticClassName(), [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); });
    }
    bool contains(std::string_view name) const;
    // A new default-constructed instance of the named class, or nil when the name is unknown.
    std::shared_ptr<Object> make(std::string_view name) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Factory, std::less<>> factories_;
};

// Registers T when the program starts: `static ns::ClassRegistrar<KPLNews> registrar;` in a source file
// that is always linked (a static registrar in an unreferenced object file of a static library is dropped).
template <class T>
struct ClassRegistrar {
    ClassRegistrar() { ClassRegistry::shared().registerClass<T>(); }
};

}  // namespace ns
