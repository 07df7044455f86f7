#pragma once
// KPLLiveMatchesOperation: decodes one answer of the live list feed ("live/v1/" with "type"
// "lista": a JSON object whose "vqs" -> "multilive" is an array of {"live": {...}} entries) into new
// KPLLiveMatch objects, in feed order. Entries that are not objects are skipped; only a body that is
// not a JSON object (error: the reader's, nil for JSON of another kind) or one without the array fails.
// The owner reads the outputs once the operation has finished, unless it was cancelled: a cancelled
// operation leaves them unset.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/JSONDocument.h"

class KPLLiveMatch;

namespace ns {
class DateFormatter;
}

class KPLLiveMatchesOperation : public ns::Operation {
public:
    NS_CLASS_NAME(KPLLiveMatchesOperation)
    using LiveMatches = std::vector<std::shared_ptr<KPLLiveMatch>>;

    KPLLiveMatchesOperation();
    ~KPLLiveMatchesOperation() override;

    const ns::Data& data() const { return data_; }
    void setData(ns::Data data) { data_ = std::move(data); }

    bool success() const { return success_; }
    const LiveMatches& liveMatches() const { return liveMatches_; }
    const std::optional<ns::Error>& error() const { return error_; }

    // Stages; each answers nil when the operation is cancelled.
    std::optional<LiveMatches> liveMatchesFromJSONDictionary(const ns::JSONElement& root);
    std::shared_ptr<KPLLiveMatch> liveMatchFromJSONDictionary(const ns::JSONElement& entry);
    // "2013-05-12T15:00:00+02:00" (with or without the colons), in the zone written in the text;
    // nil for text that does not read so, or a value of another kind.
    std::optional<ns::Date> dateFromJSONString(const ns::JSONElement& value);

protected:
    void main() override;

private:
    ns::Data data_;
    bool success_ = false;
    LiveMatches liveMatches_;
    std::optional<ns::Error> error_;
    // "yyyy-MM-dd'T'HHmmssZZ" in "en_US_POSIX", made at the first date that the quick reader declines.
    std::shared_ptr<ns::DateFormatter> dateFormatter_;
};
