#include "store/dao_client/lookup_code_ldao.h"

#include "logic/services/sync_service_export.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

using LookupCodeLDAOTest = test::FolderTest;

LookupCode newCode(const std::string& code, const std::string& name) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas[0] = code;
    c.valueAlphas[1] = name;
    return c;
}

TEST_F(LookupCodeLDAOTest, AnInstanceFindsItsTableAndCreatesItOnlyWhenAskedAsynchronously) {
    LookupCodeLDAO units("UNIT");
    EXPECT_EQ(units.lookupTableId(), 0);
    EXPECT_TRUE(must(units.getListSync()).empty());
    EXPECT_NE(logText().find("LookupCodeLDAO('UNIT').getList(): LookupTable UNIT not found"), std::string::npos);
    EXPECT_TRUE(must(units.getListCodeBooleanEqual(0, true)).empty());
    EXPECT_FALSE(must(LookupTableLDAO::getByNameSync("UNIT", false)));

    EXPECT_FALSE(must(units.getByCode("KG")));  // creates the table
    EXPECT_EQ(units.lookupTableId(), 2);
    LookupCode kg = newCode("KG", "Kilogram");
    ASSERT_EQ(units.save(kg), "");
    EXPECT_EQ(kg.lookupTableId, 2);
    ASSERT_EQ(must(units.getListSync()).size(), 1u);
    EXPECT_EQ(must(units.getAlpha("KG", 1)), "Kilogram");
    EXPECT_EQ(must(units.getAlpha("LB", 1)), "LB");
    EXPECT_EQ(must(units.getAlpha("", 1)), "");
    EXPECT_EQ(must(units.getNumeric("LB")), 0.0);
    EXPECT_EQ(units.getMap(true), (Maps::CodeLabels{{"", ""}, {"KG", "Kilogram"}}));
    EXPECT_EQ(must(units.getCount()), 1);
}

TEST_F(LookupCodeLDAOTest, ALowerCaseTableNameNeverGetsATable) {
    LookupCodeLDAO units("unit");
    EXPECT_TRUE(must(units.getListSync()).empty());
    EXPECT_TRUE(must(units.getList()).empty());
    EXPECT_FALSE(must(units.getByCode("KG")));
    EXPECT_EQ(must(units.getCount()), 0);
    EXPECT_EQ(units.getMap(), (Maps::CodeLabels{{"ERROR", "LookupCodeLDAO('unit').getMap(): table 'unit' not found"}}));
    EXPECT_EQ(units.getListCodeName().front().name, "LookupCodeLDAO('unit').getList(): table 'unit' not found");
    LookupCode kg = newCode("KG", "");
    EXPECT_EQ(units.save(kg), "LookupCodeLDAO('unit').save(): table 'unit' not found");
    EXPECT_GE(countOf(logText(), ": tableName must be uppercase"), 6u);
    EXPECT_EQ(must(LookupTableLDAO::countAllSync()), 0);
}

TEST_F(LookupCodeLDAOTest, AnUnchangedCodeIsNotWrittenAgain) {
    LookupCodeLDAO units("UNIT");
    LookupCode kg = newCode("KG", "Kilogram");
    ASSERT_EQ(units.save(kg), "");
    auto stored = must(LookupCodeLDAO::getSync(kg.id));
    ASSERT_TRUE(stored);
    const auto modified = stored->sysModificationDateTime;
    ASSERT_EQ(LookupCodeLDAO::saveStaticSync(*stored), "");
    EXPECT_EQ(must(LookupCodeLDAO::getSync(kg.id))->sysModificationDateTime, modified);

    // A code of another table is refused; one without table takes the instance's.
    LookupCode other = newCode("X", "");
    other.lookupTableId = 9;
    EXPECT_EQ(units.save(other), "LookupCodeLDAO('UNIT').save('X'): tableId does not match (code = 9, LookupCodeLDAO = 2)");
    EXPECT_EQ(must(units.getCount()), 1);
}

TEST_F(LookupCodeLDAOTest, ExportMarksFollowFolderCaseAndDeletion) {
    struct Case {
        const char* folder;
        const char* table;
        const char* code;
        bool marked;
    };
    const Case cases[] = {
        {"logistics", "PARAM", "COMPANY_NAME", true},  {"logistics", "PARAM", "synchronize_frequency", false},
        {"logistics", "UNIT", "kg", true},             {"local-only", "PARAM", "COMPANY_NAME", false},
        {"local-only", "UNIT", "KG", false},
    };
    // The tables exist already: a cloud folder would otherwise ask the server first.
    ASSERT_TRUE(LookupTableLDAO::getByName("PARAM").ok());
    ASSERT_TRUE(LookupTableLDAO::getByName("UNIT").ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.table + " " + c.code);
        setFolderKind(c.folder);
        LookupCodeLDAO ldao(c.table);
        ASSERT_TRUE(ldao.isTable("test"));
        const int64_t requests = SyncServiceExport::requestCount();
        LookupCode code = newCode(c.code, "value");
        ASSERT_EQ(ldao.save(code), "");
        EXPECT_EQ(code.isToSynchronize, c.marked);
        EXPECT_EQ(must(LookupCodeLDAO::getSync(code.id))->isToSynchronize, c.marked);
        // An export run is asked for only when the code was marked.
        EXPECT_EQ(SyncServiceExport::requestCount(), requests + (c.marked ? 1 : 0));
        if (c.marked) {
            EXPECT_EQ(SyncServiceExport::lastStartApiName(), "incodes");
        }

        // A deleted code is never marked.
        ASSERT_EQ(ldao.softDelete(code), "");
        EXPECT_TRUE(code.deleted);
        EXPECT_FALSE(must(LookupCodeLDAO::getSync(code.id))->isToSynchronize);
        EXPECT_FALSE(must(ldao.getByCode(c.code)));
    }
}

