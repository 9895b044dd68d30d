/*
 * Checks the records behind a process run: the run itself, its stored rows and the order lines.
 * The tests fill a record, write it as JSON and compare keys, order and number forms, because
 * readers of the written text depend on these. Rows go into a run through its sheet, which either
 * appends them or merges them by key, and the run's rowCount has to follow the sheet. A last test
 * holds the three record types to the same rule for setting their id.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "model/om_client/item_order.h"
#include "model/om_client/process_bl.h"
#include "model/om_client/process_data.h"

using namespace neska;

TEST(ProcessTest, NewRunIsWrittenWithoutItsSheet) {
    ProcessBL run;
    // The run gets a real sheet so that the absent key below shows that toJson leaves it out,
    // rather than that there was nothing to write.
    run.sheet = NeskaSheet::create({.titles = {"a"}, .types = {SheetColumnType::String}}).value();
    Json j = run.toJson();
    EXPECT_EQ(j.size(), 24u);
    EXPECT_FALSE(j.contains("sheet"));
    EXPECT_EQ(j["id"], std::numeric_limits<int64_t>::min());
    EXPECT_EQ(j["status"], 0);
    EXPECT_TRUE(j["end"].is_null());
    EXPECT_FALSE(j["start"].is_null());
    EXPECT_FALSE(j["lastUpdate"].is_null());
    for (const char* list : {"steps", "titles", "types", "columnWidths"}) EXPECT_EQ(j[list], Json::array()) << list;
    // A sorted object would begin with "columnWidths", so finding "id" first also proves that the
    // keys keep the order in which they were added.
    EXPECT_EQ(j.begin().key(), "id");
    EXPECT_EQ((--j.end()).key(), "rowCount");
}

TEST(ProcessTest, AddRowNeedsASheetAndCountsMergedRowsOnce) {
    ProcessBL run;
    EXPECT_EQ(run.addRow({DynValue("A")}), "sheet is not initialized");
    EXPECT_EQ(run.errorMessage, "sheet is not initialized");
    EXPECT_EQ(run.rowCount, 0);

    run.errorMessage.clear();
    run.sheet = NeskaSheet::create({.titles = {"code", "qty"}, .types = {SheetColumnType::String, SheetColumnType::Double}}).value();
    // With no key column the second "A" is a row of its own, so three calls count three rows.
    for (const char* code : {"A", "B", "A"}) EXPECT_EQ(run.addRowSync({DynValue(code), DynValue(1.0)}), "");
    EXPECT_EQ(run.rowCount, 3);

    ProcessBL keyed;
    keyed.sheet = NeskaSheet::create(
                      {.titles = {"code", "qty"}, .types = {SheetColumnType::String, SheetColumnType::Double}, .keyColumnCount = 1})
                      .value();
    EXPECT_EQ(keyed.addRow({DynValue("A"), DynValue(1.0)}), "");
    // One key column makes "A" the identity of the row: the quantities add up to 1.0 + 2.5 = 3.5
    // in row 0 and the count stays 1.
    EXPECT_EQ(keyed.addRow({DynValue("A"), DynValue(2.5)}), "");
    EXPECT_EQ(keyed.rowCount, 1);
    EXPECT_EQ(keyed.sheet->data()[0][1].asDouble(), 3.5);
    EXPECT_EQ(keyed.errorMessage, "");

    // A refused row is answered and changes nothing.
    EXPECT_EQ(keyed.addRow({DynValue(7), DynValue(1.0)}), "can't compare 7 int with A String");
    // The int 2 is accepted in the Double column and gives 3.5 + 2 = 5.5, which also shows that
    // the refused row added nothing.
    EXPECT_EQ(keyed.addRow({DynValue("A"), DynValue(2)}), "");
    EXPECT_EQ(keyed.addRow({DynValue("B"), DynValue(1.0)}), "");
    EXPECT_EQ(keyed.rowCount, 2);
    EXPECT_EQ(keyed.sheet->data()[0][1].asDouble(), 5.5);
    // Unlike the call without a sheet, a row refused for its key type reports through the return
    // value alone and leaves errorMessage empty.
    EXPECT_EQ(keyed.errorMessage, "");
}

TEST(ProcessTest, RowsAndOrderLinesAreWrittenWithEveryKeyInOrder) {
    ProcessData data;
    data.processId = 4;
    data.rowOrder = 1;
    data.columns = {"A", "1"};
    EXPECT_EQ(data.toJsonText(), R"({"id":-9223372036854775808,"processId":4,"rowOrder":1,"columns":["A","1"]})");

    // As the local store makes one before it reads a row.
    ItemOrder line(0, "", "", "");
    EXPECT_EQ(line.toJsonText(),
              R"({"id":-9223372036854775808,"item_id":0,"itemId":"","colorId":"","warehouseCode":"",)"
              R"("analyticsIds":[],"sizeGridId":"","supplierThirdPartyId":"","familyCode":"","stockMin":0.0,)"
              R"("stockMax":0.0,"customerBOqty":0.0,"supplierBOqty":0.0,"stockAvailableQty":0.0,)"
              R"("stockNotAvailableQty":0.0,"stockFutureQty":0.0,"toOrderQty":0.0,"orderQty":0.0,"stockMins":[],)"
              R"("stockMaxs":[],"customerBOqtys":[],"supplierBOqtys":[],"stockAvailableQtys":[],)"
              R"("stockNotAvailableQtys":[],"stockFutureQtys":[],"toOrderQtys":[],"orderQtys":[],)"
              R"("isRowToOrder":false,"selectedToOrder":false,"errors":[]})");

    ItemOrder filled(7, "SHOE", "RED", "MAIN");
    filled.stockMins = {1.0, 2.5};
    filled.errors = {3};
    Json j = Json::parse(filled.toJsonText());
    EXPECT_EQ(j["item_id"], 7);
    // The dump keeps 1.0 with its decimal point, so a whole double can still be told from an
    // integer when it is read back.
    EXPECT_EQ(j["stockMins"].dump(), "[1.0,2.5]");
    EXPECT_EQ(j["errors"].dump(), "[3]");
}

TEST(ProcessTest, IdIsSetByNameOnlyAsAnInteger) {
    ProcessBL run;
    ProcessData data;
    ItemOrder line(0, "", "", "");
    // The lambdas give three unrelated types one signature and capture by reference, so the ids
    // set in the loop can be read from the records afterwards.
    const std::vector<std::function<std::string(FieldValue)>> setters = {
        [&](FieldValue v) { return run.setField("id", std::move(v)); },
        [&](FieldValue v) { return data.setField("id", std::move(v)); },
        [&](FieldValue v) { return line.setField("id", std::move(v)); },
    };
    for (const auto& set : setters) {
        EXPECT_NE(set(std::string("1")), "");
        // Even a double with a whole value is refused: there is no conversion to the integer id.
        EXPECT_NE(set(1.0), "");
        EXPECT_EQ(set(int64_t{9}), "");
    }
    EXPECT_EQ(run.id, 9);
    EXPECT_EQ(data.id, 9);
    EXPECT_EQ(line.id, 9);
}
