/*
 * Checks the text shortcuts that TextReplacementLDAO keeps as codes of the lookup table
 * TEXT_REPLACEMENT. The key is stored both as the code and as the first alpha value, the
 * description as the second, and the text as the comment. Saving with id 0 adds a shortcut and any
 * other id must name an existing one, so the tests first save, look the row up by key to learn its
 * id, and then change or delete by that id. Writes answer with an empty string on success and with
 * the reason otherwise.
 */
#include "store/dao_client/text_replacement_ldao.h"

#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Adds a way to save a shortcut and learn its id, and a way to make the store refuse writes.
class TextReplacementLDAOTest : public test::FolderTest {
protected:
    void TearDown() override {
        // The hook set by a test captures a local counter by reference, so it must not outlive the
        // test body, even when the test ends before its own reset.
        SqliteService::setBeforeAttemptForTest(nullptr);
        test::FolderTest::TearDown();
    }
    // save() reports only success or a reason, so the id is read back by key. The checks are
    // EXPECT because ASSERT needs a function that returns void; 0 is returned when the row is not
    // found.
    static int64_t saved(const std::string& key, const std::string& description, const std::string& text) {
        EXPECT_EQ(TextReplacementLDAO::save(0, key, description, text), "");
        auto found = must(TextReplacementLDAO::get(key));
        EXPECT_TRUE(found);
        return found ? found->id : 0;
    }
    // Any text other than "INSERT" arms the refusal of updates.
    static void refuseChanges(const std::string& what) {
        StoreFaults::failPuts("LookupCode", "the disk is full",
                              what == "INSERT" ? StoreFaults::Put::insert : StoreFaults::Put::update);
    }
};

TEST_F(TextReplacementLDAOTest, KeysAreFoundByTextAndTakenOnlyByOtherShortcuts) {
    // Counts the attempts at a statement. An empty key must be answered without reaching the
    // database, so the count stays 0.
    int statements = 0;
    SqliteService::setBeforeAttemptForTest([&](int) { ++statements; });
    EXPECT_FALSE(must(TextReplacementLDAO::get("")));
    EXPECT_FALSE(must(TextReplacementLDAO::keyExists("", 0)));
    EXPECT_EQ(statements, 0);
    SqliteService::setBeforeAttemptForTest(nullptr);

    // No table yet: nothing found, and a look does not create it.
    EXPECT_FALSE(must(TextReplacementLDAO::get("brb")));
    EXPECT_FALSE(must(LookupTableLDAO::getByNameSync("TEXT_REPLACEMENT", false)));

    // Saving the first shortcut also brings the lookup table into being, which is why its id can
    // be compared further down.
    const int64_t brb = saved("brb", "Be right back", "I will be right back.");
    const int64_t kr = saved("kr", "Kind regards", "Kind regards,\nThe Acme team");
    auto found = must(TextReplacementLDAO::get("brb"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->code, "brb");
    EXPECT_EQ(found->valueAlphas[0], "brb");
    EXPECT_EQ(found->valueAlphas[1], "Be right back");
    EXPECT_EQ(found->valueComment, std::optional<std::string>("I will be right back."));
    EXPECT_EQ(found->lookupTableId, must(LookupTableLDAO::getTableIdSync("TEXT_REPLACEMENT")));
    EXPECT_FALSE(must(TextReplacementLDAO::get("BRB")));  // keys compare exactly

    // A key is taken when a shortcut with a different id has it. For "brb", id 0 (a new shortcut),
    // the id of "kr" and the unused -5 all find it taken, while its own id does not, so a shortcut
    // can be saved again under its own key.
    struct Case {
        const char* key;
        int64_t id;
        bool taken;
    };
    for (const Case& c : {Case{"brb", 0, true}, Case{"brb", brb, false}, Case{"brb", kr, true}, Case{"brb", -5, true},
                          Case{"ty", 0, false}}) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.id));
        EXPECT_EQ(must(TextReplacementLDAO::keyExists(c.key, c.id)), c.taken);
    }

    // The list: by key, paged, and searched in the texts.
    const auto all = must(TextReplacementLDAO::getAll());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].code, "brb");
    EXPECT_EQ(all[1].code, "kr");
    // One row at most, starting after the first: "brb" is passed over and "kr" is returned.
    const auto second = must(TextReplacementLDAO::getAll(1, "", 1));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].code, "kr");
    // The search word is in the description and the text of "kr" but not in its key, so the match
    // comes from the texts.
    const auto searched = must(TextReplacementLDAO::getAll(100, "regards"));
    ASSERT_EQ(searched.size(), 1u);
    EXPECT_EQ(searched[0].id, kr);
}

