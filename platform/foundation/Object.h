#pragma once
// ns::Object: the root of every object that is observed, weakly referenced, archived or looked up
// by class name. Keeps of the original: a class name, identity equality by default, a hash and a
// description. Differs: lifetime is std::shared_ptr, class membership is dynamic_cast.
#include <cstddef>
#include <memory>
#include <string>

namespace ns {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // The name the class is known by (archives, class lookup, descriptions).
    virtual const char* className() const { return "NSObject"; }
    // Identity unless a class says otherwise; `hash` must agree with `isEqual`.
    virtual bool isEqual(const Object& other) const { return this == &other; }
    virtual std::size_t hash() const { return reinterpret_cast<std::size_t>(this); }
    virtual std::string description() const;

    template <class T>
    std::shared_ptr<T> sharedAs() { return std::dynamic_pointer_cast<T>(shared_from_this()); }
    template <class T>
    std::weak_ptr<T> weakAs() { return sharedAs<T>(); }
};

// Equality of two possibly-nil objects: both nil, or both present and `isEqual`.
bool objectsEqual(const Object* a, const Object* b);
inline bool objectsEqual(const std::shared_ptr<Object>& a, const std::shared_ptr<Object>& b) {
    return objectsEqual(a.get(), b.get());
}

}  // namespace ns

// Declares the class name of an ns::Object subclass: `NS_CLASS_NAME(KPLNews)` inside the class body.
#define NS_CLASS_NAME(Name)                                                  \
    static constexpr const char* staticClassName() { return #Name; }       \
    const char* className() const override { return #Name; }
