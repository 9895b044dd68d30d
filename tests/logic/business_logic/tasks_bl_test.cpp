/*
 * Registers the start-up tasks and checks the table that TasksBL then offers: each code leads to
 * its kind, label, steps and a function to run. An unknown code leads to nothing.
 */
#include "logic/business_logic/tasks_bl.h"

#include "logic/business_logic/start_up/tasks_start_up.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace neska {
namespace {

TEST(TasksBLTest, TheStartUpTasksCarryTheirKindLabelAndSteps) {
    // Fills the table that map() and label() read, so it has to come before the lookups below.
    TasksStartUp::registerAll();
    struct Case {
        const char* code;
        int kind;
        const char* label;
        std::vector<std::string> steps;
    };
    // The kind goes with the prefix of the code: 0 for "process." and 1 for "report.". The steps
    // are compared in order, so swapping two of them fails.
    const Case cases[] = {
        {"process.SendCheckPeppol", 0, "Send to Peppol and check Status", {"Send to Peppol and check Status"}},
        {"process.ImportPeppol", 0, "Import documents from Peppol", {"Get the list to import", "Import documents"}},
        {"process.ImportDbf", 0, "Import new documents from Zuzuridur",
         {"Read documents from DBF", "Write documents to Neska"}},
        {"process.OrderToSupplier", 0, "Generate orders to suppliers",
         {"Selecting items to recompute", "Computing items status"}},
        {"process.OrderToSupplierBrowse", 0, "Generate orders to suppliers (browse)",
         {"Selecting items to recompute", "Computing items status", "Selecting the proposal", "Computing the proposal"}},
        {"process.OrderToSupplierGenerate", 0, "Generate orders to suppliers documents", {"Creating documents"}},
        {"report.TurnoverPerYear", 1, "Compare the turnover per year", {"Selection", "Computing"}},
        {"report.PosSales", 1, "POS sales", {"Selection", "Computing"}},
        {"report.PosStatInventory", 1, "Statistics inventory", {"Selection", "Computing"}},
        {"report.PosStatInventoryDetail", 1, "Statistics inventory detail", {"Selection", "Computing"}},
        {"report.ThirdPartyList", 1, "List of third parties", {"Selection", "Computing"}},
        {"report.ItemList", 1, "List of art items", {"Selection", "Computing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto it = TasksBL::map().find(c.code);
        // Stops the case here if the code is missing, because the iterator is read on the next
        // line.
        ASSERT_NE(it, TasksBL::map().end());
        const BaseBL& task = it->second;
        EXPECT_EQ(task.taskCode, c.code);
        EXPECT_EQ(task.processType, c.kind);
        // Checks that there is something to run without running it.
        EXPECT_TRUE(static_cast<bool>(task.isolate));
        EXPECT_EQ(TasksBL::label(c.code), c.label);
        // The steps come from a function, which must be set before it is called below.
        ASSERT_TRUE(static_cast<bool>(task.steps));
        EXPECT_EQ(task.steps(), c.steps);
    }
}

TEST(TasksBLTest, AnUnknownCodeHasNoTaskAndNoLabel) {
    // count() looks without adding an entry, and label() answers no value instead of an empty
    // text.
    EXPECT_EQ(TasksBL::map().count("report.NoSuchReport"), 0u);
    EXPECT_FALSE(TasksBL::label("report.NoSuchReport").has_value());
}

}  // namespace
}  // namespace neska
