#pragma once
// KPLPhotogalleryViewController: the application's media viewer: the toolkit's gallery (a grid of
// thumbnails opening a paging carousel) with a Done button that it reports to its delegate, the
// carousel's full images kept in a file cache of the temporary folder, and every image requested
// with the "Referer" header the outlet's image servers expect. It shows whatever media assets its
// creator hands the thumbnails view in the completion block given at creation.
//
// Main thread only. The thumbnail and image connection handlers hold the viewer weakly: once it is
// gone the toolkit falls back to its standard connections. The viewer never dismisses itself.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/URL.h"
#include "toolkit/media-gallery/JXKMediaThumbnailsViewController.h"
#include "toolkit/networking/JXKURLConnection.h"

class KPLPhotogalleryViewController;

class KPLPhotogalleryViewControllerDelegate {
public:
    virtual ~KPLPhotogalleryViewControllerDelegate() = default;
    // Done was pressed: the delegate dismisses the viewer.
    virtual void photogalleryViewControllerDidFinish(KPLPhotogalleryViewController&) {}
};

class KPLPhotogalleryViewController : public JXKMediaThumbnailsViewController {
public:
    NS_CLASS_NAME(KPLPhotogalleryViewController)
    // The folder of the temporary folder that keeps the carousel's full images.
    static constexpr const char* kImagesCacheFolderName = "KPLPhotogalleryViewController-Cache";

    // An empty bundle name means the "KP&L" bundle; `completion` runs once at the end of viewDidLoad.
    explicit KPLPhotogalleryViewController(std::string nibName = "", std::string bundleName = "", Completion completion = {});
    static std::shared_ptr<KPLPhotogalleryViewController> initWithNibName(std::string nibName, std::string bundleName,
                                                                          Completion completion = {});

    std::shared_ptr<KPLPhotogalleryViewControllerDelegate> photogalleryDelegate() const { return photogalleryDelegate_.lock(); }
    void setPhotogalleryDelegate(const std::shared_ptr<KPLPhotogalleryViewControllerDelegate>& delegate) {
        photogalleryDelegate_ = delegate;
    }

    void doneButtonPressed() { close(); }
    // Tells the delegate; nothing else.
    void close();
    // The toolkit's standard image connection (a thumbnail's or a full picture's) for the URL with
    // "Referer" = "iphone." followed by the parameter "KPLBaseHost" as written.
    static std::shared_ptr<JXKURLConnection> connectionForImageURL_(const ns::URL& url, bool thumbnail);
    static ns::URL imagesCacheFolderURL();

    void viewDidLoad() override;
    void configureCarouselViewController(JXKMediaCarouselViewController& carousel, long index) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

private:
    std::weak_ptr<KPLPhotogalleryViewControllerDelegate> photogalleryDelegate_;
};
