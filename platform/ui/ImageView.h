#pragma once
// ui::ImageView: shows an image (and another while highlighted), or animates a list of frames.
// Keeps of the original: the image sets the frame's size when made with one, user interaction off
// by default, `sizeThatFits` the image's size, frame animation start/stop. Nothing is drawn: the
// frames only change `isAnimating`. Main thread only.
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace cg { class Image; }

namespace ui {

class ImageView : public View {
public:
    NS_CLASS_NAME(UIImageView)
    ImageView() : ImageView(cg::Rect()) {}
    explicit ImageView(cg::Rect frame);
    explicit ImageView(std::shared_ptr<cg::Image> image);

    const std::shared_ptr<cg::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<cg::Image> image) { image_ = std::move(image); }
    const std::shared_ptr<cg::Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<cg::Image> image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    const std::vector<std::shared_ptr<cg::Image>>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<std::shared_ptr<cg::Image>> images) { animationImages_ = std::move(images); }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int count) { animationRepeatCount_ = count; }
    void startAnimating() { animating_ = !animationImages_.empty(); }
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }

    cg::Size sizeThatFits(cg::Size size) const override;

private:
    std::shared_ptr<cg::Image> image_;
    std::shared_ptr<cg::Image> highlightedImage_;
    bool highlighted_ = false;
    std::vector<std::shared_ptr<cg::Image>> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    bool animating_ = false;
};

}  // namespace ui
