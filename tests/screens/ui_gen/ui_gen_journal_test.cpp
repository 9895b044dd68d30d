#include "screens/ui_gen/ui_gen_journal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/om_api/journal.h"
#include "store/dao_client/journal_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace ui_gen_journal_test {

using test::answerOf;

class UiGenJournalTest : public test::FolderTest {};

// What a drop-down naming a journal shows: nothing for none, the code and the first name, or
// which id is missing.
TEST_F(UiGenJournalTest, TheDropDownShowsTheCodeAndTheFirstName) {
    Journal sales = test::must(JournalLDAO::create());
    sales.journalId = "VF";
    sales.type = "CI";
    sales.names = {"Sales invoices", "Factures"};
    ASSERT_EQ(JournalLDAO::save(sales), "");
    Journal unnamed = test::must(JournalLDAO::create());
    unnamed.journalId = "BL";
    unnamed.type = "CD";
    ASSERT_EQ(JournalLDAO::save(unnamed), "");
    Journal single = test::must(JournalLDAO::create());
    single.journalId = "CAISSE";
    single.type = "CD";
    single.name = "Till";
    ASSERT_EQ(JournalLDAO::save(single), "");

    auto screen = std::make_shared<UiGenJournal>();
    const auto display = [&](std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        return answerOf(screen->genGetDropdownDisplay(r));
    };
    EXPECT_EQ(display(0), "");
    EXPECT_EQ(display(sales.id), "VF - Sales invoices");
    EXPECT_EQ(display(unnamed.id), "BL - ");
    EXPECT_EQ(display(single.id), "CAISSE - Till");
    EXPECT_EQ(display(987654), "journal 987654 not found");
    // What the list's search field takes from it: the code.
    GenRequest r;
    r.objectId = sales.id;
    EXPECT_EQ(answerOf(screen->genGetSearchCode(r)), "VF");
}

}  // namespace ui_gen_journal_test
}  // namespace neska
