/*
 * Applies replacement pairs to a text one at a time, each pair working on the previous one's
 * output: with "a" to "b" and then "b" to "c", the text "a" ends as "c".
 */
#include "Classes/Models/NewsDetail/NSString+KPLStopWord.h"

#include "platform/foundation/StringUtilities.h"

namespace KPLStopWordStrings {

std::string stringByApplyingStopWord(std::string_view string, const KPLStopWord& stopWord) {
    if (stopWord.original().empty()) return std::string(string);
    const std::string replaced = ns::replacingOccurrences(string, stopWord.original(), stopWord.replacement());
    // Removing a word leaves the blanks on both its sides: "a bad day" without "bad" has two
    // blanks in the middle, and this makes it "a day".
    return ns::replacingOccurrences(replaced, "  ", " ");
}

std::string stringByApplyingStopWords(std::string_view string, const std::optional<KPLStopWord::List>& stopWords) {
    std::string result(string);
    if (!stopWords) return result;
    for (const auto& stopWord : *stopWords) {
        if (stopWord) result = stringByApplyingStopWord(result, *stopWord);
    }
    return result;
}

std::string stringByApplyingAllStopWords(std::string_view string) {
    return stringByApplyingStopWords(string, KPLStopWord::all());
}

}  // namespace KPLStopWordStrings
