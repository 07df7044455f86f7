#pragma once
// The stop words applied to strings (the string extension of KPLStopWord). The functions live in
// namespace KPLStopWordStrings, since the category's own name is taken by the class.
// Stateless apart from the build's list read by `stringByApplyingAllStopWords`; any thread.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/Models/NewsDetail/KPLStopWord.h"

namespace KPLStopWordStrings {

// Every occurrence of the pair's original replaced with its replacement, then every run of two
// blanks replaced with one blank in a single left-to-right pass (three blanks become two).
// A pair with an empty original leaves the string as it is.
std::string stringByApplyingStopWord(std::string_view string, const KPLStopWord& stopWord);
// The pairs applied one after the other in order; nil or empty leaves the string as it is.
std::string stringByApplyingStopWords(std::string_view string, const std::optional<KPLStopWord::List>& stopWords);
// stringByApplyingStopWords with KPLStopWord::all().
std::string stringByApplyingAllStopWords(std::string_view string);

}  // namespace KPLStopWordStrings
