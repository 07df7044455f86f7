#pragma once
// KPLiPadExtraItem: one of the rows above the sections in the tablet's master list (search, team
// channels): its name, icon and the tag that says which list it opens. A plain record.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/graphics/Image.h"

using KPLiPadExtraItemTag = std::int32_t;
inline constexpr KPLiPadExtraItemTag KPLiPadExtraItemTagSearch = 10;
inline constexpr KPLiPadExtraItemTag KPLiPadExtraItemTagTeamChannels = 12;

class KPLiPadExtraItem : public ns::Object {
public:
    NS_CLASS_NAME(KPLiPadExtraItem)
    KPLiPadExtraItem(std::string name, std::shared_ptr<cg::Image> icon, KPLiPadExtraItemTag tag)
        : name_(std::move(name)), icon_(std::move(icon)), tag_(tag) {}

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::shared_ptr<cg::Image>& icon() const { return icon_; }
    void setIcon(std::shared_ptr<cg::Image> icon) { icon_ = std::move(icon); }
    KPLiPadExtraItemTag tag() const { return tag_; }

private:
    std::string name_;
    std::shared_ptr<cg::Image> icon_;
    KPLiPadExtraItemTag tag_;
};
