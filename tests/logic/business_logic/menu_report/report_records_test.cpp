#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "logic/business_logic/menu_report/pos_sales.h"
#include "logic/business_logic/menu_report/report_fixture.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_client/process_bl.h"

namespace neska {
namespace {

// The sales report keeps the documents and items it has read: a row must still be summed under
// its own document and item when the rows of several come mixed.
class ReportRecordsTest : public test::ReportFixture {
protected:
    void SetUp() override {
        test::ReportFixture::SetUp();
        journal("CD1", "CD", true);
        journal("CD2", "CD", true);
        for (const auto& [id, family] : std::vector<std::pair<std::string, std::string>>{{"A1", "FA"}, {"B1", "FB"}}) {
            Item i;
            i.itemId = id;
            i.familyCode = family;
            i.finalPrice = 10;
            i.purchasePrice = 4;
            item(i);
        }
    }

    static DocRow sold(const std::string& itemId, double vatIncluded) {
        DocRow r;
        r.itemId = itemId;
        r.qty = 1;
        r.amountVatIncluded = vatIncluded;
        r.amount = vatIncluded;
        return r;
    }

    // The first figure (a) of each label of the stored sheet, down to its total.
    static std::map<std::string, double> sums(const ProcessBL& run) {
        std::map<std::string, double> out;
        for (const std::vector<std::string>& r : storedSheet(run)) {
            out[r[0]] = number(r[1]);
            if (r[0] == "TOTAL") break;
        }
        return out;
    }
};

TEST_F(ReportRecordsTest, MixedRowsOfDocumentsAndItemsEachSumUnderTheirOwn) {
    const DateTime day = DateTime::local(2025, 3, 4, 10, 0);
    const Doc first = doc("CD1", "CD", day);
    const Doc second = doc("CD2", "CD", day.addSeconds(60));
    const Doc third = doc("CD1", "CD", day.addSeconds(120));
    // Stored mixed: each row leads to another document and item than the one before it.
    row(first, sold("A1", 1));
    row(second, sold("B1", 20));
    row(first, sold("B1", 300));
    row(third, sold("A1", 4000));
    row(second, sold("A1", 50000));
    row(first, sold("A1", 600000));

    struct Case {
        std::string firstColumn;
        std::map<std::string, double> expected;
    };
    const std::vector<Case> cases = {
        {"D.docId",
         {{first.docId, 600301}, {second.docId, 50020}, {third.docId, 4000}, {"TOTAL", 654321}}},
        {"D.journalId", {{"CD1", 604301}, {"CD2", 50020}, {"TOTAL", 654321}}},
        {"I.familyCode", {{"FA", 654001}, {"FB", 320}, {"TOTAL", 654321}}},
    };
    for (const Case& c : cases) {
        const ProcessBL run = runInPlace(PosSales::definition(), {{"journals", std::vector<std::string>{"CD1", "CD2"}},
                                                                  {"firstColumn", c.firstColumn},
                                                                  {"dateFrom", DateTime::local(2025, 3, 4)},
                                                                  {"dateTo", DateTime::local(2025, 3, 4)}});
        ASSERT_EQ(run.status, 2) << c.firstColumn << ": " << run.errorMessage;
        EXPECT_EQ(sums(run), c.expected) << c.firstColumn;
    }
}

}  // namespace
}  // namespace neska
