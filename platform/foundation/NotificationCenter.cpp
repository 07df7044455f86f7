/*
 * Delivers notifications by copying the matching registrations under a lock and calling their
 * blocks after releasing it. The center owns the `Registry`; a token holds it weakly, next to a
 * strong reference to its own `Registration`, so a token may outlive the center. Removal clears
 * the atomic `active` flag and takes the entry out of the list, and a post that has already copied
 * the entry tests the flag just before the call.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

#include "platform/foundation/SharedInstance.h"

namespace ns {

struct ObserverToken::Registration {
    std::optional<std::string> name;
    // Kept apart from `object`, because an expired weak pointer alone would look the same as no
    // filter.
    bool filtersObject = false;
    std::weak_ptr<Object> object;
    NotificationCenter::Block block;
    std::atomic<bool> active{true};

    bool matches(const Notification& notification) const {
        if (name && *name != notification.name) return false;
        if (!filtersObject) return true;
        // Ownership equivalence: the registered object itself, even at a reused address never another.
        const std::shared_ptr<Object>& posted = notification.object;
        return posted && !object.owner_before(posted) && !posted.owner_before(object);
    }
};

struct ObserverToken::Registry {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Registration>> registrations;

    void remove(const std::shared_ptr<Registration>& registration) {
        // Cleared before waiting for the lock, so a post under way skips this observer as early as
        // possible.
        registration->active = false;
        std::lock_guard lock(mutex);
        auto it = std::find(registrations.begin(), registrations.end(), registration);
        if (it != registrations.end()) registrations.erase(it);
    }
};

namespace {
SharedInstance<NotificationCenter> gDefaultCenter;
}  // namespace

ObserverToken::ObserverToken(std::weak_ptr<Registry> registry, std::shared_ptr<Registration> registration)
    : registry_(std::move(registry)), registration_(std::move(registration)) {}

// Moving leaves `other` without a registration, so its destructor removes nothing.
ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : registry_(std::move(other.registry_)), registration_(std::move(other.registration_)) {}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        // Without this the observer held so far would stay in the list with no token to remove it.
        reset();
        registry_ = std::move(other.registry_);
        registration_ = std::move(other.registration_);
    }
    return *this;
}

ObserverToken::~ObserverToken() { reset(); }

void ObserverToken::reset() {
    if (!registration_) return;
    // Needed besides the one in `remove`: when the center is gone that call is skipped, yet a post
    // still running may hold the registration.
    registration_->active = false;
    if (auto registry = registry_.lock()) registry->remove(registration_);
    registration_.reset();
    registry_.reset();
}

bool ObserverToken::isActive() const { return registration_ && registration_->active; }

NotificationCenter::NotificationCenter() : registry_(std::make_shared<ObserverToken::Registry>()) {}

std::shared_ptr<NotificationCenter> NotificationCenter::defaultCenter() { return gDefaultCenter.get(); }

ObserverToken NotificationCenter::addObserver(std::optional<std::string> name, const std::shared_ptr<Object>& object,
                                              Block block) {
    auto registration = std::make_shared<ObserverToken::Registration>();
    registration->name = std::move(name);
    registration->filtersObject = object != nullptr;
    registration->object = object;
    registration->block = std::move(block);
    {
        std::lock_guard lock(registry_->mutex);
        registry_->registrations.push_back(registration);
    }
    // The list keeps its own reference, and the token takes this one. A caller that drops the
    // token removes the observer at once.
    return ObserverToken(registry_, std::move(registration));
}

void NotificationCenter::post(std::string name, std::shared_ptr<Object> object, Value::Dictionary userInfo) {
    post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<ObserverToken::Registration>> matching;
    {
        std::lock_guard lock(registry_->mutex);
        for (const auto& registration : registry_->registrations) {
            if (registration->matches(notification)) matching.push_back(registration);
        }
    }
    // Blocks run outside the lock, so they may add and remove observers and post again.
    for (const auto& registration : matching) {
        // An empty block is skipped, since calling an empty std::function throws.
        if (registration->active && registration->block) registration->block(notification);
    }
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(registry_->mutex);
    return registry_->registrations.size();
}

}  // namespace ns
