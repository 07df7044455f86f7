/*
 * Checks the fan mail header of a news list. With a mail account and a non-empty recipient the
 * table gets a header whose button presents a mail composer already addressed to that recipient;
 * if either is missing there is no header, and a direct call to send mail presents nothing. Each
 * case builds the list for section "99" and category "kpl", shows it and waits for idle before it
 * looks at the table header.
 */
#include <gtest/gtest.h>

#include "Classes/controllers/news/KPLFansMailsViewController.h"
#include "Classes/controllers/news/views/KPLFansMailHeaderView.h"
#include "tests/Classes/controllers/news/NewsListTestSupport.h"

namespace kpl_fans_mails_view_controller_tests {
namespace {

using namespace newslists;

class KPLFansMailsViewControllerTests : public NewsListTest {
protected:
    static std::shared_ptr<KPLFansMailsViewController> makeList(std::optional<std::string> address) {
        return KPLFansMailsViewController::initWithSectionCode("99", "kpl", std::nullopt, std::move(address));
    }
};

TEST_F(KPLFansMailsViewControllerTests, TheHeaderComposesToTheOneConfiguredRecipient) {
    serveTwoPages();
    auto list = makeList("fans@kpl-demo.example");
    show(list);
    runUntilIdle();
    EXPECT_EQ(list->title(), "Fans' Mail");
    EXPECT_EQ(list->tabBarItem()->imageName(), "KPLFansMailsViewControllerTabBarIcon.png");
    ASSERT_EQ(articleQueries().size(), 1u);
    EXPECT_EQ(articleQueries()[0].at("s"), "99");
    EXPECT_EQ(articleQueries()[0].at("c"), "kpl");

    auto header = std::dynamic_pointer_cast<KPLFansMailHeaderView>(list->tableView()->tableHeaderView());
    ASSERT_TRUE(header);
    header->composeButton()->simulateTap();
    advance(1);
    auto* composer = dynamic_cast<svc::MailComposeViewController*>(list->presentedViewController());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->toRecipients(), (std::vector<std::string>{"fans@kpl-demo.example"}));
    EXPECT_EQ(composer->subject(), "");
    EXPECT_EQ(composer->messageBody(), "");
    // Whatever the person does, the composer goes away and nothing else happens.
    composer->cancel();
    advance(1);
    EXPECT_EQ(list->presentedViewController(), nullptr);
}

TEST_F(KPLFansMailsViewControllerTests, NoHeaderAndNoComposerWithoutAMailAccountOrARecipient) {
    struct Case {
        const char* name;
        bool canSendMail;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {"no mail account", false, "fans@kpl-demo.example"},
        {"no recipient", true, std::nullopt},
        {"an empty recipient", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is static on the composer class and outlives a round. The last two cases need
        // it back at true, or the false of the first case would hide the header for the wrong
        // reason.
        svc::MailComposeViewController::setCanSendMail(c.canSendMail);
        auto list = makeList(c.address);
        show(list);
        runUntilIdle();
        EXPECT_EQ(list->tableView()->tableHeaderView(), nullptr);
        // Without a header there is no button to tap, so the method is called directly: the checks
        // for account and recipient have to hold inside it too, not just where the header is
        // built.
        list->sendMailAnimated(false);
        EXPECT_EQ(list->presentedViewController(), nullptr);
    }
}

}  // namespace
}  // namespace kpl_fans_mails_view_controller_tests
