/*
 * Stores custom fields, custom tables, statuses and booking categories on the engine in use and
 * checks how they are found again: by key, by server id, as the match of an imported record, and
 * as filtered pages. Records pass through stored(), which stamps the session's sysUId, picks the
 * put() overload by type and hands back the saved copy with its local id. The reads then go
 * through the LDAO classes, with must() unwrapping their results. Rows pile up within a test, so
 * later counts and orders include what earlier lines stored.
 */
#include "store/dao_client/booking_category_ldao.h"
#include "store/dao_client/custom_field_ldao.h"
#include "store/dao_client/custom_table_ldao.h"
#include "store/dao_client/status_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/booking_category_idao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Records arrive here only through the import: the tests store them as the import does, on the
// engine in use (booking categories, which nothing stores one by one, through the engine's store).
class CustomTablesLDAOTest : public test::FolderTest {
protected:
    // The overloads let the template stored() pick the store by record type. They take a non-const
    // reference because the save fills in the record's id, which the tests compare later. An empty
    // string means the save succeeded.
    static std::string put(CustomField& r) { return CustomFieldLDAO::justSaveSync(r); }
    static std::string put(CustomTable& r) { return CustomTableLDAO::justSaveSync(r); }
    static std::string put(Status& r) { return StatusLDAO::justSaveSync(r); }
    // Not static like its siblings, because the choice of store depends on the engine this fixture
    // instance runs on.
    std::string put(BookingCategory& r) const {
        return onObjectDb() ? BookingCategoryIDAO().justSaveSync(r) : BookingCategorySDAO().justSaveSync(r);
    }
    template <typename R>
    R stored(R record) const {
        // Overwrites a sysUId set by the caller, so a record "from elsewhere" has to be built by
        // hand and not passed through here. The argument is a copy: use the returned record when
        // the id matters, as the caller's own object does not get it.
        record.sysUId = SessionService::sysUId();
        EXPECT_EQ(put(record), "");
        return record;
    }
    // Any table but "art", the empty name included, gets the local table "ThirdParty". The local
    // field is "x" plus the name, which the browsing order below relies on. An externalIntId of 0
    // stands for no server id.
    CustomField field(const std::string& table, const std::string& name, bool deleted = false,
                             int64_t externalIntId = 0) {
        CustomField f;
        f.apiTableId = table;
        f.apiFieldName = name;
        f.tableName = table == "art" ? "Item" : "ThirdParty";
        f.fieldName = "x" + name;
        f.deleted = deleted;
        f.externalIntId = externalIntId;
        return stored(f);
    }
    // The entity is fixed to "D", so statuses made here differ in journal type and code alone. The
    // single name is the one getMap() uses as label.
    Status status(const std::string& journalType, const std::string& code, int64_t order,
                         const std::string& name, bool deleted = false) {
        Status s;
        s.entity = "D";
        s.journalType = journalType;
        s.status = code;
        s.displayOrder = order;
        s.names = {name};
        s.deleted = deleted;
        return stored(s);
    }
    // Sorts the names, so comparisons made with it check which fields came back and not their
    // order; the order is checked by id in the key lookup test.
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
    // An empty table name asks for the fields of all tables; the deleted art.old is missing from
    // this list and from the one of "art" alone.
    EXPECT_EQ(fieldNames(must(CustomFieldLDAO::getList(""))),
              (std::vector<std::string>{"art.color", "cust.region", "cust.size"}));
    EXPECT_EQ(fieldNames(must(CustomFieldLDAO::getList("art"))), (std::vector<std::string>{"art.color"}));
    EXPECT_TRUE(must(CustomFieldLDAO::getList("doc")).empty());
    // must() takes off the error layer, and what is left is an optional: these lines test whether
    // a record was found. The third name exists, but under "cust", so both parts of the key have
    // to fit.
    EXPECT_TRUE(must(CustomFieldLDAO::getByApiTableIdApiFieldNameSync("cust", "size")));
    EXPECT_FALSE(must(CustomFieldLDAO::getByApiTableIdApiFieldNameSync("art", "old")));
    EXPECT_FALSE(must(CustomFieldLDAO::getByApiTableIdApiFieldNameSync("art", "size")));
    // The table browser's order: local table, then local field.
    const std::vector<CustomField> browsed = must(CustomFieldLDAO::getListFilter(0, {{"deleted", false}}));
    // "Item" sorts before "ThirdParty", giving xcolor, then xregion and xsize. The size is
    // asserted first because front() and back() need a filled list.
    ASSERT_EQ(browsed.size(), 3u);
    EXPECT_EQ(browsed.front().fieldName, "xcolor");
    EXPECT_EQ(browsed.back().fieldName, "xsize");
    EXPECT_EQ(must(CustomFieldLDAO::getCountFilter({{"apiTableId", "cust"}})), 2);
}

