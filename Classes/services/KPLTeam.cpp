#include "Classes/services/KPLTeam.h"

#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/graphics/DecodeFailure.h"
#include "platform/net/PictureAnswer.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "toolkit/networking/JXKURLConnection.h"
#include "toolkit/networking/JXKURLConnectionQueue.h"
#include "toolkit/utilities/JXK.h"

namespace {

constexpr const char* kResourceBundle = "KP&L";

// An icon is a few dozen points wide: a longer download or a bigger picture is refused. The cache
// file holds the download's bytes, so it is never longer either.
constexpr std::int64_t kMaximumIconDownloadLength = 1024 * 1024;
constexpr cg::ImageDecodingLimits kIconDecodingLimits{1'000'000};
// The largest an icon is shown (the line-ups' 44 points): a bigger picture is kept no larger than
// it needs to fill that.
constexpr cg::Size kLargestIconSize{44, 44};

cg::ImageDecodingLimits iconDecodingLimits() {
    return kIconDecodingLimits.boxedTo(kLargestIconSize, static_cast<float>(ui::Screen::mainScreen().scale()));
}

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using TeamsByName = std::unordered_map<std::string, std::shared_ptr<KPLTeam>, NameHash, std::equal_to<>>;

// The interned teams by folded name, and the same teams by each spelling met, so that a name met
// before is found without folding it again; entries are never removed. Decoders ask from their own
// threads, so the tables are guarded by a lock held only for a lookup or an insertion.
struct TeamRegistry {
    std::mutex mutex;
    TeamsByName teams;
    TeamsByName teamsBySpelling;
};

// The icon downloads of every team; `connections` is made, read and filled only on `access`.
struct IconDownloads {
    std::shared_ptr<dispatch::Queue> access = dispatch::Queue::makeSerial("it.kpl.team.icon.download.access");
    std::shared_ptr<JXKURLConnectionQueue> connections;
    // A queue let go finishes its work; the registry's downloads end with the registry itself.
    ~IconDownloads() {
        if (connections) connections->cancelAllConnections();
    }
};

struct IconPlaceholder {
    std::shared_ptr<cg::Image> image;
};

ns::SharedInstance<TeamRegistry> gRegistry;
ns::SharedInstance<IconDownloads> gDownloads;
ns::SharedInstance<IconPlaceholder> gPlaceholder;

// A folded club name comes from a feed: as a file name it must stay a single entry of the cache
// folder. "/" and "%" are escaped (keeping distinct names distinct), and so is a leading "." (no
// "." or "..", no hidden file). Ordinary names are left as they are.
std::string cacheFileName(const std::string& normalizedName) {
    std::string fileName;
    for (std::size_t i = 0; i < normalizedName.size(); ++i) {
        const char c = normalizedName[i];
        if (c == '/') fileName += "%2F";
        else if (c == '%') fileName += "%25";
        else if (c == '\0') fileName += "%00";
        else if (c == '.' && i == 0) fileName += "%2E";
        else fileName += c;
    }
    return fileName;
}

}  // namespace

// --- Interning ----------------------------------------------------------------------------------

std::shared_ptr<KPLTeam> KPLTeam::teamNamed(std::string_view name) {
    auto registry = gRegistry.get();
    {
        std::lock_guard lock(registry->mutex);
        if (auto found = registry->teamsBySpelling.find(name); found != registry->teamsBySpelling.end()) {
            return found->second;
        }
    }
    const auto folded = JXK::string(name, JXKStringTransformFoldForSearch);
    if (!folded || folded->empty()) return nullptr;
    std::lock_guard lock(registry->mutex);
    auto& entry = registry->teams[*folded];
    if (!entry) {
        entry = initWithName(std::string(name));
        entry->normalizedName_ = *folded;
    }
    registry->teamsBySpelling.emplace(std::string(name), entry);
    return entry;
}

std::shared_ptr<KPLTeam> KPLTeam::initWithName(std::optional<std::string> name) {
    auto team = std::make_shared<KPLTeam>(std::move(name).value_or(std::string()));
    std::weak_ptr<KPLTeam> weak = team;
    team->memoryWarningObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::kApplicationDidReceiveMemoryWarningNotification, nullptr, [weak](const ns::Notification&) {
            if (auto self = weak.lock()) self->didReceiveMemoryWarning();
        });
    return team;
}

