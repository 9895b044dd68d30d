/*
 * Checks how analytics level definitions are stored, looked up, listed and matched with imports,
 * using a store in a test folder. A definition is found by entity and level, and a deleted one
 * does not count as found. One lookup returns nothing for a missing level, while its creating
 * variant returns a default made in memory. The tests save small sets in mixed order and compare
 * them with short texts.
 */
#include "store/dao_client/analytics_structure_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class AnalyticsStructureLDAOTest : public test::FolderTest {
protected:
    // Builds a definition without storing it. Setting the first name relies on `create` returning
    // at least one name, since `front` on an empty list is undefined.
    static AnalyticsStructure level(const std::string& entity, const std::string& number, const std::string& name,
                                    bool deleted = false) {
        AnalyticsStructure s = must(AnalyticsStructureLDAO::create());
        s.entity = entity;
        s.level = number;
        s.names.front() = name;
        s.deleted = deleted;
        return s;
    }
    // Writes a definition as entity, level and first name, such as "A1:Brand", so a list can be
    // compared in order at one glance.
    static std::vector<std::string> names(const std::vector<AnalyticsStructure>& levels) {
        std::vector<std::string> out;
        for (const AnalyticsStructure& s : levels) out.push_back(s.entity + s.level + ":" + s.names.front());
        return out;
    }
};

TEST_F(AnalyticsStructureLDAOTest, AMissingLevelIsMadeInMemoryAndNeverStored) {
    std::vector<AnalyticsStructure> stored{level("A", "1", "Brand"), level("C", "3", "Region")};
    ASSERT_EQ(AnalyticsStructureLDAO::justSaveAllSync(stored), "");

    EXPECT_EQ(must(AnalyticsStructureLDAO::getNameSync("1")), "Brand");
    // The name lookup takes only a level and searches entity A. The stored C3 must not lend its
    // name "Region", so the default made from the level number is returned.
    EXPECT_EQ(must(AnalyticsStructureLDAO::getNameSync("3")), "Analytics 3");  // level 3 of the items is not stored
    const AnalyticsStructure made = must(AnalyticsStructureLDAO::getByEntityLevelCreateSync("D", "2"));
    EXPECT_EQ(made.entity, "D");
    EXPECT_EQ(made.level, "2");
    EXPECT_FALSE(made.isChildOfPreviousLevel);
    EXPECT_FALSE(made.sysUId.empty());
    EXPECT_EQ(made.names.front(), "Analytics 2");
    // Asked again without creating, the level is still unknown, and the count remains at the two
    // stored definitions.
    EXPECT_FALSE(must(AnalyticsStructureLDAO::getByEntityLevelSync("D", "2")));
    EXPECT_EQ(must(AnalyticsStructureLDAO::countAll()), 2);
}

TEST_F(AnalyticsStructureLDAOTest, ItemLevelsAreListedByLevelWithoutDeletedOrOtherEntities) {
    // Saved out of order, with a deleted and a live definition of level A2, so that sorting and
    // the handling of deleted ones both show.
    std::vector<AnalyticsStructure> stored{level("A", "3", "Season"), level("C", "1", "Region"),
                                           level("A", "1", "Brand"), level("A", "2", "Old", true),
                                           level("A", "2", "Model")};
    ASSERT_EQ(AnalyticsStructureLDAO::justSaveAllSync(stored), "");
    EXPECT_EQ(names(must(AnalyticsStructureLDAO::getListSync())),
              (std::vector<std::string>{"A1:Brand", "A2:Model", "A3:Season"}));
    // The table browser's order: entity, then level; deleted levels too.
    EXPECT_EQ(names(must(AnalyticsStructureLDAO::getListFilter({}, 2, 3))),
              (std::vector<std::string>{"A3:Season", "C1:Region"}));
    // In this order come A1, the two A2, A3 and C1, so the page of two after the first three was
    // A3 and C1. The order of the two A2 is not fixed here, which is why only the ends are
    // compared.
    const std::vector<std::string> all = names(must(AnalyticsStructureLDAO::getListFilter({})));
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all.front(), "A1:Brand");
    EXPECT_EQ(all.back(), "C1:Region");
    // Three of the four definitions of entity A are live: Brand, Model and Season.
    EXPECT_EQ(must(AnalyticsStructureLDAO::getCountFilter({{"entity", "A"}, {"deleted", false}})), 3);
    EXPECT_EQ(must(AnalyticsStructureLDAO::getByEntityLevelSync("A", "2"))->names.front(), "Model");
}

