#pragma once
// ns::Error: a failure as a value: domain, code and user info, with the localized description
// under "NSLocalizedDescription". A missing error is std::optional<ns::Error>.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace ns {

inline constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";
inline constexpr const char* kFilePathErrorKey = "NSFilePath";
inline constexpr const char* kURLErrorFailingURLStringErrorKey = "NSErrorFailingURLStringKey";

inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";

// The URL loading system's codes (NSURLErrorDomain).
enum URLErrorCode : std::int64_t {
    kURLErrorUnknown = -1,
    kURLErrorCancelled = -999,
    kURLErrorBadURL = -1000,
    kURLErrorTimedOut = -1001,
    kURLErrorUnsupportedURL = -1002,
    kURLErrorCannotFindHost = -1003,
    kURLErrorCannotConnectToHost = -1004,
    kURLErrorNetworkConnectionLost = -1005,
    kURLErrorDNSLookupFailed = -1006,
    kURLErrorHTTPTooManyRedirects = -1007,
    kURLErrorResourceUnavailable = -1008,
    kURLErrorNotConnectedToInternet = -1009,
    kURLErrorBadServerResponse = -1011,
    kURLErrorZeroByteResource = -1014,
    kURLErrorCannotDecodeContentData = -1016,
    kURLErrorCannotParseResponse = -1017,
    kURLErrorFileDoesNotExist = -1100,
    kURLErrorDataLengthExceedsMaximum = -1103,
    kURLErrorSecureConnectionFailed = -1200,
    kURLErrorCannotCreateFile = -3000,
    kURLErrorCannotWriteToFile = -3003,
};

// Codes of the file and property-list family (NSCocoaErrorDomain).
enum CocoaErrorCode : std::int64_t {
    kFileNoSuchFileError = 4,
    kFileReadUnknownError = 256,
    kFileReadCorruptFileError = 259,
    kFileWriteUnknownError = 512,
    kFileWriteOutOfSpaceError = 640,
    kPropertyListReadCorruptError = 3840,
    kCoderReadCorruptError = 4864,
    kCoderValueNotFoundError = 4865,
};

class Error {
public:
    Error() = default;
    Error(std::string domain, std::int64_t code, Value::Dictionary userInfo = {})
        : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}
    // An error whose user info holds only the localized description.
    static Error withDescription(std::string domain, std::int64_t code, std::string description);

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    const Value::Dictionary& userInfo() const { return userInfo_; }
    // The user info's description when present, else a text made from domain and code.
    std::string localizedDescription() const;
    bool hasLocalizedDescription() const;

    bool is(std::string_view domain, std::int64_t code) const { return domain_ == domain && code_ == code; }
    bool isCancellation() const { return is(kURLErrorDomain, kURLErrorCancelled); }

    bool operator==(const Error& other) const = default;

private:
    std::string domain_;
    std::int64_t code_ = 0;
    Value::Dictionary userInfo_;
};

}  // namespace ns