KPLTeam::KPLTeam(std::string name)
    : name_(std::move(name)), iconQueue_(dispatch::Queue::makeSerial("it.kpl.team.icon.access")) {}

// --- Equality -----------------------------------------------------------------------------------

bool KPLTeam::isEqual(const ns::Object& other) const {
    if (this == &other) return true;
    const auto* team = dynamic_cast<const KPLTeam*>(&other);
    return team && normalizedName_ == team->normalizedName_;
}

std::size_t KPLTeam::hash() const { return std::hash<std::string>{}(normalizedName_) ^ 0x1B2; }

std::string KPLTeam::description() const { return ns::Object::description() + " \u2013 " + name_; }

// --- Icon ---------------------------------------------------------------------------------------

std::shared_ptr<cg::Image> KPLTeam::iconPlaceholder() {
    auto holder = gPlaceholder.get();
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (!holder->image) {
        if (auto url = JXK::URLForImageFileNamed("teamBigIcon_placeholder.png", ns::Bundle::bundleNamed(kResourceBundle))) {
            holder->image = cg::Image::imageWithContentsOfFile(url->path());
            ui::setNameOfImage(holder->image, "teamBigIcon_placeholder.png");
        }
    }
    return holder->image;
}

std::shared_ptr<cg::Image> KPLTeam::iconOrPlaceholder(const std::shared_ptr<KPLTeam>& team) {
    auto icon = team ? team->icon() : nullptr;
    return icon ? icon : iconPlaceholder();
}

ns::ObserverToken KPLTeam::observeIconUpdates(IconUpdateHandler handler) {
    return ns::NotificationCenter::defaultCenter()->addObserver(
        kKPLTeamIconUpdatedNotification, nullptr, [handler = std::move(handler)](const ns::Notification& notification) {
            if (auto team = std::dynamic_pointer_cast<KPLTeam>(notification.object)) handler(team);
        });
}

ns::URL KPLTeam::iconCacheContainerURL() {
    return ns::URL::fileURLWithPath(ns::FileManager::defaultManager()->cachesDirectory() + "/KPLTeam/Icon", true);
}

ns::URL KPLTeam::iconCacheURL() const {
    return iconCacheContainerURL().appendingPathComponent(cacheFileName(normalizedName_));
}

std::string KPLTeam::iconBundleKey() const {
    std::string key;
    for (const char c : ns::lowercase(name_)) {
        if (c == ' ' || c == '\'') key += '_';
        else if (c != '.') key += c;
    }
    return key;
}

std::string KPLTeam::downloadedIconName() const { return iconBundleKey() + ".png"; }

std::optional<ns::URL> KPLTeam::iconBundleURL() const {
    auto bundle = ns::Bundle::bundleNamed(kResourceBundle);
    if (!bundle) return std::nullopt;
    return JXK::URLForImageFileNamed("teamBigIcon_" + iconBundleKey() + ".png", bundle);
}

std::shared_ptr<cg::Image> KPLTeam::readCachedIcon() const {
    const std::string path = iconCacheURL().path();
    auto files = ns::FileManager::defaultManager();
    auto attributes = files->attributesOfItemAtPath(path);
    // A folder, a FIFO or a device in the file's place may be someone's: it is left to the next
    // write, which moves it aside.
    if (!attributes.ok() || !attributes->isRegularFile) return nullptr;
    // The file holds a download as it came: a longer one is no icon of ours and is not read.
    auto data = files->contentsOfFileAtPath(path, static_cast<std::uint64_t>(kMaximumIconDownloadLength));
    std::string why;
    if (data.ok()) {
        auto decoded = cg::Image::decode(*data, 1, iconDecodingLimits());
        if (decoded.ok()) {
            decodedCacheFile_ = CacheFileStamp{attributes->modificationDate, attributes->size};
            return *decoded;
        }
        why = cg::decodeFailure(decoded.error());
    } else if (data.error().is(ns::kCocoaErrorDomain, ns::kFileReadTooLargeError)) {
        why = net::PictureAnswer::tooLong(kMaximumIconDownloadLength);
    } else {
        why = "unreadable (" + data.error().localizedDescription() + ")";
    }
    // Damaged or unreadable: kept, it would pass for a valid icon for days and the club would show
    // the placeholder all that time. Gone, it is missing, and the next feed that names the club
    // fetches it again. One too long to read went aside already.
    if (data.ok() || !data.error().is(ns::kCocoaErrorDomain, ns::kFileReadTooLargeError)) (void)files->removeFileAtPath(path);
    decodedCacheFile_.reset();
    dispatch::Queue::main()->async([url = iconCacheURL(), why = std::move(why)] { net::PictureAnswer::noteFailure(url, why); });
    return nullptr;
}

