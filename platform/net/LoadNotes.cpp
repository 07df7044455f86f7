/*
 * Passes notes about loads to one replaceable listener, kept in a function-local static; while
 * none is set, notes are dropped.
 */
#include "platform/net/LoadNotes.h"

namespace net {
namespace {

LoadNotes::Listener& listener() {
    static LoadNotes::Listener instance;
    return instance;
}

}  // namespace

void LoadNotes::setListener(Listener listener) { net::listener() = std::move(listener); }

void LoadNotes::note(const std::string& what, const ns::URL& url, const std::string& why) {
    if (auto& heard = listener()) heard(what, url, why);
}

}  // namespace net