TEST_F(CustomTablesLDAOTest, ADeletedImportWithoutServerIdIsMatchedByNothing) {
    // The local field carries the session's sysUId and server id 40. The imported one below starts
    // with the same key, another sysUId and no server id, and is changed step by step to reach
    // each way of matching.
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
    // Server id and sysUId now both agree with the local field, so the match holds although the
    // import is still marked deleted.
    imported.sysUId = local.sysUId;
    EXPECT_EQ(must(CustomFieldLDAO::getLocalObject(imported))->id, local.id);
    // The server id held under another sysUId: logged, then by key.
    imported.deleted = false;
    imported.sysUId = "other";
    EXPECT_EQ(must(CustomFieldLDAO::getLocalObject(imported))->id, local.id);
    EXPECT_NE(logText().find("CustomFieldLDAO.getLocalObject: externalIntId 40 already exists with a different sysUId:"),
              std::string::npos);
    // The imported object was passed to lookups but not stored, so 40 is listed once.
    EXPECT_EQ(must(CustomFieldLDAO::getExternalIds()), (std::vector<int64_t>{40}));

    CustomTable t;
    t.apiTableId = "promo";
    t.tableName = "Promo";
    const CustomTable table = stored(t);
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
    // Entity and status still agree; the journal type alone is enough to lose the match.
    statusImport.journalType = "SI";
    EXPECT_FALSE(must(StatusLDAO::getLocalObject(statusImport)));
}

TEST_F(CustomTablesLDAOTest, SupplierOrderStatusesComeByCodeAndMapToTheirFirstName) {
    // Display orders run against the codes (AA has 9, ZZ has 1), so AA before ZZ can come from
    // sorting by code but not by display order. The deleted MM and the CI status are there to be
    // left out.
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
    // For a code that occurs twice the later entry wins: ZZ is first "Last by code", then
    // "Replaced". A status without names keeps its code with an empty label and is not dropped.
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
    // The deleted SO/MM shows up when browsing without a filter, while the key lookup below does
    // not find it.
    EXPECT_EQ(codes, (std::vector<std::string>{"CIBB", "SOAA", "SOMM", "SOZZ"}));
    EXPECT_EQ(must(StatusLDAO::getByEntityJournalTypeStatusSync("D", "SO", "ZZ"))->names.front(), "Last by code");
    EXPECT_FALSE(must(StatusLDAO::getByEntityJournalTypeStatusSync("D", "SO", "MM")));
}

TEST_F(CustomTablesLDAOTest, BookingCategoriesAreBrowsedByTheirTwoCategories) {
    // Stored in the reverse of the browsing order. Sorted by third-party category, then item
    // category, they come as BE/GOODS (3), BE/SERV (2), EU/SERV (1).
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
        stored(b);
    }
    std::vector<std::string> ids;
    for (const BookingCategory& b : must(BookingCategoryLDAO::getListFilter(0, {}))) ids.push_back(b.bookingCategoryId);
    EXPECT_EQ(ids, (std::vector<std::string>{"3", "2", "1"}));
    // The filter leaves 3 and 2; with a count of 1 and an offset of 1 the page skips 3 and holds
    // 2.
    EXPECT_EQ(must(BookingCategoryLDAO::getListFilter(1, {{"thirdPartyBookingCategoryId", "BE"}}, 1)).front().bookingCategoryId,
              "2");
    EXPECT_EQ(must(BookingCategoryLDAO::getCountFilter({{"itemBookingCategory", "SERV"}})), 2);

    // With the store closed the reads have to report an error and not an empty list or a zero
    // count, so ok() is tested and nothing is unwrapped.
    closeStore();
    EXPECT_FALSE(BookingCategoryLDAO::getCountFilter({}).ok());
    EXPECT_FALSE(StatusLDAO::getList().ok());
    EXPECT_FALSE(CustomFieldLDAO::getList("").ok());
    reopenStore();
}