std::shared_ptr<cg::Image> KPLTeam::iconInMemory() const {
    std::lock_guard lock(iconMutex_);
    return icon_;
}

bool KPLTeam::keepIcon(const std::shared_ptr<cg::Image>& icon, std::uint64_t generation) const {
    std::lock_guard lock(iconMutex_);
    if (!icon || icon_ || iconGeneration_ != generation) return false;
    icon_ = icon;
    return true;
}

std::shared_ptr<cg::Image> KPLTeam::bundleIcon() const {
    auto url = iconBundleURL();
    if (!url) return nullptr;
    auto image = cg::Image::imageWithContentsOfFile(url->path());
    ui::setNameOfImage(image, "teamBigIcon_" + iconBundleKey() + ".png");
    return image;
}

std::shared_ptr<cg::Image> KPLTeam::lookUpIcon() const {
    auto found = readCachedIcon();
    ui::setNameOfImage(found, downloadedIconName());
    return found ? found : bundleIcon();
}

std::shared_ptr<cg::Image> KPLTeam::icon() const {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(iconMutex_);
        if (icon_) return icon_;
        generation = iconGeneration_;
    }
    if (ns::RunLoop::isMainThread()) {
        // A cache file may hold a picture that takes long to decode: it is decoded on the team's
        // queue. Without one, the bundle's own small image is read here, as the device does.
        if (ns::FileManager::defaultManager()->fileExistsAtPath(iconCacheURL().path())) {
            decodeCachedIconLater();
            return nullptr;
        }
        auto image = bundleIcon();
        keepIcon(image, generation);
        return iconInMemory();
    }
    std::shared_ptr<cg::Image> found;
    iconQueue_->sync([&] {
        if (auto kept = iconInMemory()) {
            found = kept;
            return;
        }
        found = lookUpIcon();
        keepIcon(found, generation);
    });
    return found;
}

void KPLTeam::decodeCachedIconLater() const {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(iconMutex_);
        if (decodingLater_) return;
        decodingLater_ = true;
        generation = iconGeneration_;
    }
    auto team = std::static_pointer_cast<const KPLTeam>(shared_from_this());
    iconQueue_->async([team, generation] {
        const bool kept = !team->iconInMemory() && team->keepIcon(team->lookUpIcon(), generation);
        {
            std::lock_guard lock(team->iconMutex_);
            team->decodingLater_ = false;
        }
        if (!kept) return;
        dispatch::Queue::main()->async([team] {
            ns::NotificationCenter::defaultCenter()->post(kKPLTeamIconUpdatedNotification, std::const_pointer_cast<KPLTeam>(team));
        });
    });
}

void KPLTeam::setIcon(std::shared_ptr<cg::Image> icon) {
    std::lock_guard lock(iconMutex_);
    icon_ = std::move(icon);
    ++iconGeneration_;
}

bool KPLTeam::hasValidCachedIcon() const {
    bool valid = false;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(iconMutex_);
        generation = iconGeneration_;
    }
    iconQueue_->sync([&] {
        auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(iconCacheURL().path());
        if (!attributes.ok() || !attributes->isRegularFile ||
            ns::Date::now().timeIntervalSinceDate(attributes->modificationDate) >= kIconCacheLifetime) {
            return;
        }
        // Decoded once per file: decoders ask for every club of every feed they read.
        const bool decoded = decodedCacheFile_ && decodedCacheFile_->modificationDate == attributes->modificationDate &&
                             decodedCacheFile_->size == attributes->size;
        if (decoded) {
            valid = true;
            return;
        }
        // Kept: a screen about to show the club finds it in memory rather than decoding it again.
        auto image = readCachedIcon();
        ui::setNameOfImage(image, downloadedIconName());
        keepIcon(image, generation);
        valid = image != nullptr;
    });
    return valid;
}

