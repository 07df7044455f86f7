#pragma once
// ns::NotificationCenter: named notifications delivered to the blocks of registered observers.
// Keeps of the original: a nil name or object in a registration matches any; delivery is
// synchronous on the posting thread, in registration order; an observer removed during a post
// (by itself or by another observer) is not called afterwards; an observer added during a post is
// first called by the next post. Differs: observers are blocks owned by an RAII ns::ObserverToken
// (destroying or resetting the token removes the observer); an object filter is held weakly and
// matches that very object only (an object that is gone matches nothing).
// Left out: selector observers, delivery on another queue, coalescing queues, distributed centers.
// Thread-safe: registration, removal and posting may happen on any thread. A removal made on one
// thread does not wait for a call of the block already running on another.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace ns {

struct Notification {
    std::string name;
    std::shared_ptr<Object> object;
    Value::Dictionary userInfo;
};

class NotificationCenter;

// Owns one registration; movable, not copyable. Outliving the center is harmless.
class [[nodiscard]] ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken();

    // Removes the observer now (idempotent).
    void reset();
    bool isActive() const;

private:
    friend class NotificationCenter;
    struct Registration;
    struct Registry;
    ObserverToken(std::weak_ptr<Registry> registry, std::shared_ptr<Registration> registration);

    std::weak_ptr<Registry> registry_;
    std::shared_ptr<Registration> registration_;
};

class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    NotificationCenter();
    static std::shared_ptr<NotificationCenter> defaultCenter();

    // `name` nil (std::nullopt) observes every name; `object` nil observes every sender.
    ObserverToken addObserver(std::optional<std::string> name, const std::shared_ptr<Object>& object, Block block);

    void post(std::string name, std::shared_ptr<Object> object = nullptr, Value::Dictionary userInfo = {});
    void post(const Notification& notification);

    // Observers currently registered (for tests and diagnostics).
    std::size_t observerCount() const;

private:
    std::shared_ptr<ObserverToken::Registry> registry_;
};

}  // namespace ns
