#pragma once
// KPLTeam: the one shared object per football club. Clubs are met by name in many feeds, spelled in
// varying ways; `teamNamed` folds the name for case, diacritics and width and answers the single
// team kept for that folded name for the life of the process (a reset of the shared instances, in
// tests, forgets them). Each team finds its icon in memory, in its cache file, among the images of
// the "KP&L" bundle, or downloads it, announcing a new icon with kKPLTeamIconUpdatedNotification.
//
// Threads: `teamNamed`, `icon`, `setIcon`, `hasValidCachedIcon` and `downloadIconAtURL` may be called
// from any thread. The registry is guarded by a lock (decoders ask on their own threads); a team's
// cache file is read, decoded and dated only on its own serial queue "it.kpl.team.icon.access";
// the icon in memory is a slot under a lock of its own, so that reading or replacing it never waits
// for a decode; the process-wide download queue (at most 3 loads) only on
// "it.kpl.team.icon.download.access". The main thread never waits for a decode: there `icon`
// answers what is in memory (or the bundle's image), and a cache file not yet decoded is decoded
// on the team's queue, then set and announced as a download is. Downloads load on the main run
// loop; a downloaded icon is decoded and written on a fresh serial queue, then set and announced on
// the main queue (observers run on the main thread).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

class JXKURLConnection;

// Posted on the main thread with the team as object and no user info.
inline constexpr const char* kKPLTeamIconUpdatedNotification = "KPLTeamIconUpdatedNotification";

class KPLTeam : public ns::Object {
public:
    NS_CLASS_NAME(KPLTeam)

    // A cache file is valid while younger than this (7 days).
    static constexpr double kIconCacheLifetime = 604800;
    static constexpr int kMaximumConcurrentIconDownloads = 3;

    // The team kept for the folded name, made on first ask with `name` unchanged; nil when the
    // folded name is empty.
    static std::shared_ptr<KPLTeam> teamNamed(std::string_view name);
    // "teamBigIcon_placeholder.png" of the "KP&L" bundle, loaded once and kept; nil when missing.
    static std::shared_ptr<cg::Image> iconPlaceholder();
    // What a screen shows for a club: its icon, else (no club, or no icon yet) the placeholder.
    static std::shared_ptr<cg::Image> iconOrPlaceholder(const std::shared_ptr<KPLTeam>& team);
    // <Caches>/KPLTeam/Icon.
    static ns::URL iconCacheContainerURL();
    // How a screen that shows clubs' icons hears of each icon that comes after it asked (`icon`
    // answers nil on the main thread while a cache file decodes): `handler` is called on the main
    // thread with the club whose icon came, for as long as the token is kept.
    using IconUpdateHandler = std::function<void(const std::shared_ptr<KPLTeam>& team)>;
    static ns::ObserverToken observeIconUpdates(IconUpdateHandler handler);

    // Only `teamNamed` makes teams (it also sets the folded name). Observes the memory warning.
    static std::shared_ptr<KPLTeam> initWithName(std::optional<std::string> name);
    explicit KPLTeam(std::string name);
    ~KPLTeam() override = default;

    const std::string& name() const { return name_; }
    const std::string& normalizedName() const { return normalizedName_; }

    // From memory, else the cache file (whatever its age), else the bundle image; what is found is
    // kept in memory. Never the placeholder; never starts a download. On the main thread a cache
    // file not yet in memory is not waited for: nil now, and the icon announced once decoded.
    std::shared_ptr<cg::Image> icon() const;
    void setIcon(std::shared_ptr<cg::Image> icon);
    // Whether the cache file exists, is younger than kIconCacheLifetime and decodes (the icon it
    // decodes to is kept in memory when there is none there). A cache file
    // that cannot be read or decoded, found here or by `icon`, is removed, and one longer than any
    // icon downloaded is not read but set aside: either way the club has no cached icon and the
    // next feed naming it fetches it again.
    bool hasValidCachedIcon() const;
    // Queues a download of the icon unless one for this club is already queued or loading; a nil
    // URL is ignored.
    void downloadIconAtURL(std::optional<ns::URL> url);

    // The cache file: the container followed by the folded name, made safe as a file name.
    ns::URL iconCacheURL() const;
    // "teamBigIcon_<key>.png" of the "KP&L" bundle, the key made from `name`; nil when missing.
    std::optional<ns::URL> iconBundleURL() const;
    // The bundle key: `name` lower-cased, blanks and "'" as "_", dots removed.
    std::string iconBundleKey() const;
    // The name a downloaded or cached icon goes by in the printout: the icon key with ".png" (the
    // address it came from is not kept), so that it reads the same after a relaunch.
    std::string downloadedIconName() const;

    // Cancels every queued and loading icon download of the process.
    void cancelAllIconDownloads();
    // Runs the block on the download access queue and waits; an empty block is ignored. The block
    // must not itself wait on that queue.
    void performBlockOnDownloadAccessQueueAndWait(const std::function<void()>& block);
    // A GET of the URL carrying this team as user info; a successful answer's body goes to
    // `cacheIconImageData` on a fresh serial queue. A failed load, an answer with an error status
    // (whatever its body) and a body that is no icon change nothing: each is noted
    // (net::PictureAnswer) with why, but a cancelled load.
    std::shared_ptr<JXKURLConnection> iconDownloadOperationForURL(const ns::URL& url);
    // Decodes the bytes; an image is written as is to the cache file, then set as the icon and
    // announced on the main queue. Data that is not an image changes nothing: why, in words, is
    // answered.
    std::optional<std::string> cacheIconImageData(const ns::Data& data);
    // Cancels every icon download and empties the icon in memory.
    void didReceiveMemoryWarning();

    bool isEqual(const ns::Object& other) const override;
    std::size_t hash() const override;
    std::string description() const override;

private:
    // The cache file's image, on iconQueue_; a file that cannot be read or decoded is removed, and
    // noted (net::PictureAnswer) with why.
    std::shared_ptr<cg::Image> readCachedIcon() const;
    // The lookup of `icon` past memory, on iconQueue_: the cache file, else the bundle image.
    std::shared_ptr<cg::Image> lookUpIcon() const;
    // The bundle image, named, or nil.
    std::shared_ptr<cg::Image> bundleIcon() const;
    // The icon in memory, or nil.
    std::shared_ptr<cg::Image> iconInMemory() const;
    // Keeps `icon` in memory unless one is there or it was set since `generation`; true when kept.
    bool keepIcon(const std::shared_ptr<cg::Image>& icon, std::uint64_t generation) const;
    // From the main thread: decodes the cache file on iconQueue_, then keeps and announces the icon.
    void decodeCachedIconLater() const;

    // A cache file seen to decode, so that the validity check decodes each file once.
    struct CacheFileStamp {
        ns::Date modificationDate;
        std::uint64_t size = 0;
    };

    std::string name_;
    std::string normalizedName_;
    mutable std::mutex iconMutex_;
    mutable std::shared_ptr<cg::Image> icon_;  // under iconMutex_
    mutable std::uint64_t iconGeneration_ = 0;  // under iconMutex_: counts setIcon calls
    mutable bool decodingLater_ = false;  // under iconMutex_
    mutable std::optional<CacheFileStamp> decodedCacheFile_;  // only on iconQueue_
    std::shared_ptr<dispatch::Queue> iconQueue_;
    ns::ObserverToken memoryWarningObserver_;
};