// --- Downloads ----------------------------------------------------------------------------------

void KPLTeam::performBlockOnDownloadAccessQueueAndWait(const std::function<void()>& block) {
    if (!block) return;
    gDownloads.get()->access->sync(block);
}

void KPLTeam::downloadIconAtURL(std::optional<ns::URL> url) {
    if (!url) return;
    auto downloads = gDownloads.get();
    downloads->access->sync([&] {
        if (!downloads->connections) {
            downloads->connections = std::make_shared<JXKURLConnectionQueue>();
            downloads->connections->setMaximumConcurrentConnections(kMaximumConcurrentIconDownloads);
            downloads->connections->setName("it.kpl.team.icon.download.connections");
        }
        // One download per club at a time, whatever the address.
        for (const auto& connection : downloads->connections->connections()) {
            const auto* team = dynamic_cast<const KPLTeam*>(connection->userInfo().get());
            if (team && team->normalizedName_ == normalizedName_) return;
        }
        downloads->connections->addConnection(iconDownloadOperationForURL(*url));
    });
}

void KPLTeam::cancelAllIconDownloads() {
    auto downloads = gDownloads.get();
    downloads->access->sync([&] {
        if (downloads->connections) downloads->connections->cancelAllConnections();
    });
}

std::shared_ptr<JXKURLConnection> KPLTeam::iconDownloadOperationForURL(const ns::URL& url) {
    net::URLRequest request(url);
    request.setMaximumBodyLength(kMaximumIconDownloadLength);
    auto connection = JXKURLConnection::initWithRequest(request);
    connection->setUsesBuffer(true);
    connection->setUserInfo(sharedAs<KPLTeam>());
    // The connection owns its handler, so the handler refers to it weakly.
    connection->setCompletionHandler([weakTeam = weakAs<KPLTeam>(), weakConnection = std::weak_ptr(connection), url](
                                         bool success, const std::optional<ns::Error>& error) {
        auto team = weakTeam.lock();
        auto loaded = weakConnection.lock();
        if (!team || !loaded) return;
        if (!success) {
            if (auto why = error ? net::PictureAnswer::failureOfLoad(*error, kMaximumIconDownloadLength) : std::nullopt) {
                net::PictureAnswer::noteFailure(url, *why);
            }
            return;
        }
        // An error answer is no icon, whatever its body: it is neither shown nor kept, and the
        // cached icon, if any, stays.
        if (auto why = net::PictureAnswer::failureOf(loaded->response().get())) {
            net::PictureAnswer::noteFailure(url, *why);
            return;
        }
        auto body = loaded->bufferedData();
        dispatch::Queue::makeSerial("it.kpl.team.icon.decoding")->async([team, url, data = std::move(body).value_or(ns::Data())] {
            if (auto why = team->cacheIconImageData(data)) {
                dispatch::Queue::main()->async([url, why = std::move(*why)] { net::PictureAnswer::noteFailure(url, why); });
            }
        });
    });
    return connection;
}

std::optional<std::string> KPLTeam::cacheIconImageData(const ns::Data& data) {
    auto decoded = cg::Image::decode(data, 1, iconDecodingLimits());
    if (!decoded.ok()) return cg::decodeFailure(decoded.error());
    auto image = *decoded;
    ui::setNameOfImage(image, downloadedIconName());
    auto fileManager = ns::FileManager::defaultManager();
    // A failed write leaves the cache invalid, so a later feed asks again; the downloaded image
    // is shown all the same.
    if (fileManager->createHomeDirectoryAtPath(iconCacheContainerURL().path()).ok()) {
        (void)fileManager->writeAtomically(iconCacheURL().path(), data);
    }
    dispatch::Queue::main()->async([team = sharedAs<KPLTeam>(), image] {
        team->setIcon(image);
        ns::NotificationCenter::defaultCenter()->post(kKPLTeamIconUpdatedNotification, team);
    });
    return std::nullopt;
}

void KPLTeam::didReceiveMemoryWarning() {
    cancelAllIconDownloads();
    setIcon(nullptr);
}