// Numbers come back at their own width (a display order of 300 is 300, not a byte of it), and a
// memo with its text; a memo without value reads without text.
TEST_F(CustomTablesLDAOTest, NumbersKeepTheirWidthAndMemosTheirText) {
    // Covers the sign and the steps in width: 255 is the last value of one unsigned byte, 300
    // needs two, 70000 more than 16 bits and 5000000000 more than 32.
    const int64_t orders[] = {0, -3, 255, 300, 70000, int64_t{5000000000}};
    for (const int64_t order : orders) {
        SCOPED_TRACE(order);
        // The order is part of the code, and of the field name below. Without that the records
        // would share one key, and the lookup by key would return the first one stored on each
        // pass.
        const Status s = status("SO", "S" + std::to_string(order), order, "Status");
        EXPECT_EQ(must(StatusLDAO::getSync(s.id))->displayOrder, order);
        CustomField f;
        f.apiTableId = "art";
        f.apiFieldName = "w" + std::to_string(order);
        f.defaultViewOrder = order;
        f.searchOrder = order;
        f.apiFieldLength = order;
        stored(f);
        const CustomField back = *must(CustomFieldLDAO::getByApiTableIdApiFieldNameSync("art", f.apiFieldName));
        EXPECT_EQ(back.defaultViewOrder, order);
        EXPECT_EQ(back.searchOrder, order);
        EXPECT_EQ(back.apiFieldLength, order);
    }

    const struct {
        const char* apiTableId;
        std::optional<std::string> memo;
    } memos[] = {{"none", std::nullopt}, {"text", std::string("a\nb")}};
    for (const auto& m : memos) {
        SCOPED_TRACE(m.apiTableId);
        CustomTable t;
        t.apiTableId = m.apiTableId;
        t.comment = m.memo;
        stored(t);
        // Both sides turn a missing memo into "", so the case without value passes whether it
        // reads back as no value or as empty text. The other case checks that the line break
        // survives.
        EXPECT_EQ(must(CustomTableLDAO::getByApiTableIdSync(m.apiTableId))->comment.value_or(""), m.memo.value_or(""));
        CustomField f;
        f.apiTableId = m.apiTableId;
        f.apiFieldName = "memo";
        f.properties = m.memo;
        stored(f);
        EXPECT_EQ(must(CustomFieldLDAO::getByApiTableIdApiFieldNameSync(m.apiTableId, "memo"))->properties.value_or(""),
                  m.memo.value_or(""));
    }
}

// The key lookups compare whole values with their case and take the live record, the first
// stored of several; the server id finds a deleted one.
TEST_F(CustomTablesLDAOTest, KeyLookupsCompareExactlyAndTakeTheLiveRecord) {
    // The deleted field is stored before the live one of the same key, so a lookup that took the
    // first row without looking at the deleted flag would return the wrong id.
    const CustomField goneColor = field("art", "color", true, 7);
    const CustomField color = field("art", "color");
    field("art", "size", true);
    // Two live fields of one key: the first stored.
    const CustomField blank = field("", "blank");
    const CustomField blankAgain = field("", "blank");
    // Wrong case in either part, a mere prefix ("colo") and a key held by a deleted field alone
    // give nothing. The empty table name is matched here as a value like any other, whereas
    // getList("") takes it as all tables.
    const struct {
        const char* table;
        const char* name;
        int64_t expectedId;  // 0: none
    } fields[] = {
        {"art", "color", color.id}, {"art", "size", 0}, {"ART", "color", 0},
        {"art", "Color", 0},        {"art", "colo", 0}, {"", "blank", blank.id},
    };
    for (const auto& c : fields) {
        SCOPED_TRACE(std::string(c.table) + "." + c.name);
        const std::optional<CustomField> found = must(CustomFieldLDAO::getByApiTableIdApiFieldNameSync(c.table, c.name));
        EXPECT_EQ(found ? found->id : 0, c.expectedId);
    }
    EXPECT_EQ(must(CustomFieldLDAO::getByExternalIdSync(7))->id, goneColor.id);
    // The fields of one table: that exact name, in the order they were stored.
    std::vector<int64_t> ids;
    for (const CustomField& f : must(CustomFieldLDAO::getList("art"))) ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<int64_t>{color.id}));
    EXPECT_TRUE(must(CustomFieldLDAO::getList("ART")).empty());
    ids.clear();
    for (const CustomField& f : must(CustomFieldLDAO::getList(""))) ids.push_back(f.id);
    // Across all tables the fields come as stored, and both live fields of the blank key are
    // listed, although the key lookup returns just the first.
    EXPECT_EQ(ids, (std::vector<int64_t>{color.id, blank.id, blankAgain.id}));

    CustomTable gone;
    gone.apiTableId = "promo";
    gone.deleted = true;
    gone.externalIntId = 9;
    const CustomTable goneTable = stored(gone);
    // A default CustomTable has an empty apiTableId, and that empty key can be looked up too.
    const CustomTable blankTable = stored(CustomTable());
    EXPECT_FALSE(must(CustomTableLDAO::getByApiTableIdSync("promo")));
    EXPECT_EQ(must(CustomTableLDAO::getByExternalIdSync(9))->id, goneTable.id);
    EXPECT_EQ(must(CustomTableLDAO::getByApiTableIdSync(""))->id, blankTable.id);
    // The count and the last server id take in deleted tables: one deleted plus one live makes 2,
    // and the 9 belongs to the deleted one.
    EXPECT_EQ(must(CustomTableLDAO::countAll()), 2);
    EXPECT_EQ(must(CustomTableLDAO::getLastExternalIntId()), 9);

    // The first one stored has the higher display order (2 against 1), so finding it shows that
    // storing order decides between equal keys.
    const Status first = status("SO", "OP", 2, "Open");
    status("SO", "OP", 1, "Open again");
    status("SO", "CL", 3, "Closed", true);
    const struct {
        const char* journalType;
        const char* code;
        int64_t expectedId;
    } statuses[] = {{"SO", "OP", first.id}, {"so", "OP", 0}, {"SO", "op", 0}, {"SO", "CL", 0}, {"SI", "OP", 0}};
    for (const auto& c : statuses) {
        SCOPED_TRACE(std::string(c.journalType) + "/" + c.code);
        const std::optional<Status> found = must(StatusLDAO::getByEntityJournalTypeStatusSync("D", c.journalType, c.code));
        EXPECT_EQ(found ? found->id : 0, c.expectedId);
    }
    // Two live statuses of one key and a deleted one: all three are counted.
    EXPECT_EQ(must(StatusLDAO::countAll()), 3);
}

