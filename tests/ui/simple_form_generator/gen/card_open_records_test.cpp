/*
 * Checks that a form page keeps its record listed in OpenRecords while it shows that record, and
 * gives it up when it gets other arguments or is destroyed. The page is handed a table name, but
 * the listing is keyed by the record class name, so the registered screen for "journals" supplies
 * the link to "Journal". Registered forms are shared static state, filled before a test and
 * cleared after it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <optional>

#include "base/services/open_records.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"

using namespace neska;

namespace {

class JournalScreen : public GenListForm {
public:
    JournalScreen() : GenListForm("journals") {}
    std::string recordClassName() const override { return "Journal"; }
};

GenFormArguments cardOf(const std::string& table, int64_t id) {
    GenFormArguments a;
    a.tableName = table;
    a.objectId = id;
    a.title = "card";
    return a;
}

class CardOpenRecordsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::ensureWidgetApplication();
    }
    void SetUp() override {
        GenListForm::registerForm(std::make_shared<JournalScreen>());
        GenListForm::registerForm(std::make_shared<GenListForm>("reports"));
    }
    void TearDown() override { GenListForm::clearRegisteredAll(); }

    std::unique_ptr<GenFormPage> newCard() { return std::make_unique<GenFormPage>(nullptr, nullptr); }
};

TEST_F(CardOpenRecordsTest, ACardHoldsItsRecordUntilItShowsAnotherOrCloses) {
    auto card = newCard();
    card->setRouteArguments(cardOf("journals", 5));
    EXPECT_TRUE(OpenRecords::isOpen("Journal", 5));

    // The same record shown again stays open throughout.
    card->setRouteArguments(cardOf("journals", 5));
    EXPECT_TRUE(OpenRecords::isOpen("Journal", 5));

    card->setRouteArguments(cardOf("journals", 6));
    EXPECT_FALSE(OpenRecords::isOpen("Journal", 5));
    EXPECT_TRUE(OpenRecords::isOpen("Journal", 6));

    // Default arguments name no record, so they release the current one while the card itself
    // lives on.
    card->setRouteArguments({});
    EXPECT_FALSE(OpenRecords::isOpen("Journal", 6));

    card->setRouteArguments(cardOf("journals", 7));
    card.reset();  // the card goes away
    EXPECT_FALSE(OpenRecords::isOpen("Journal", 7));
}

TEST_F(CardOpenRecordsTest, TwoCardsOfOneRecord) {
    auto first = newCard();
    auto second = newCard();
    first->setRouteArguments(cardOf("journals", 9));
    second->setRouteArguments(cardOf("journals", 9));

    // The record is held once per card: destroying the first card must leave it open for the
    // second, which a plain open or closed flag would get wrong.
    first.reset();
    EXPECT_TRUE(OpenRecords::isOpen("Journal", 9));
    second->setRouteArguments({});
    EXPECT_FALSE(OpenRecords::isOpen("Journal", 9));
}

TEST_F(CardOpenRecordsTest, CardsThatHoldNothing) {
    struct Case {
        const char* name;
        GenFormArguments arguments;
    };
    // Each case lacks one thing a hold needs: an id, a record class name, or a registered screen.
    const Case cases[] = {
        {"new record, no id yet", cardOf("journals", 0)},
        {"screen that edits no records", cardOf("reports", 11)},
        {"screen not registered", cardOf("unknown", 11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto card = newCard();
        card->setRouteArguments(c.arguments);
        EXPECT_FALSE(OpenRecords::isOpen("Journal", 0));
        EXPECT_FALSE(OpenRecords::isOpen("Journal", 11));
        // A screen without a record class must not be listed under an empty name.
        EXPECT_FALSE(OpenRecords::isOpen("", 11));
    }
}

}  // namespace
