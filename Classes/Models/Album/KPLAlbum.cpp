#include "Classes/Models/Album/KPLAlbum.h"

#include "Classes/services/KPLParameters.h"
#include "platform/foundation/StringUtilities.h"

std::optional<ns::URL> KPLAlbum::URL() const {
    if (!code_) return std::nullopt;
    const std::string host = ns::lowercase(KPLParameters::parameterForKey("KPLBaseHost").toString().value_or(""));
    // The code is feed text: escaped so it can only ever be the query's value.
    return ns::URL::withString("http://www." + host + "/?action=foto&id_album=" + ns::addingPercentEscapes(*code_, "&=?#+/"));
}

bool KPLAlbum::isNowLive() const {
    if (!updateDate_) return false;
    const double age = ns::Date::now().timeIntervalSinceDate(*updateDate_);
    return age >= 0 && age <= kNowLiveInterval;
}
