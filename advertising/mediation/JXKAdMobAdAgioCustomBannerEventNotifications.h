#pragma once
// The notifications of the AdAgio banner custom event, posted on the default notification centre
// (object: the event) and observed by the application's banner controller. Each name's text
// equals its name.
// User info: JXKAdMobAdAgioCustomBannerEventSizeUserInfoKey holds the size the AdAgio view reports,
// as the dictionary {"width": number, "height": number} (jxkAdAgioSizeUserInfoValue makes it);
// JXKAdMobAdAgioCustomBannerEventAdAgioViewUserInfoKey holds the event's AdAgio view when it has one.
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

inline constexpr const char* JXKAdMobAdAgioCustomBannerEventClickNotification = "JXKAdMobAdAgioCustomBannerEventClickNotification";
inline constexpr const char* JXKAdMobAdAgioCustomBannerEventWillExpandNotification =
    "JXKAdMobAdAgioCustomBannerEventWillExpandNotification";
inline constexpr const char* JXKAdMobAdAgioCustomBannerEventDidExpandNotification =
    "JXKAdMobAdAgioCustomBannerEventDidExpandNotification";
inline constexpr const char* JXKAdMobAdAgioCustomBannerEventDidShrinkNotification =
    "JXKAdMobAdAgioCustomBannerEventDidShrinkNotification";
inline constexpr const char* JXKAdMobAdAgioCustomBannerEventSizeUserInfoKey = "JXKAdMobAdAgioCustomBannerEventSizeUserInfoKey";
inline constexpr const char* JXKAdMobAdAgioCustomBannerEventAdAgioViewUserInfoKey =
    "JXKAdMobAdAgioCustomBannerEventAdAgioViewUserInfoKey";

// The size as the size key holds it.
inline ns::Value jxkAdAgioSizeUserInfoValue(cg::Size size) {
    return ns::Value(ns::Value::Dictionary{{"width", ns::Value(static_cast<double>(size.width))},
                                           {"height", ns::Value(static_cast<double>(size.height))}});
}
// The size of the size key's value; the zero size when the value is missing or not a size.
inline cg::Size jxkAdAgioSizeFromUserInfoValue(const ns::Value& value) {
    if (!value.isDictionary()) return cg::kSizeZero;
    return cg::Size{static_cast<cg::Float>(value["width"].toDouble()), static_cast<cg::Float>(value["height"].toDouble())};
}