TEST_F(LookupCodeLDAOTest, DeleteAndUndeleteKeepKeysUnique) {
    LookupCodeLDAO units("UNIT");
    LookupCode kg = newCode("KG", "Kilogram");
    ASSERT_EQ(units.save(kg), "");
    // Never exported: no server call, the code ends deleted and unmarked.
    ASSERT_EQ(LookupCodeLDAO::delete_(kg), "");
    EXPECT_TRUE(must(LookupCodeLDAO::getSync(kg.id))->deleted);

    // Another code holds the same business id: undelete is refused and the code stays deleted.
    LookupCode twin = newCode("KG", "Kilo");
    twin.lookupCodeId = kg.lookupCodeId;
    ASSERT_EQ(units.save(twin), "");
    EXPECT_EQ(LookupCodeLDAO::delete_(kg), "Another lookupCode with the same key '" + kg.lookupCodeId + "' already exists");
    EXPECT_TRUE(kg.deleted);
    EXPECT_TRUE(must(LookupCodeLDAO::getSync(kg.id))->deleted);

    ASSERT_EQ(units.softDelete(twin), "");
    ASSERT_EQ(LookupCodeLDAO::delete_(kg), "");
    EXPECT_FALSE(must(LookupCodeLDAO::getSync(kg.id))->deleted);

    // In a DBF-bridged folder nothing is undeleted.
    setFolderKind("peppol");
    ASSERT_EQ(LookupCodeLDAO::delete_(kg), "");
    EXPECT_EQ(LookupCodeLDAO::delete_(kg), "Cannot undelete in DBF mode");
    EXPECT_TRUE(must(LookupCodeLDAO::getSync(kg.id))->deleted);
}

TEST_F(LookupCodeLDAOTest, CreateIfNotExistAndTheSmallReaders) {
    LookupCodeLDAO units("UNIT");
    EXPECT_EQ(units.createIfNotExist("KG", ""), "");
    EXPECT_EQ(units.createIfNotExist("KG", "Other"), "");
    EXPECT_EQ(units.createIfNotExist("", "Nothing"), "");
    auto codes = must(units.getListSync());
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].valueAlphas[1], "Kg");

    EXPECT_FALSE(must(LookupCodeLDAO::isMultiBookingCompany()));
    EXPECT_FALSE(must(LookupTableLDAO::getByNameSync("ACCOUNTSOC", false)));
    LookupCodeLDAO companies("ACCOUNTSOC");
    LookupCode empty = newCode("", "");
    ASSERT_EQ(companies.save(empty), "");
    EXPECT_FALSE(must(LookupCodeLDAO::isMultiBookingCompany()));
    LookupCode one = newCode("01", "First");
    ASSERT_EQ(companies.save(one), "");
    EXPECT_TRUE(must(LookupCodeLDAO::isMultiBookingCompany()));

    // Saving a payment mode drops the modes kept in memory.
    PaymentModeLDAO::paymentModes() = std::vector<PaymentMode>{};
    LookupCodeLDAO modes("PAYMODE");
    LookupCode cash = newCode("CASH", "Cash");
    ASSERT_EQ(modes.save(cash), "");
    EXPECT_FALSE(PaymentModeLDAO::paymentModes().has_value());

    // The import matches by server id, else by table and code.
    LookupCode imported = newCode("KG", "Kilogram");
    imported.lookupTableId = units.lookupTableId();
    imported.externalIntId = 500;
    auto local = must(LookupCodeLDAO::getLocalObject(imported));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->id, codes[0].id);
    imported.deleted = true;
    EXPECT_FALSE(must(LookupCodeLDAO::getLocalObject(imported)));

    // A server id held locally under another sysUId is not trusted: logged, matched by key.
    LookupCode g = newCode("G", "Gram");
    g.externalIntId = 600;
    ASSERT_EQ(units.save(g), "");
    LookupCode stranger = newCode("KG", "Kilogram");
    stranger.lookupTableId = units.lookupTableId();
    stranger.externalIntId = 600;
    local = must(LookupCodeLDAO::getLocalObject(stranger));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->code, "KG");
    EXPECT_NE(logText().find("LookupCodeLDAO.getLocalObject: externalIntId 600 already exists with a different sysUId:"
                             "\nlocal: "),
              std::string::npos);
}

TEST_F(LookupCodeLDAOTest, AnUndeleteWhoseSaveIsRefusedStaysDeleted) {
    LookupCodeLDAO units("UNIT");
    LookupCode kg = newCode("KG", "Kilogram");
    ASSERT_EQ(units.save(kg), "");
    ASSERT_EQ(LookupCodeLDAO::delete_(kg), "");
    kg.sysUId.clear();  // the rights check refuses a record that could never be matched again
    const std::string refused = LookupCodeLDAO::delete_(kg);
    EXPECT_EQ(refused.rfind("The unique identifier (sysUId) id not defined for the object", 0), 0u) << refused;
    EXPECT_TRUE(kg.deleted);
    EXPECT_TRUE(must(LookupCodeLDAO::getSync(kg.id))->deleted);
}

}  // namespace
}  // namespace neska
