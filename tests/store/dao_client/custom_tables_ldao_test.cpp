#include "store/dao_client/booking_category_ldao.h"
#include "store/dao_client/custom_field_ldao.h"
#include "store/dao_client/custom_table_ldao.h"
#include "store/dao_client/status_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Records arrive here only through the import: the tests store them as the import does.
class CustomTablesLDAOTest : public test::FolderTest {
protected:
    template <typename Store, typename R>
    static R stored(R record) {
        record.sysUId = SessionService::sysUId();
        EXPECT_EQ(Store().justSaveSync(record), "");
        return record;
    }
    static CustomField field(const std::string& table, const std::string& name, bool deleted = false,
                             int64_t externalIntId = 0) {
        CustomField f;
        f.apiTableId = table;
        f.apiFieldName = name;
        f.tableName = table == "art" ? "Item" : "ThirdParty";
        f.fieldName = "x" + name;
        f.deleted = deleted;
        f.externalIntId = externalIntId;
        return stored<CustomFieldSDAO>(f);
    }
    static Status status(const std::string& journalType, const std::string& code, int64_t order,
                         const std::string& name, bool deleted = false) {
        Status s;
        s.entity = "D";
        s.journalType = journalType;
        s.status = code;
        s.displayOrder = order;
        s.names = {name};
        s.deleted = deleted;
        return stored<StatusSDAO>(s);
    }
    static std::vector<std::string> fieldNames(const std::vector<CustomField>& fields) {
        std::vector<std::string> out;
        for (const CustomField& f : fields) out.push_back(f.apiTableId + "." + f.apiFieldName);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(CustomTablesLDAOTest, CustomFieldsOfOneTableOrOfAllTablesWithoutDeletedOnes) {
    field("art", "color");
    field("art", "old", true);
    field("cust", "region");
    field("cust", "size");
    EXPECT_EQ(fieldNames(must(CustomFieldLDAO::getList(""))),
              (std::vector<std::string>{"art.color", "cust.region", "cust.size"}));
    EXPECT_EQ(fieldNames(must(CustomFieldLDAO::getList("art"))), (std::vector<std::string>{"art.color"}));
    EXPECT_TRUE(must(CustomFieldLDAO::getList("doc")).empty());
    EXPECT_TRUE(must(CustomFieldLDAO::getByApiTableIdApiFieldNameSync("cust", "size")));
    EXPECT_FALSE(must(CustomFieldLDAO::getByApiTableIdApiFieldNameSync("art", "old")));
    EXPECT_FALSE(must(CustomFieldLDAO::getByApiTableIdApiFieldNameSync("art", "size")));
    // The table browser's order: local table, then local field.
    const std::vector<CustomField> browsed = must(CustomFieldLDAO::getListFilter(0, {{"deleted", false}}));
    ASSERT_EQ(browsed.size(), 3u);
    EXPECT_EQ(browsed.front().fieldName, "xcolor");
    EXPECT_EQ(browsed.back().fieldName, "xsize");
    EXPECT_EQ(must(CustomFieldLDAO::getCountFilter({{"apiTableId", "cust"}})), 2);
}

TEST_F(CustomTablesLDAOTest, ADeletedImportWithoutServerIdIsMatchedByNothing) {
    const CustomField local = field("art", "color", false, 40);
    CustomField imported;
    imported.apiTableId = "art";
    imported.apiFieldName = "color";
    imported.sysUId = "other";
    // By key when it has no server id.
    EXPECT_EQ(must(CustomFieldLDAO::getLocalObject(imported))->id, local.id);
    imported.deleted = true;
    EXPECT_FALSE(must(CustomFieldLDAO::getLocalObject(imported)));
    // A deleted import with the server id: by server id alone.
    imported.externalIntId = 40;
    imported.sysUId = local.sysUId;
    EXPECT_EQ(must(CustomFieldLDAO::getLocalObject(imported))->id, local.id);
    // The server id held under another sysUId: logged, then by key.
    imported.deleted = false;
    imported.sysUId = "other";
    EXPECT_EQ(must(CustomFieldLDAO::getLocalObject(imported))->id, local.id);
    EXPECT_NE(logText().find("CustomFieldLDAO.getLocalObject: externalIntId 40 already exists with a different sysUId:"),
              std::string::npos);
    EXPECT_EQ(must(CustomFieldLDAO::getExternalIds()), (std::vector<int64_t>{40}));

    CustomTable t;
    t.apiTableId = "promo";
    t.tableName = "Promo";
    const CustomTable table = stored<CustomTableSDAO>(t);
    CustomTable tableImport;
    tableImport.apiTableId = "promo";
    EXPECT_EQ(must(CustomTableLDAO::getLocalObject(tableImport))->id, table.id);
    tableImport.deleted = true;
    EXPECT_FALSE(must(CustomTableLDAO::getLocalObject(tableImport)));
    EXPECT_EQ(must(CustomTableLDAO::getByApiTableIdSync("promo"))->tableName, "Promo");
    EXPECT_FALSE(must(CustomTableLDAO::getByApiTableIdSync("art")));

    Status s = status("SO", "OP", 1, "Open");
    Status statusImport;
    statusImport.entity = "D";
    statusImport.journalType = "SO";
    statusImport.status = "OP";
    EXPECT_EQ(must(StatusLDAO::getLocalObject(statusImport))->id, s.id);
    statusImport.journalType = "SI";
    EXPECT_FALSE(must(StatusLDAO::getLocalObject(statusImport)));
}

TEST_F(CustomTablesLDAOTest, SupplierOrderStatusesComeByCodeAndMapToTheirFirstName) {
    status("SO", "ZZ", 1, "Last by code");
    status("SO", "AA", 9, "First by code");
    status("SO", "MM", 5, "Gone", true);
    status("CI", "BB", 0, "Invoice");
    const std::vector<Status> list = must(StatusLDAO::getList());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].status, "AA");
    EXPECT_EQ(list[1].status, "ZZ");
    EXPECT_EQ(StatusLDAO::getMap(list), (Maps::CodeLabels{{"AA", "First by code"}, {"ZZ", "Last by code"}}));

