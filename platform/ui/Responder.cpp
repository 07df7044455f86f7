/*
 * Looks outlets up by name in a map of registered setters and getters, and keeps the single first
 * responder in a global raw pointer. Names missing from the map go to the undefined-key virtuals,
 * which throw here. becomeFirstResponder asks the current holder to resign before it takes over.
 */
#include "platform/ui/Responder.h"

namespace ui {
namespace {
Responder* gFirstResponder = nullptr;
}

Responder::~Responder() {
    // The global owns nothing, so it would dangle if the holder were destroyed without this.
    if (gFirstResponder == this) gFirstResponder = nullptr;
}

void Responder::setValueForKey(const std::shared_ptr<ns::Object>& value, std::string_view key) {
    auto it = outlets_.find(key);
    if (it == outlets_.end()) {
        setValueForUndefinedKey(value, key);
        return;
    }
    // Null passes the type test and clears the outlet or reaches its setter; false means a
    // non-null value of another type.
    if (!it->second.set(value)) {
        throw std::invalid_argument(std::string(className()) + ": outlet " + std::string(key) + " cannot hold a " +
                                    (value ? value->className() : "nil"));
    }
}

std::shared_ptr<ns::Object> Responder::valueForKey(std::string_view key) const {
    auto it = outlets_.find(key);
    if (it == outlets_.end()) return valueForUndefinedKey(key);
    return it->second.get();
}

void Responder::setValueForUndefinedKey(const std::shared_ptr<ns::Object>&, std::string_view key) {
    throw UndefinedKeyError(className(), key);
}

std::shared_ptr<ns::Object> Responder::valueForUndefinedKey(std::string_view key) const {
    throw UndefinedKeyError(className(), key);
}

bool Responder::becomeFirstResponder() {
    if (gFirstResponder == this) return true;
    if (!canBecomeFirstResponder()) return false;
    // A holder whose override returns false keeps its place, and nothing changes.
    if (gFirstResponder && !gFirstResponder->resignFirstResponder()) return false;
    gFirstResponder = this;
    return true;
}

bool Responder::resignFirstResponder() {
    if (gFirstResponder == this) gFirstResponder = nullptr;
    return true;
}

bool Responder::isFirstResponder() const { return gFirstResponder == this; }

Responder* Responder::currentFirstResponder() { return gFirstResponder; }

}  // namespace ui
