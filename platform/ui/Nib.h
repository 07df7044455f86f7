#pragma once
// ui::Nib: a nib is a builder registered under a nib name in a bundle. Instantiating it makes the
// top-level objects (views, cells, controllers), sets the properties the screens rely on and
// connects the owner's outlets by name. A bundle without the nib gives nil.
// Differs from the original: there is no file format; builders are C++ functions registered at start.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace ui {

class Nib {
public:
    // Makes the top-level objects; `owner` may be nil, `options` is usually null.
    using Builder = std::function<std::vector<std::shared_ptr<ns::Object>>(const std::shared_ptr<ns::Object>& owner,
                                                                           const ns::Value& options)>;

    // `bundleName` names the bundle the nib lives in: "" for the main bundle, else the resource
    // bundle's name without extension ("KP&L", "JXKMediaGallery").
    static void registerBuilder(const std::string& bundleName, const std::string& nibName, Builder builder);
    static void unregisterAll();

    // For builders: connects the owner's outlet `key` to `value` when the owner is a responder (a
    // view, cell or controller); a nil or other owner gets nothing.
    static void connectOutlet(const std::shared_ptr<ns::Object>& owner, std::string_view key,
                              const std::shared_ptr<ns::Object>& value);

    // nil when no builder is registered under that name in that bundle.
    static std::shared_ptr<Nib> nibWithName(const std::string& nibName, const std::string& bundleName = "");

    const std::string& name() const { return name_; }
    std::vector<std::shared_ptr<ns::Object>> instantiateWithOwner(const std::shared_ptr<ns::Object>& owner,
                                                                  const ns::Value& options = {}) const;

    Nib(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

private:
    std::string name_;
    Builder builder_;
};

}  // namespace ui
