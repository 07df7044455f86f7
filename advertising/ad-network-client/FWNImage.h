#pragma once
// FWNImage: a decoded banner image: its frames (one for a still image, none when nothing could be
// decoded) and the time of one pass through them in seconds (0 for a still image, and for an
// animation whose delays are all 0).
#include <memory>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/Image.h"

class FWNImage : public ns::Object {
public:
    NS_CLASS_NAME(FWNImage)
    const std::vector<std::shared_ptr<cg::Image>>& frames() const { return frames_; }
    void setFrames(std::vector<std::shared_ptr<cg::Image>> frames) { frames_ = std::move(frames); }
    double duration() const { return duration_; }
    void setDuration(double duration) { duration_ = duration; }

    std::shared_ptr<cg::Image> firstFrame() const { return frames_.empty() ? nullptr : frames_.front(); }
    bool isAnimated() const { return frames_.size() >= 2; }

private:
    std::vector<std::shared_ptr<cg::Image>> frames_;
    double duration_ = 0;
};
