#pragma once
// ui::ViewController: one screen: its view (loaded on first use, from the nib named after it when
// its bundle has one), its appearance callbacks, title, navigation item, tab bar item, toolbar
// items, modal presentation and dismissal, child controllers, rotation policy and callbacks, and
// memory warnings.
//
// Keeps of the original: the order of the callbacks (viewDidLoad once; will/did appear and
// disappear as containers and presentations show and hide the screen; rotation callbacks),
// `presentedViewController` also answering for an ancestor's presentation, the orientation rules of
// system 6 (the top full-screen controller's supported mask and `shouldAutorotate`) and of system 5
// (`shouldAutorotateToInterfaceOrientation`), chosen by ui::Device's system version.
// Differs: animated transitions end on the clock (navigation 0.35 s, modal 0.4 s); a full-screen
// modal screen takes the presenter's place in the window once shown. Left out: storyboards,
// segues, restoration, transition coordinators. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Orientation.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;
class TabBarController;
class SplitViewController;
class NavigationItem;
class TabBarItem;
class BarButtonItem;
class Window;

enum class ModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };
enum class ModalPresentationStyle { FullScreen = 0, PageSheet = 1, FormSheet = 2, CurrentContext = 3 };

inline constexpr double kNavigationTransitionDuration = 0.35;
inline constexpr double kModalTransitionDuration = 0.4;

class ViewController : public Responder {
public:
    NS_CLASS_NAME(UIViewController)

    // `nibName` empty: the nib named after the class, when the bundle has one. `nibBundleName` as
    // ui::Nib names bundles ("" the main bundle, "KP&L").
    explicit ViewController(std::string nibName = "", std::string nibBundleName = "");
    ~ViewController() override;

    const std::string& nibName() const { return nibName_; }
    const std::string& nibBundleName() const { return nibBundleName_; }

    // The root view, loaded on first use: `loadView`, then `viewDidLoad`.
    const std::shared_ptr<View>& view();
    const std::shared_ptr<View>& viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    // Instantiates the nib with this controller as owner (it must connect the "view" outlet), or
    // else makes a plain view of the screen's application frame.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // Around each layout pass of the root view.
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}

    // Appearance, driven by containers, windows and presentations. A begin without a state change
    // is ignored, so callbacks never repeat. The controller forwards to `appearanceChildren()`.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    enum class AppearState { Disappeared, Appearing, Appeared, Disappearing };
    AppearState appearState() const { return appearState_; }
    bool isAppeared() const { return appearState_ == AppearState::Appeared; }
    // The children shown together with this controller; containers answer their visible children.
    virtual std::vector<ViewController*> appearanceChildren() const;

    const std::string& title() const { return title_; }
    // Also sets the navigation item's title and the tab bar item's title when they exist.
    virtual void setTitle(const std::string& title);
    const std::shared_ptr<NavigationItem>& navigationItem();
    const std::shared_ptr<TabBarItem>& tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);
    const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    cg::Size contentSizeForViewInPopover() const { return contentSizeForViewInPopover_; }
    void setContentSizeForViewInPopover(cg::Size size) { contentSizeForViewInPopover_ = size; }
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
    void setWantsFullScreenLayout(bool wants) { wantsFullScreenLayout_ = wants; }

    // Containment.
    ViewController* parentViewController() const { return parent_.lock().get(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController*) {}
    virtual void didMoveToParentViewController(ViewController*) {}
    // The nearest ancestor of the kind (the controller itself excluded), or null.
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    SplitViewController* splitViewController() const;

    // Modal presentation. The presented controller's view covers the window (full screen) or sits
    // centred on it (sheets); `completion` runs once it is shown (at once when not animated).
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    void presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
        presentViewController(controller, animated);
    }
    // Called on the presenter, dismisses what it presents; called on a presented controller (or
    // one inside it) with nothing presented above, dismisses that presentation.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    void dismissModalViewControllerAnimated(bool animated) { dismissViewControllerAnimated(animated); }
    // What this controller or one of its ancestors presents, or null.
    ViewController* presentedViewController() const;
    ViewController* modalViewController() const { return presentedViewController(); }
    // The controller that presented this one (or an ancestor of it), or null.
    ViewController* presentingViewController() const;
    ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { modalTransitionStyle_ = style; }
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }
    // Where this controller's view stands in the window while presented as a sheet over part of
    // the screen (the tablet's form and page sheets): centred, at its size, also after a turn.
    // Nullopt for a presentation that covers the screen.
    std::optional<cg::Rect> sheetFrame(const Window& window) const;

    // Rotation policy. Defaults as the platform's: every orientation on the tablet and all but
    // upside down on the phone; `shouldAutorotate` YES; the per-orientation question YES for
    // portrait only; portrait preferred for presentation.
    virtual InterfaceOrientationMask supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const { return true; }
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const {
        return InterfaceOrientation::Portrait;
    }
    // Whether the device may turn to `orientation` while this controller decides (system 6 rules
    // or system 5 rules after the device's version).
    bool allowsRotationTo(InterfaceOrientation orientation) const;
    // Whether this controller can be shown in `orientation` at all (system 6: its supported mask,
    // whatever `shouldAutorotate` answers; system 5: the per-orientation question).
    bool supportsInterfaceOrientation(InterfaceOrientation orientation) const;
    // The controller whose rotation rules hold while this one is a window's root: the front-most
    // screen presented full screen by it, by a screen inside it or by such a presentation, else this.
    ViewController* frontFullScreenController();
    InterfaceOrientation interfaceOrientation() const;
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation) {}
    // Runs the three callbacks on this controller and its appearance children (and what it presents).
    void performRotation(InterfaceOrientation from, InterfaceOrientation to, double duration, int phase);

    // Lays out the children's views inside the view; containers override it.
    virtual void layoutChildViews() {}

    // Every controller alive, in the order they were made (the memory warning reaches them all).
    static std::vector<std::shared_ptr<ViewController>> liveControllers();

    std::shared_ptr<ViewController> sharedController() { return sharedAs<ViewController>(); }

protected:
    // For containers: sets or clears the parent without the containment callbacks.
    void setParent(ViewController* parent);
    friend class NavigationController;
    friend class TabBarController;
    friend class SplitViewController;
    friend class PopoverController;
    friend class Window;

private:
    void finishPresentation(bool animated, std::function<void()> completion);
    void finishDismissal(bool animated, std::function<void()> completion);
    ViewController* rootAncestor();
    // The first full-screen presentation made by this controller, a child of it (depth first) or a
    // sheet it presents; null when none.
    ViewController* fullScreenPresentation();

    std::string nibName_;
    std::string nibBundleName_;
    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    AppearState appearState_ = AppearState::Disappeared;
    bool lastTransitionAnimated_ = false;
    std::vector<ViewController*> appearingChildren_;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
    bool hidesBottomBarWhenPushed_ = false;
    cg::Size contentSizeForViewInPopover_{320, 1100};
    bool editing_ = false;
    bool wantsFullScreenLayout_ = false;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::shared_ptr<View> presentationHost_;  // the presenter's window content set aside while covered
    ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::CoverVertical;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;
};

}  // namespace ui
