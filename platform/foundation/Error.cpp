/*
 * Builds errors around a description kept in their user info, and composes a text from domain and
 * code when none is there.
 */
#include "platform/foundation/Error.h"

namespace ns {

Error Error::withDescription(std::string domain, std::int64_t code, std::string description) {
    Value::Dictionary info;
    info[kLocalizedDescriptionKey] = Value(std::move(description));
    return Error(std::move(domain), code, std::move(info));
}

bool Error::hasLocalizedDescription() const {
    auto it = userInfo_.find(kLocalizedDescriptionKey);
    return it != userInfo_.end() && it->second.isString();
}

std::string Error::localizedDescription() const {
    auto it = userInfo_.find(kLocalizedDescriptionKey);
    // A value that isn't a string counts as absent: code 4 in NSCocoaErrorDomain then reads
    // "(NSCocoaErrorDomain error 4.)".
    if (it != userInfo_.end() && it->second.isString()) return *it->second.string();
    return "The operation couldn't be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

}  // namespace ns