    EXPECT_TRUE(StatusLDAO::getMap({}).empty());
    Status again = list[1];
    again.names = {"Replaced"};
    Status nameless = list[0];
    nameless.status = "NN";
    nameless.names.clear();
    EXPECT_EQ(StatusLDAO::getMap({list[1], list[0], again, nameless}),
              (Maps::CodeLabels{{"ZZ", "Replaced"}, {"AA", "First by code"}, {"NN", ""}}));

    // The table browser's order: entity, journal type, status, deleted ones included.
    std::vector<std::string> codes;
    for (const Status& s : must(StatusLDAO::getListFilter(0, {}))) codes.push_back(s.journalType + s.status);
    EXPECT_EQ(codes, (std::vector<std::string>{"CIBB", "SOAA", "SOMM", "SOZZ"}));
    EXPECT_EQ(must(StatusLDAO::getByEntityJournalTypeStatusSync("D", "SO", "ZZ"))->names.front(), "Last by code");
    EXPECT_FALSE(must(StatusLDAO::getByEntityJournalTypeStatusSync("D", "SO", "MM")));
}

TEST_F(CustomTablesLDAOTest, BookingCategoriesAreBrowsedByTheirTwoCategories) {
    const struct {
        const char* id;
        const char* thirdParty;
        const char* item;
    } rows[] = {{"1", "EU", "SERV"}, {"2", "BE", "SERV"}, {"3", "BE", "GOODS"}};
    for (const auto& r : rows) {
        BookingCategory b;
        b.bookingCategoryId = r.id;
        b.thirdPartyBookingCategoryId = r.thirdParty;
        b.itemBookingCategory = r.item;
        stored<BookingCategorySDAO>(b);
    }
    std::vector<std::string> ids;
    for (const BookingCategory& b : must(BookingCategoryLDAO::getListFilter(0, {}))) ids.push_back(b.bookingCategoryId);
    EXPECT_EQ(ids, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(must(BookingCategoryLDAO::getListFilter(1, {{"thirdPartyBookingCategoryId", "BE"}}, 1)).front().bookingCategoryId,
              "2");
    EXPECT_EQ(must(BookingCategoryLDAO::getCountFilter({{"itemBookingCategory", "SERV"}})), 2);

    SqliteService::close();
    EXPECT_FALSE(BookingCategoryLDAO::getCountFilter({}).ok());
    EXPECT_FALSE(StatusLDAO::getList().ok());
    EXPECT_FALSE(CustomFieldLDAO::getList("").ok());
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
}

}  // namespace
}  // namespace neska
