#include "store/dao_client/analytics_structure_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class AnalyticsStructureLDAOTest : public test::FolderTest {
protected:
    static AnalyticsStructure level(const std::string& entity, const std::string& number, const std::string& name,
                                    bool deleted = false) {
        AnalyticsStructure s = must(AnalyticsStructureLDAO::create());
        s.entity = entity;
        s.level = number;
        s.names.front() = name;
        s.deleted = deleted;
        return s;
    }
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
    EXPECT_EQ(must(AnalyticsStructureLDAO::getNameSync("3")), "Analytics 3");  // level 3 of the items is not stored
    const AnalyticsStructure made = must(AnalyticsStructureLDAO::getByEntityLevelCreateSync("D", "2"));
    EXPECT_EQ(made.entity, "D");
    EXPECT_EQ(made.level, "2");
    EXPECT_FALSE(made.isChildOfPreviousLevel);
    EXPECT_FALSE(made.sysUId.empty());
    EXPECT_EQ(made.names.front(), "Analytics 2");
    EXPECT_FALSE(must(AnalyticsStructureLDAO::getByEntityLevelSync("D", "2")));
    EXPECT_EQ(must(AnalyticsStructureLDAO::countAll()), 2);
}

TEST_F(AnalyticsStructureLDAOTest, ItemLevelsAreListedByLevelWithoutDeletedOrOtherEntities) {
    std::vector<AnalyticsStructure> stored{level("A", "3", "Season"), level("C", "1", "Region"),
                                           level("A", "1", "Brand"), level("A", "2", "Old", true),
                                           level("A", "2", "Model")};
    ASSERT_EQ(AnalyticsStructureLDAO::justSaveAllSync(stored), "");
    EXPECT_EQ(names(must(AnalyticsStructureLDAO::getListSync())),
              (std::vector<std::string>{"A1:Brand", "A2:Model", "A3:Season"}));
    // The table browser's order: entity, then level; deleted levels too.
    EXPECT_EQ(names(must(AnalyticsStructureLDAO::getListFilter({}, 2, 3))),
              (std::vector<std::string>{"A3:Season", "C1:Region"}));
    const std::vector<std::string> all = names(must(AnalyticsStructureLDAO::getListFilter({})));
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all.front(), "A1:Brand");
    EXPECT_EQ(all.back(), "C1:Region");
    EXPECT_EQ(must(AnalyticsStructureLDAO::getCountFilter({{"entity", "A"}, {"deleted", false}})), 3);
    EXPECT_EQ(must(AnalyticsStructureLDAO::getByEntityLevelSync("A", "2"))->names.front(), "Model");
}

TEST_F(AnalyticsStructureLDAOTest, AnImportIsMatchedByServerIdThenByEntityAndLevel) {
    AnalyticsStructure local = level("A", "1", "Brand");
    local.externalIntId = 5;
    std::vector<AnalyticsStructure> stored{local};
    ASSERT_EQ(AnalyticsStructureLDAO::justSaveAllSync(stored), "");

    AnalyticsStructure imported = level("A", "1", "New brand");
    EXPECT_EQ(must(AnalyticsStructureLDAO::getLocalObject(imported))->sysUId, local.sysUId);
    imported.deleted = true;
    EXPECT_FALSE(must(AnalyticsStructureLDAO::getLocalObject(imported)));
    imported.externalIntId = 5;
    EXPECT_EQ(must(AnalyticsStructureLDAO::getLocalObject(imported))->sysUId, local.sysUId);
    EXPECT_EQ(must(AnalyticsStructureLDAO::getByExternalId(5))->names.front(), "Brand");
    EXPECT_EQ(must(AnalyticsStructureLDAO::getLastExternalIntId()), 5);
}

}  // namespace
}  // namespace neska
