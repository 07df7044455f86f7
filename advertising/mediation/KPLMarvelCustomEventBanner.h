#pragma once
// KPLMarvelCustomEventBanner: the application's AdMarvel banner event, by this class name in the
// mediation's configuration: the toolkit's event with partner id and site id joined by "-". It
// serves the tablet as the phone. Main thread only.
#include "advertising/mediation/JXKAdMobMarvelCustomEventBanner.h"

class KPLMarvelCustomEventBanner : public JXKAdMobMarvelCustomEventBanner {
public:
    NS_CLASS_NAME(KPLMarvelCustomEventBanner)
    std::string serverParameterDelimiter() const override { return "-"; }
};
