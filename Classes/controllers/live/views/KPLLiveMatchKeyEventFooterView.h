#pragma once
// KPLLiveMatchKeyEventFooterView: the line under a key event's commentary that names the key event
// and its time. The table adds footers as it scrolls; each one puts itself just below the view it
// is told to stay behind (the floating scoreboard), so the scoreboard covers the footers that pass
// beneath it. Nib "KPLLiveMatchKeyEventFooterView"; a new one per section. Main thread only.
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class KPLLiveMatchKeyEventFooterView : public ui::View {
public:
    NS_CLASS_NAME(KPLLiveMatchKeyEventFooterView)
    KPLLiveMatchKeyEventFooterView() : KPLLiveMatchKeyEventFooterView(cg::Rect()) {}
    explicit KPLLiveMatchKeyEventFooterView(cg::Rect frame) : ui::View(frame) { registerOutlet("textLabel", textLabel_); }

    static cg::Float defaultHeight() { return 22; }

    std::shared_ptr<ui::Label> textLabel() const { return textLabel_.lock(); }
    std::shared_ptr<ui::View> siblingToStayBehind() const { return siblingToStayBehind_.lock(); }
    void setSiblingToStayBehind(const std::shared_ptr<ui::View>& sibling) { siblingToStayBehind_ = sibling; }

    // Under a common superview, moves itself just below the sibling; elsewhere it keeps its place.
    void didMoveToSuperview() override;

private:
    std::weak_ptr<ui::Label> textLabel_;
    std::weak_ptr<ui::View> siblingToStayBehind_;
};