TEST_F(AnalyticsStructureLDAOTest, AnImportIsMatchedByServerIdThenByEntityAndLevel) {
    AnalyticsStructure local = level("A", "1", "Brand");
    local.externalIntId = 5;
    std::vector<AnalyticsStructure> stored{local};
    ASSERT_EQ(AnalyticsStructureLDAO::justSaveAllSync(stored), "");

    AnalyticsStructure imported = level("A", "1", "New brand");
    // The import has its own sysUId and no server id, so entity and level alone lead to the stored
    // record.
    EXPECT_EQ(must(AnalyticsStructureLDAO::getLocalObject(imported))->sysUId, local.sysUId);
    imported.deleted = true;
    // A deleted import no longer matches by entity and level. Otherwise it could delete a live
    // local definition that merely has the same place. With the server id set below, it does
    // match.
    EXPECT_FALSE(must(AnalyticsStructureLDAO::getLocalObject(imported)));
    imported.externalIntId = 5;
    EXPECT_EQ(must(AnalyticsStructureLDAO::getLocalObject(imported))->sysUId, local.sysUId);
    EXPECT_EQ(must(AnalyticsStructureLDAO::getByExternalId(5))->names.front(), "Brand");
    EXPECT_EQ(must(AnalyticsStructureLDAO::getLastExternalIntId()), 5);
}

// A code length of 300 is 300 (no byte of it), and the journals' memo keeps its text; one without
// value reads without text.
TEST_F(AnalyticsStructureLDAOTest, ALengthKeepsItsWidthAndTheJournalsTheirText) {
    // The lengths are chosen to expose narrow storage: in one byte 300 would become 44, and in two
    // bytes 70000 would become 4464. The journals text contains a line break, which must survive
    // as well.
    const struct {
        const char* level;
        int64_t length;
        std::optional<std::string> journals;
    } cases[] = {{"1", 0, std::nullopt}, {"2", 300, std::nullopt}, {"3", 70000, std::string("VF\r\nCO")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        AnalyticsStructure s = level("D", c.level, "Level");
        s.analyticsIdLength = c.length;
        s.mandatoryForJournals = c.journals;
        ASSERT_EQ(AnalyticsStructureLDAO::justSaveSync(s), "");
        const AnalyticsStructure back = *must(AnalyticsStructureLDAO::getByEntityLevelSync("D", c.level));
        EXPECT_EQ(back.analyticsIdLength, c.length);
        // Both sides fall back to an empty text, so a missing value may come back either as
        // missing or as empty.
        EXPECT_EQ(back.mandatoryForJournals.value_or(""), c.journals.value_or(""));
    }
    // A deleted and a live definition of one level: the live one; the deleted one alone: none.
    AnalyticsStructure gone = level("H", "1", "Gone", true);
    ASSERT_EQ(AnalyticsStructureLDAO::justSaveSync(gone), "");
    EXPECT_FALSE(must(AnalyticsStructureLDAO::getByEntityLevelSync("H", "1")));
    AnalyticsStructure live = level("H", "1", "Live");
    ASSERT_EQ(AnalyticsStructureLDAO::justSaveSync(live), "");
    // The deleted definition was stored first, so taking the first record found would return the
    // wrong one. Comparing the ids shows which was chosen.
    EXPECT_EQ(must(AnalyticsStructureLDAO::getByEntityLevelSync("H", "1"))->id, live.id);
    // The entity is compared exactly, so a lower-case h does not find H.
    EXPECT_FALSE(must(AnalyticsStructureLDAO::getByEntityLevelSync("h", "1")));
}

}  // namespace
}  // namespace neska
