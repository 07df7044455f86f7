/*
 * Checks the domain, code and user info of the app's two kinds of error. The main bundle path is
 * global state, so the tests that change it set it back to empty at the end.
 */
#include <gtest/gtest.h>

#include "Classes/additions/NSError+KPLAdditions.h"
#include "platform/foundation/Bundle.h"
#include "testing/SourcePaths.h"

namespace ns_error_kpl_additions_tests {
namespace {

TEST(NSErrorKPLAdditions, NoResultsCarriesOnlyItsLocalizedText) {
    ns::Bundle::setMainBundlePath(::testing::sourceDir() + "/resources/main");
    const ns::Error error = KPLAdditions::noResultsError();
    EXPECT_EQ(error.domain(), "KPLErrorDomain");
    EXPECT_EQ(error.code(), 11);
    // Comparing the whole dictionary also proves that no other key is present.
    EXPECT_EQ(error.userInfo(), (ns::Value::Dictionary{{ns::kLocalizedDescriptionKey, "No Results"}}));
    ns::Bundle::setMainBundlePath("");
}

TEST(NSErrorKPLAdditions, NoResultsFallsBackToTheEnglishTextWithoutTheBundle) {
    // With no bundle to read strings from, the text must still be readable and not the bare key.
    ns::Bundle::setMainBundlePath("/nonexistent-kpl-bundle");
    EXPECT_EQ(KPLAdditions::noResultsError().localizedDescription(), "No Results");
    ns::Bundle::setMainBundlePath("");
}

TEST(NSErrorKPLAdditions, GenericErrorCarriesTheMessageOrNothing) {
    const ns::Error withMessage = KPLAdditions::genericErrorWithLocalizedMessage("Server busy");
    EXPECT_TRUE(withMessage.is("KPLErrorDomain", 22));
    EXPECT_EQ(withMessage.userInfo(), (ns::Value::Dictionary{{ns::kLocalizedDescriptionKey, "Server busy"}}));

    const ns::Error withoutMessage = KPLAdditions::genericErrorWithLocalizedMessage(std::nullopt);
    EXPECT_TRUE(withoutMessage.is("KPLErrorDomain", 22));
    // Without a message the description key is left out, not stored empty.
    EXPECT_TRUE(withoutMessage.userInfo().empty());
}

}  // namespace
}  // namespace ns_error_kpl_additions_tests
