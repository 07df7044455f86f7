#pragma once
// E4WAdvertise: one ad of the 4Wnet client, whoever served it (the 4Wnet feed or InMobi). A value:
// copies share nothing that can change. Any of its five texts may be missing; nothing here checks
// them (the banner copes with gaps).
#include <optional>
#include <string>

class E4WAdvertise {
public:
    // Address of the banner image.
    const std::optional<std::string>& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::optional<std::string> value) { imageUrl_ = std::move(value); }
    // Address opened when the banner is tapped.
    const std::optional<std::string>& clickUrl() const { return clickUrl_; }
    void setClickUrl(std::optional<std::string> value) { clickUrl_ = std::move(value); }
    // Headline of the banner.
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> value) { title_ = std::move(value); }
    // Body text of the banner.
    const std::optional<std::string>& description() const { return description_; }
    void setDescription(std::optional<std::string> value) { description_ = std::move(value); }
    // Address text shown in the banner.
    const std::optional<std::string>& linkUrl() const { return linkUrl_; }
    void setLinkUrl(std::optional<std::string> value) { linkUrl_ = std::move(value); }

    bool operator==(const E4WAdvertise&) const = default;

private:
    std::optional<std::string> imageUrl_;
    std::optional<std::string> clickUrl_;
    std::optional<std::string> title_;
    std::optional<std::string> description_;
    std::optional<std::string> linkUrl_;
};
