/*
 * Works out, from the live view tree on each call, the banner's printed form and the texts by
 * which it can be tapped. For taps, a recursive walk gathers the visible label texts and the first
 * button, the texts are sorted by position, and each becomes a part that presses that one button.
 */
#include "advertising/ad-network-client/UI4WBannerView.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenPrinter.h"

namespace {

// The texts of the labels a person sees in `view` (none hidden, transparent or outside `visible`,
// a rectangle in the banner's coordinates), in reading order, and the first button.
void collect(const ui::View& view, const ui::View& banner, cg::Rect visible, std::vector<std::pair<cg::Point, std::string>>& texts,
             ui::Button*& button) {
    for (const auto& child : view.subviews()) {
        // A skipped view takes its whole subtree with it, so a label in a hidden container is left
        // out even when its own hidden flag is clear.
        if (child->isHidden() || child->alpha() < 0.01f) continue;
        cg::Rect frame = child->convertRectToView(child->bounds(), &banner);
        // The walk is depth first and a later button never replaces the first one found. Unlike a
        // label, a button need not lie inside `visible`.
        if (auto* tap = dynamic_cast<ui::Button*>(child.get()); tap && !button) button = tap;
        if (auto* label = dynamic_cast<const ui::Label*>(child.get()); label && !label->text().empty() && frame.intersects(visible)) {
            texts.emplace_back(frame.origin, label->text());
        }
        collect(*child, banner, visible, texts, button);
    }
}

}  // namespace

void UI4WBannerView::describe(ui::ScreenDescription& out) const {
    out.line(imageDescription_.empty() ? "4Wnet banner" : "4Wnet banner, " + imageDescription_);
    ui::ScreenDescription::Indent indent(out);
    out.describeSubviews(*this);
}

std::vector<ui::View::TapPart> UI4WBannerView::tapParts() {
    std::vector<std::pair<cg::Point, std::string>> texts;
    ui::Button* button = nullptr;
    collect(*this, *this, bounds(), texts, button);
    // Without a button there is nothing to press, so the texts found yield no parts.
    if (!button) return {};
    // Top to bottom, then left to right: origins (5, 20), (90, 4), (10, 4) come out as (10, 4),
    // (90, 4), (5, 20). Labels with equal origins keep the order of the walk.
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
        return std::make_pair(a.first.y, a.first.x) < std::make_pair(b.first.y, b.first.x);
    });
    std::vector<TapPart> parts;
    // Held weakly so that a part kept by its caller does not keep the button alive; tapping such a
    // part later returns false.
    std::weak_ptr<ui::Button> weak = button->sharedAs<ui::Button>();
    for (auto& [origin, text] : texts) {
        parts.push_back({std::move(text), [weak] {
                             auto target = weak.lock();
                             if (!target || !target->isEnabled()) return false;
                             target->simulateTap();
                             return true;
                         }});
    }
    return parts;
}
