#pragma once
// net::URLProtocol: a handler of the URL loading system. A load asks the registered handler
// classes, from the last registered to the first, whether they take its request
// (`canInitWithRequest`), then the built-in http/https handler (HTTPURLProtocol); the first that
// does makes an instance for the load, which reports to its client (the loading system) through
// net::URLProtocolClient.
//
// Kept from the original: class registration and unregistration, canInit/canonical request,
// start/stop loading, the client's response (with a cache storage policy), data, finish, failure
// and redirect events. Differs: a "class" is a net::URLProtocol::Class descriptor (name, the two
// class operations, a factory), usually made from a C++ class by `classOf<T>()`; there is no URL
// cache, so no cached response is handed to a handler and the storage policy is only reported;
// the client is held weakly (events for a client that is gone are dropped). Left out: request
// properties, authentication challenges.
//
// Threads: registration is thread-safe. A handler instance is started, stopped and reports on the
// main thread (the loading system's thread here); after `stopLoading` it reports nothing more.
// Registrations are dropped by ns::resetSharedInstances() (tests start with none).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLResponse.h"

namespace net {

enum class URLCacheStoragePolicy { Allowed = 0, AllowedInMemoryOnly = 1, NotAllowed = 2 };

class URLProtocol;

// The receiver of a handler's events (the loading system). Called on the main thread.
class URLProtocolClient {
public:
    virtual ~URLProtocolClient() = default;
    // The handler was redirected; the client either stops the handler and loads the new request,
    // or returns without stopping it, and the handler then delivers the redirect response itself.
    virtual void URLProtocolWasRedirectedToRequest(URLProtocol& protocol, const URLRequest& request,
                                                   const std::shared_ptr<const URLResponse>& redirectResponse) = 0;
    virtual void URLProtocolDidReceiveResponse(URLProtocol& protocol, const std::shared_ptr<const URLResponse>& response,
                                               URLCacheStoragePolicy policy) = 0;
    virtual void URLProtocolDidLoadData(URLProtocol& protocol, const ns::Data& data) = 0;
    virtual void URLProtocolDidFinishLoading(URLProtocol& protocol) = 0;
    virtual void URLProtocolDidFailWithError(URLProtocol& protocol, const ns::Error& error) = 0;
};

class URLProtocol : public ns::Object {
public:
    NS_CLASS_NAME(NSURLProtocol)

    struct Class {
        std::string name;
        std::function<bool(const URLRequest&)> canInitWithRequest;
        std::function<URLRequest(const URLRequest&)> canonicalRequestForRequest;
        std::function<std::shared_ptr<URLProtocol>(const URLRequest&, std::weak_ptr<URLProtocolClient>)> make;
    };

    URLProtocol(URLRequest request, std::weak_ptr<URLProtocolClient> client);
    ~URLProtocol() override = default;

    const URLRequest& request() const { return request_; }
    // The client, or nil once it is gone.
    std::shared_ptr<URLProtocolClient> client() const { return client_.lock(); }

    virtual void startLoading() = 0;
    virtual void stopLoading() = 0;

    // The class of T: T::staticClassName(), static T::canInitWithRequest(const URLRequest&) and
    // T::canonicalRequestForRequest(const URLRequest&), and T(URLRequest, weak client).
    template <class T>
    static Class classOf() {
        return Class{T::staticClassName(), [](const URLRequest& r) { return T::canInitWithRequest(r); },
                     [](const URLRequest& r) { return T::canonicalRequestForRequest(r); },
                     [](const URLRequest& r, std::weak_ptr<URLProtocolClient> c) -> std::shared_ptr<URLProtocol> {
                         return std::make_shared<T>(r, std::move(c));
                     }};
    }

    // Registers a class (a class of the same name registered before is replaced and moves to the
    // front). Returns true.
    static bool registerClass(Class protocolClass);
    template <class T>
    static bool registerClass() { return registerClass(classOf<T>()); }
    static void unregisterClass(std::string_view name);
    template <class T>
    static void unregisterClass() { unregisterClass(T::staticClassName()); }
    static std::vector<std::string> registeredClassNames();

    // The class that takes the request: the registered ones from the last registered, then the
    // built-in http/https handler; nullopt when none does.
    static std::optional<Class> classForRequest(const URLRequest& request);

protected:
    // For subclasses that change their request before loading (canonical forms are made earlier).
    void setRequest(URLRequest request) { request_ = std::move(request); }

private:
    URLRequest request_;
    std::weak_ptr<URLProtocolClient> client_;
};

}  // namespace net