TEST_F(TextReplacementLDAOTest, SaveUpdatesByIdAndNeverWritesAnotherCode) {
    const int64_t brb = saved("brb", "Be right back", "I will be right back.");
    // The key itself may change. The id stays, the old key is no longer found, and the list still
    // has one entry, so the row was updated and not added again.
    ASSERT_EQ(TextReplacementLDAO::save(brb, "brb2", "Back soon", "Back in a minute."), "");
    EXPECT_FALSE(must(TextReplacementLDAO::get("brb")));
    auto changed = must(TextReplacementLDAO::get("brb2"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->id, brb);
    EXPECT_EQ(changed->valueAlphas[0], "brb2");
    EXPECT_EQ(changed->valueAlphas[1], "Back soon");
    EXPECT_EQ(changed->valueComment, std::optional<std::string>("Back in a minute."));
    EXPECT_EQ(must(TextReplacementLDAO::getAll()).size(), 1u);

    // An id that is gone stores nothing and says so.
    const int64_t codes = must(LookupCodeLDAO::countAll());
    // The count of codes before and after shows that an unknown id does not turn into an insert.
    EXPECT_EQ(TextReplacementLDAO::save(4242, "gone", "", ""), "TextReplacementLDAO.save: no text replacement with id 4242");
    EXPECT_EQ(must(LookupCodeLDAO::countAll()), codes);

    // The id of a code of another table (a setting) is refused, the setting left as it was.
    LookupCodeLDAO settings("PARAM");
    // Saving fills in the id of setting, which the two refused calls below depend on: with id 0
    // the save would add a new shortcut instead.
    LookupCode setting = LookupCodeLDAO::create();
    setting.code = "COMPANY_NAME";
    setting.valueAlphas[0] = "COMPANY_NAME";
    setting.valueAlphas[1] = "Acme";
    ASSERT_EQ(settings.save(setting), "");
    EXPECT_NE(TextReplacementLDAO::save(setting.id, "x", "y", "z").find("tableId does not match"), std::string::npos);
    EXPECT_NE(TextReplacementLDAO::delete_(setting.id), "");
    // Read by id from the store again, since the local object would look unchanged even if the row
    // had been overwritten.
    LookupCode kept = *must(LookupCodeLDAO::getSync(setting.id));
    EXPECT_EQ(kept.code, "COMPANY_NAME");
    EXPECT_EQ(kept.valueAlphas[1], "Acme");
    EXPECT_FALSE(kept.deleted);
}

TEST_F(TextReplacementLDAOTest, DeleteAnswersWhyItDidNot) {
    const int64_t brb = saved("brb", "Be right back", "I will be right back.");
    EXPECT_EQ(TextReplacementLDAO::delete_(999), "TextReplacementLDAO.delete: no text replacement with id 999");

    // The store's refusal is the answer, never a silent failure; nothing changed.
    refuseChanges("UPDATE");
    // Deleting only marks the row, so it is an update for the store, and the one refusal stops
    // both the save and the delete.
    EXPECT_NE(TextReplacementLDAO::save(brb, "brb", "Changed", "Changed").find("the disk is full"), std::string::npos);
    EXPECT_NE(TextReplacementLDAO::delete_(brb).find("the disk is full"), std::string::npos);
    EXPECT_EQ(must(TextReplacementLDAO::get("brb"))->valueAlphas[1], "Be right back");
    StoreFaults::clear();
    // Now only new rows are refused. The failed save must leave no trace, so "ty" is still not
    // found afterwards.
    refuseChanges("INSERT");
    EXPECT_NE(TextReplacementLDAO::save(0, "ty", "Thank you", "Thank you!").find("the disk is full"), std::string::npos);
    EXPECT_FALSE(must(TextReplacementLDAO::get("ty")));
    StoreFaults::clear();

    ASSERT_EQ(TextReplacementLDAO::delete_(brb), "");
    EXPECT_FALSE(must(TextReplacementLDAO::get("brb")));
    EXPECT_TRUE(must(TextReplacementLDAO::getAll()).empty());
    // The row stays readable by its id, while the lookup by key and the list both pass over it.
    EXPECT_TRUE(must(LookupCodeLDAO::getSync(brb))->deleted);  // soft delete
}

}  // namespace
}  // namespace neska
