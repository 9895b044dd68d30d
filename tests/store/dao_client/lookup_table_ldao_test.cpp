/*
 * Checks how lookup tables are found, created on demand, numbered and saved. getByNameSync and
 * getTableIdSync only look, while getByName, getTableId and get_idByName create a missing table
 * from its name. Creation fills the table first, so a name that fill refuses is never stored.
 * Failures are followed in three places: the returned error, lastError and the log.
 */
#include "store/dao_client/lookup_table_ldao.h"

#include "logic/services/sync_service_export.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

using LookupTableLDAOTest = test::FolderTest;

TEST_F(LookupTableLDAOTest, SettingsTableIdIsOneBeforeAnyTableExists) {
    // The id of "PARAM" is fixed, so it is answered without a row, without a log line and without
    // an entry in the cache.
    EXPECT_EQ(must(LookupTableLDAO::getTableIdSync("PARAM")), 1);
    EXPECT_FALSE(CacheService::getTableId("PARAM"));
    EXPECT_EQ(logText().find("lookupTable not found"), std::string::npos);

    EXPECT_EQ(must(LookupTableLDAO::getTableIdSync("UNIT")), 0);
    // Asked twice on purpose: a miss is not remembered, so each call looks again and logs again.
    // The false in the later call silences the log, and the count stays at 2.
    EXPECT_EQ(must(LookupTableLDAO::getTableIdSync("UNIT")), 0);
    EXPECT_EQ(countOf(logText(), "LookupTableLDAO.getByNameSync('UNIT'): lookupTable not found"), 2u);
    EXPECT_EQ(must(LookupTableLDAO::getTableIdSync("UNIT", false)), 0);
    EXPECT_EQ(countOf(logText(), "lookupTable not found"), 2u);
    // Asking never created anything.
    EXPECT_EQ(must(LookupTableLDAO::countAllSync()), 0);
}

TEST_F(LookupTableLDAOTest, TablesAreCreatedOnDemandWithIdsThatAreNeverGivenTwice) {
    // The first table other than the settings gets 2 even while "PARAM" does not exist.
    auto unit = LookupTableLDAO::getByName("UNIT");
    ASSERT_TRUE(unit.ok()) << unit.error();
    EXPECT_EQ(unit->lookupTableId, 2);
    EXPECT_NE(logText().find("LookupTableLDAO.getTableId('UNIT'): lookupTable created with id 2"), std::string::npos);

    auto param = LookupTableLDAO::getByName("PARAM");
    ASSERT_TRUE(param.ok()) << param.error();
    EXPECT_EQ(param->lookupTableId, 1);
    // This copy is new and has id 0, so the name alone is what makes createAndSave refuse it.
    LookupTable again = must(LookupTableLDAO::newSizedSync("PARAM"));
    ASSERT_EQ(LookupTableLDAO::fill(again), "");
    EXPECT_EQ(LookupTableLDAO::createAndSave(again), "LookupTableLDAO.create('PARAM'): lookupTable.name already exists");
    EXPECT_EQ(LookupTableLDAO::lastError(), "LookupTableLDAO.create('PARAM'): lookupTable.name already exists");

    // A deleted table keeps its id counted.
    unit->deleted = true;
    ASSERT_EQ(LookupTableLDAO::save(unit.value()), "");
    EXPECT_FALSE(must(LookupTableLDAO::getByNameSync("UNIT", false)));
    auto vat = LookupTableLDAO::getByName("VAT");
    ASSERT_TRUE(vat.ok()) << vat.error();
    EXPECT_EQ(vat->lookupTableId, 3);
    // The deleted UNIT is not revived: the name gets a new row and id 4, after the 3 that VAT
    // received.
    auto unit2 = LookupTableLDAO::getByName("UNIT");
    ASSERT_TRUE(unit2.ok()) << unit2.error();
    EXPECT_EQ(unit2->lookupTableId, 4);

    // getTableId caches what it found.
    EXPECT_EQ(must(LookupTableLDAO::getTableId("VAT")), 3);
    EXPECT_EQ(CacheService::getTableId("VAT"), 3);
    EXPECT_EQ(must(LookupTableLDAO::getTableIdSync("PARAM")), 1);
    EXPECT_EQ(must(LookupTableLDAO::getNameByLookupTableId(3)), "VAT");
    // FOO does not exist yet, so asking for it creates the fifth row. The rows are now the deleted
    // UNIT, PARAM, VAT, the second UNIT and FOO, which gives 5 in all and 4 not deleted.
    EXPECT_EQ(must(LookupTableLDAO::get_idByName("FOO")), 5);
    EXPECT_EQ(must(LookupTableLDAO::getList(0, "", 0)).size(), 5u);  // deleted one included
    EXPECT_EQ(must(LookupTableLDAO::getCountFilter({{"deleted", false}})), 4);
    EXPECT_EQ(must(LookupTableLDAO::getListFilter(0, {{"deleted", false}})).front().name, "FOO");
}