TEST_F(CustomTablesLDAOTest, PagesOfTheBrowserCountTheOffsetOnlyWithACount) {
    // Sorted by third-party category, then item category: ""/A (5), ""/SERV (2), BE/"" (4),
    // BE/GOODS (3), EU/SERV (1). That is the "52431" expected below. Number 4 is deleted, so a
    // filter on live records gives "5231".
    const struct {
        const char* id;
        const char* thirdParty;
        const char* item;
    } rows[] = {{"1", "EU", "SERV"}, {"2", "", "SERV"}, {"3", "BE", "GOODS"}, {"4", "BE", ""}, {"5", "", "A"}};
    for (const auto& r : rows) {
        BookingCategory b;
        b.bookingCategoryId = r.id;
        b.thirdPartyBookingCategoryId = r.thirdParty;
        b.itemBookingCategory = r.item;
        b.deleted = std::string(r.id) == "4";
        stored(b);
    }
    // Joins the ids into one text so that a page compares with a literal. The ids must stay one
    // character long, as the length of the text is used as the number of records.
    auto page = [](int64_t count, int64_t offset, const SqlFilterMap& filters = {}) {
        std::string ids;
        for (const BookingCategory& b : must(BookingCategoryLDAO::getListFilter(count, filters, offset)))
            ids += b.bookingCategoryId;
        return ids;
    };
    // A count of 2 from offset 1 skips 5 and takes "24"; from offset 4 just "1" is left. An offset
    // at the end of the list gives an empty page, not an error.
    const struct {
        int64_t count;
        int64_t offset;
        SqlFilterMap filters;
        const char* expected;
    } cases[] = {
        {0, 0, {}, "52431"},  // an empty third-party category first; deleted ones too
        {0, 3, {}, "52431"},  // no count: the offset counts for nothing
        {2, 1, {}, "24"},
        {2, 4, {}, "1"},
        {1, 5, {}, ""},
        {0, 0, {{"deleted", false}}, "5231"},
        {0, 0, {{"itemBookingCategory", "SERV"}}, "21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.offset));
        EXPECT_EQ(page(c.count, c.offset, c.filters), c.expected);
        // The count knows the filters but no page, so it can be compared only where the whole list
        // was asked for.
        if (c.count == 0)
            EXPECT_EQ(must(BookingCategoryLDAO::getCountFilter(c.filters)), static_cast<int64_t>(std::string(c.expected).size()));
    }

    status("SO", "B", 2, "B");
    status("SI", "A", 1, "A");
    status("SO", "A", 3, "A");
    std::vector<std::string> codes;
    // The offset of 2 has no effect without a count, so all three come. With a count of 1, as
    // below, it skips SIA and SOA and leaves SOB.
    for (const Status& st : must(StatusLDAO::getListFilter(0, {}, 2))) codes.push_back(st.journalType + st.status);
    EXPECT_EQ(codes, (std::vector<std::string>{"SIA", "SOA", "SOB"}));
    codes.clear();
    for (const Status& st : must(StatusLDAO::getListFilter(1, {}, 2))) codes.push_back(st.journalType + st.status);
    EXPECT_EQ(codes, (std::vector<std::string>{"SOB"}));
}

}  // namespace
}  // namespace neska
