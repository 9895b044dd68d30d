/*
 * Turns task codes into on-screen controls, fills some of them, and checks the argument map that
 * the task would be started with. Each map test passes the same code to getParametersControls and
 * getParametersMap, with Field::setControlValue in between. The map holds type-erased values, so
 * the fixture's arg helper reads them back and reports a mismatch as a test failure. Journals are
 * stored first, because an empty journal choice is answered from what the folder holds.
 */
#include "screens/ui_gen/gen_business_logic/ui_gen_task_parameters.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/journal.h"
#include "model/om_client/process_order_to_supplier_parameters.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"
#include "store/dao_client/journal_ldao.h"
#include "support/folder_test.h"

namespace neska {
namespace {

class UiGenTaskParametersTest : public test::FolderTest {
protected:
    // A failed save ends only this helper, since ASSERT_EQ returns from the function it stands in;
    // the calling test runs on and then fails on its journal lists.
    static void storeJournal(const std::string& id, const std::string& type) {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.names = {id};
        j.name = id;
        j.sysUId = "uid-jnl-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    // Reads one argument as exactly T, without conversion: a value stored as const char* is not
    // found when std::string is asked for. A missing key and a wrong type are both reported, and a
    // default T is returned so that the remaining checks still run.
    template <typename T>
    static T arg(const IsolateArgs& map, const std::string& key) {
        auto it = map.find(key);
        if (it == map.end()) {
            ADD_FAILURE() << "no " << key;
            return T{};
        }
        // The pointer form of any_cast answers null on another type; the reference form would
        // throw and end the test here.
        const T* v = std::any_cast<T>(&it->second);
        if (!v) {
            ADD_FAILURE() << key << " of another type";
            return T{};
        }
        return *v;
    }
    using Strings = std::vector<std::string>;
};

TEST_F(UiGenTaskParametersTest, NoJournalChosenGivesEveryJournalOfferedAndAChoiceGivesItsCodes) {
    storeJournal("TK", "CD");
    storeJournal("TK2", "CD");
    storeJournal("VF", "CI");
    struct Case {
        const char* code;
        const char* chosen;
        Strings journals;
    };
    // An empty choice depends on the report: PosSales expects only the CD journals TK and TK2,
    // TurnoverPerYear also the CI journal VF. A choice is split at the comma, loses the space
    // after it and keeps the typed order, so "VF, TK" gives VF before TK.
    const Case cases[] = {
        {"report.PosSales", "", {"TK", "TK2"}},
        {"report.PosSales", "TK2", {"TK2"}},
        {"report.TurnoverPerYear", "", {"TK", "TK2", "VF"}},
        {"report.TurnoverPerYear", "VF, TK", {"VF", "TK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " '" + c.chosen + "'");
        GenControls controls = UiGenBaseBL::getParametersControls(c.code);
        Field::setControlValue(controls, std::string(c.chosen), "journals");
        // Controls and arguments are named differently: first_column is read back as firstColumn,
        // and its label "Month" arrives as a separate argument.
        Field::setControlValue(controls, std::string("R.month"), "first_column");
        const IsolateArgs map = UiGenBaseBL::getParametersMap(controls, c.code);
        EXPECT_EQ(arg<Strings>(map, "journals"), c.journals);
        EXPECT_EQ(arg<std::string>(map, "firstColumn"), "R.month");
        EXPECT_EQ(arg<std::string>(map, "firstColumnLabel"), "Month");
        // Comparing two booleans checks both directions: the key must be there for PosSales and
        // must be absent for the turnover report.
        EXPECT_EQ(map.count("dateFrom") == 1, std::string(c.code) == "report.PosSales");
    }
}

TEST_F(UiGenTaskParametersTest, EachTaskGetsTheKeysItReads) {
    GenControls people = UiGenBaseBL::getParametersControls("report.ThirdPartyList");
    Field::setControlValue(people, true, "OnlyEmail");
    IsolateArgs map = UiGenBaseBL::getParametersMap(people, "report.ThirdPartyList");
    // A switch nobody touched still has to be in the map as false, because arg reports a missing
    // key as a failure.
    EXPECT_FALSE(arg<bool>(map, "onlyCustomers"));
    EXPECT_TRUE(arg<bool>(map, "onlyEmail"));

    GenControls inventory = UiGenBaseBL::getParametersControls("report.PosStatInventoryDetail");
    // The trailing comma must survive: this text is handed over as typed, not split into a list
    // like the journals.
    Field::setControlValue(inventory, std::string("A1,"), "itemIdStartsWith");
    EXPECT_EQ(arg<std::string>(UiGenBaseBL::getParametersMap(inventory, "report.PosStatInventoryDetail"),
                               "itemIdStartsWith"),
              "A1,");

    GenControls browse = UiGenBaseBL::getParametersControls("process.OrderToSupplierBrowse");
    Field::setControlValue(browse, true, "showOnlyToOrder");
    // This task gets its settings as one struct under a single key. showNeskaSheet is expected
    // true although the test never sets it.
    const auto p = arg<ProcessOrderToSupplierParameters>(
        UiGenBaseBL::getParametersMap(browse, "process.OrderToSupplierBrowse"), "parameters");
    EXPECT_TRUE(p.showNeskaSheet);
    EXPECT_TRUE(p.filterShowOnlyToOrder);
    EXPECT_FALSE(p.recomputeAll);

    const DateTime from = DateTime::local(2026, 1, 2, 3, 4);
    GenControls sales = UiGenBaseBL::getParametersControls("report.PosSales");
    Field::setControlValue(sales, from, "date_from");
    EXPECT_EQ(arg<DateTime>(UiGenBaseBL::getParametersMap(sales, "report.PosSales"), "dateFrom"), from);
}

TEST_F(UiGenTaskParametersTest, TheComparisonSwitchesStartOffWhateverWasChosenBefore) {
    // Setting a switch on one set of controls must not reach the next set built for the same code,
    // so the second call is made after the first set was changed and read.
    GenControls first = UiGenBaseBL::getParametersControls("tool.CompareData");
    Field::setControlValue(first, true, "only_doc");
    EXPECT_TRUE(arg<bool>(UiGenBaseBL::getParametersMap(first, "tool.CompareData"), "onlyDoc"));
    EXPECT_FALSE(Field::booleanGet(UiGenBaseBL::getParametersControls("tool.CompareData"), "only_doc"));
}

TEST_F(UiGenTaskParametersTest, ACodeOfNoKnownKindIsInvalidAndOneWithoutControlsHasNone) {
    GenControls invalid = UiGenBaseBL::getParametersControls("job.Something");
    // An unknown code is answered by a single control whose label carries the message, not by an
    // empty list, which is the answer for a known code without parameters. The size is asserted
    // first because front() on an empty list is undefined.
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_EQ(invalid.front()->label, "taskCode 'job.Something' invalid");
    EXPECT_TRUE(UiGenBaseBL::getParametersControls("process.SendCheckPeppol").empty());
}

}  // namespace
}  // namespace neska