TEST_F(LookupTableLDAOTest, BadNamesAreRefusedAndNothingIsStored) {
    EXPECT_FALSE(LookupTableLDAO::getByName("foo").ok());
    // The log names getTableId although getByName was called, because creation happens there. The
    // error returned to the caller is the bare message of fill, without that first line.
    EXPECT_NE(logText().find("LookupTableLDAO.getTableId('foo'):\nLookupTableLDAO.fill('foo'): lookupTableId.name must "
                             "be uppercase"),
              std::string::npos);
    EXPECT_EQ(LookupTableLDAO::getByName("").error(), "LookupTableLDAO.fill(''): lookupTableId.name is empty");
    EXPECT_EQ(LookupTableLDAO::lastError(), "LookupTableLDAO.fill(''): lookupTableId.name is empty");
    EXPECT_EQ(LookupTableLDAO::getTableId("foo").error(),
              "LookupTableLDAO.fill('foo'): lookupTableId.name must be uppercase");
    // Counted before the valid name below, which does create a table.
    EXPECT_EQ(must(LookupTableLDAO::countAllSync()), 0);

    auto foo = LookupTableLDAO::getByName("FOO");
    ASSERT_TRUE(foo.ok()) << foo.error();
    EXPECT_EQ(foo->names[0], "Foo");
    EXPECT_EQ(foo->type, 1);
}

// Each step mends or changes one thing, so that the next check in line becomes the one that
// answers.
TEST_F(LookupTableLDAOTest, ChecksRunInTheirOrder) {
    LookupTable bare;  // made without create: no lists
    bare.name = "UNIT";
    EXPECT_EQ(LookupTableLDAO::canSaveSync(bare, "save"),
              "LookupTableLDAO.save('UNIT'): lookupTableId is 0, call LookupTableLDAO.create() to create a valid one");
    bare.lookupTableId = 7;
    EXPECT_EQ(LookupTableLDAO::canSaveSync(bare, "save"),
              "LookupTableLDAO.save('UNIT'): lookupTable.names has the wrong size.\nUse LookupTableLDAO.newSized() to "
              "create a valid object\nor use LookupLDAO.resize() to resize the object");

    LookupTable t = must(LookupTableLDAO::newSizedSync("UNIT"));
    t.lookupTableId = 7;
    EXPECT_EQ(LookupTableLDAO::canSaveSync(t, "save"),
              "LookupTableLDAO.save('UNIT'): lookupTable.names[0] is empty\nUse LookupTableLDAO.fill()");
    // names[0] is still empty, yet the id is reported: the fixed id of "PARAM" is checked before
    // the label.
    t.name = "PARAM";
    EXPECT_EQ(LookupTableLDAO::canSaveSync(t, "save"), "LookupTableLDAO.save('PARAM'): lookupTableId is 7, it should be 1");
    // The label is still missing here too, so the uppercase rule also comes before it. saveSync
    // returns the text of the check and leaves the store empty.
    t.name = "Unit";
    EXPECT_EQ(LookupTableLDAO::saveSync(t, true, true), "LookupTableLDAO.save('Unit'): lookupTableId.name must be uppercase");
    EXPECT_EQ(must(LookupTableLDAO::countAllSync()), 0);

    LookupTable given = must(LookupTableLDAO::newSizedSync("UNIT"));
    ASSERT_EQ(LookupTableLDAO::fill(given), "");
    // Ids are given out by create, so a table that already carries one is refused even when its
    // name is free.
    given.lookupTableId = 9;
    EXPECT_EQ(LookupTableLDAO::createAndSave(given), "LookupTableLDAO.create('UNIT'): lookupTable.lookupTableId is 9, it should be 0");
}

TEST_F(LookupTableLDAOTest, SavingInALocalFolderNeitherMarksNorExports) {
    auto unit = LookupTableLDAO::getByName("UNIT");
    ASSERT_TRUE(unit.ok()) << unit.error();
    // The counter is not reset here, so only its change during the save is judged.
    const int64_t before = SyncServiceExport::requestCount();
    unit->names[0] = "Units";
    ASSERT_EQ(LookupTableLDAO::save(unit.value()), "");
    auto stored = must(LookupTableLDAO::get(unit->id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->names[0], "Units");
    EXPECT_FALSE(stored->isToSynchronize);
    EXPECT_EQ(must(LookupTableLDAO::countToSynchronize()), 0);
    EXPECT_EQ(SyncServiceExport::requestCount(), before);

    // The import finds the local table by its id when the server id is new.
    LookupTable imported = *stored;
    // Both server keys are changed so that neither matches the stored row; the copy still shares
    // its ids and name with it.
    imported.externalIntId = 40;
    imported.sysUId = "other";
    auto local = must(LookupTableLDAO::getLocalObject(imported));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->id, stored->id);
}

}  // namespace
}  // namespace neska
