#pragma once
// ui::Responder: the base of views, view controllers and the application. Keeps of the original:
// the first responder (one at a time) and outlets set and read by name, as a nib connects them.
// Differs: an outlet is a field a class registers by name (`registerOutlet`), not any property;
// a name that is not registered goes to setValueForUndefinedKey / valueForUndefinedKey, which throw
// ui::UndefinedKeyError as the platform raises its undefined-key exception. A value of the wrong
// type for an outlet throws as well. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"

namespace ui {

class UndefinedKeyError : public std::runtime_error {
public:
    UndefinedKeyError(const std::string& className, std::string_view key)
        : std::runtime_error("[" + className + " setValue:forUndefinedKey:]: this class is not key value coding-compliant for the key " +
                             std::string(key)) {}
};

class Responder : public ns::Object {
public:
    NS_CLASS_NAME(UIResponder)
    Responder() = default;
    ~Responder() override;

    // Sets an outlet by name (what a nib does for every connection).
    void setValueForKey(const std::shared_ptr<ns::Object>& value, std::string_view key);
    std::shared_ptr<ns::Object> valueForKey(std::string_view key) const;
    bool hasOutlet(std::string_view key) const { return outlets_.find(key) != outlets_.end(); }
    virtual void setValueForUndefinedKey(const std::shared_ptr<ns::Object>& value, std::string_view key);
    virtual std::shared_ptr<ns::Object> valueForUndefinedKey(std::string_view key) const;

    virtual Responder* nextResponder() const { return nullptr; }
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static Responder* currentFirstResponder();

protected:
    template <class T>
    void registerOutlet(std::string name, std::weak_ptr<T>& field) {
        outlets_[std::move(name)] = Outlet{
            [&field](const std::shared_ptr<ns::Object>& v) { return assign(field, v); },
            [&field]() -> std::shared_ptr<ns::Object> { return field.lock(); }};
    }
    template <class T>
    void registerOutlet(std::string name, std::shared_ptr<T>& field) {
        outlets_[std::move(name)] = Outlet{
            [&field](const std::shared_ptr<ns::Object>& v) { return assign(field, v); },
            [&field]() -> std::shared_ptr<ns::Object> { return field; }};
    }
    // An outlet with a setter of its own (a setter that does more than store).
    template <class T>
    void registerOutlet(std::string name, std::function<void(std::shared_ptr<T>)> setter,
                        std::function<std::shared_ptr<T>()> getter) {
        outlets_[std::move(name)] = Outlet{
            [setter](const std::shared_ptr<ns::Object>& v) {
                auto typed = std::dynamic_pointer_cast<T>(v);
                if (v && !typed) return false;
                setter(typed);
                return true;
            },
            [getter]() -> std::shared_ptr<ns::Object> { return getter(); }};
    }

private:
    struct Outlet {
        std::function<bool(const std::shared_ptr<ns::Object>&)> set;
        std::function<std::shared_ptr<ns::Object>()> get;
    };
    template <class Field>
    static bool assign(Field& field, const std::shared_ptr<ns::Object>& v) {
        using T = typename Field::element_type;
        auto typed = std::dynamic_pointer_cast<T>(v);
        if (v && !typed) return false;
        field = typed;
        return true;
    }
    std::map<std::string, Outlet, std::less<>> outlets_;
};

}  // namespace ui
