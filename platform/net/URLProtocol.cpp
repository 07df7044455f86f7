/*
 * Keeps one process-wide list of handler classes behind a mutex and picks from it the class for a
 * request. Registering inserts at the front and lookup walks from the front, so a later class can
 * take requests away from an earlier one.
 */
#include "platform/net/URLProtocol.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/SharedInstance.h"
#include "platform/net/HTTPURLProtocol.h"

namespace net {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<URLProtocol::Class> classes;  // the last registered first

    Registry() {
        ns::registerSharedInstanceReset([this] {
            // Declared outside the locked block: the descriptors, with whatever their functions
            // captured, are destroyed after the mutex is released.
            std::vector<URLProtocol::Class> old;
            {
                std::lock_guard lock(mutex);
                old.swap(classes);
            }
        });
    }
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

URLProtocol::URLProtocol(URLRequest request, std::weak_ptr<URLProtocolClient> client)
    : request_(std::move(request)), client_(std::move(client)) {}

bool URLProtocol::registerClass(Class protocolClass) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Erasing first keeps names unique: after A then B the list is B, A; registering A again gives
    // A, B.
    std::erase_if(r.classes, [&](const Class& c) { return c.name == protocolClass.name; });
    r.classes.insert(r.classes.begin(), std::move(protocolClass));
    return true;
}

void URLProtocol::unregisterClass(std::string_view name) {
    Registry& r = registry();
    // Outlives the lock, so the removed descriptors are destroyed with the mutex free. An unknown
    // name removes nothing.
    std::vector<Class> removed;
    {
        std::lock_guard lock(r.mutex);
        for (auto it = r.classes.begin(); it != r.classes.end();) {
            if (it->name == name) {
                removed.push_back(std::move(*it));
                it = r.classes.erase(it);
            } else {
                ++it;
            }
        }
    }
}

std::vector<std::string> URLProtocol::registeredClassNames() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> names;
    for (const auto& c : r.classes) names.push_back(c.name);
    return names;
}

std::optional<URLProtocol::Class> URLProtocol::classForRequest(const URLRequest& request) {
    std::vector<Class> classes;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        classes = r.classes;
    }
    // Asked outside the lock: a class operation may register or look up classes itself.
    for (auto& c : classes) {
        // A descriptor without this function is passed over. Moving out is fine because the list
        // is a local copy.
        if (c.canInitWithRequest && c.canInitWithRequest(request)) return std::move(c);
    }
    // Asked last, so a registered class can take over http requests.
    if (HTTPURLProtocol::canInitWithRequest(request)) return classOf<HTTPURLProtocol>();
    return std::nullopt;
}

}  // namespace net
