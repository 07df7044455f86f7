#pragma once
// KPLMagazineIssuesDecoding: turns one page of the magazine web service's list into issues, in
// feed order. Only issues that can be downloaded and stored are kept: those with a PDF address and
// a code that is one plain file name (KPLMagazineIssue::isValidIssueCode). Runs on any thread.
#include <memory>
#include <optional>
#include <vector>

#include "Classes/Models/MagazineIssue/KPLMagazineIssue.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace KPLMagazineIssuesDecoding {

using Issues = std::vector<std::shared_ptr<KPLMagazineIssue>>;

// The issues of the nodes of "/vqs/magazines/magazine" (one date formatter for the page); nil when
// the list holds no such node, an empty array when every node was dropped; an error when the body
// is not the list at all (not XML, or another root than "vqs").
ns::Result<std::optional<Issues>> issuesFromXMLData(const ns::Data& data);

}  // namespace KPLMagazineIssuesDecoding
