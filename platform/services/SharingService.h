#pragma once
// svc::SharingService: one service the sharing framework offers (a social network, a read-later
// service, mail, the pasteboard), as listed in the application's property list of services.
//
// The list is a property list whose root is an array of dictionaries:
//   "identifier" (string, required)   the name the configurator's favourites use
//   "title"      (string)             the button title; the identifier when absent
//   "types"      (array, required)    the kinds of item it shares: "url", "text", "image", "file"
//   "requires"   (array)              configuration keys (svc::Sharing::configurationValue) that must
//                                     be set and not empty for the service to be offered
//   "needsNetwork" (bool, default YES) whether a share waits in the offline queue while offline
// Entries that are not dictionaries or lack an identifier or a known type are skipped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/services/ShareItem.h"

namespace svc {

struct SharingService {
    std::string identifier;
    std::string title;
    std::vector<ShareType> types;
    std::vector<std::string> requiredConfiguration;
    bool needsNetwork = true;

    bool canShare(ShareType type) const;
};

// The services of the list at `path`; an error when the file is missing, unreadable or holds no array.
ns::Result<std::vector<SharingService>> sharingServicesFromFile(std::string_view path);
std::vector<SharingService> sharingServicesFromPropertyList(const ns::Value& list);

}  // namespace svc
