#pragma once
// ui::Pasteboard: the general pasteboard that the copy menu writes to.
// Keeps of the original: one general pasteboard per process holding a string.
// Differs: it lives in the process only (nothing reaches other programs); no items, types or
// change count. A test environment's reset empties it. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"

namespace ui {

class Pasteboard : public ns::Object {
public:
    NS_CLASS_NAME(UIPasteboard)
    static std::shared_ptr<Pasteboard> generalPasteboard();

    const std::optional<std::string>& string() const { return string_; }
    void setString(std::optional<std::string> string) { string_ = std::move(string); }

private:
    std::optional<std::string> string_;
};

}  // namespace ui
