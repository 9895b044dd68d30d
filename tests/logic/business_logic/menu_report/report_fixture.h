#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/tools/date_time.h"
#include "logic/business_logic/base_bl.h"
#include "logic/services/isolate_tools.h"
#include "model/dictionary/expression_solver.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/dic_journal.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_client/process_bl.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska::test {

// A local-only folder with the journals, items, documents and rows a report reads, and the
// report's run read back from the store.
class ReportFixture : public FolderTest {
protected:
    void TearDown() override {
        // A test that watched the solver's reads leaves readers that call into its own frame;
        // the next test must not find them (the program's hooks install only once per process).
        watchSolverDocReads([] {});
        FolderTest::TearDown();
    }

    static void journal(const std::string& id, const std::string& type, bool vatIncluded = true) {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.warehouseCode = "W1";
        j.isVatIncluded = vatIncluded;
        j.sysUId = "uid-jnl-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    static void item(Item i) {
        if (i.names.empty()) i.names = {"Name " + i.itemId};
        i.sysUId = "uid-item-" + i.itemId;
        ASSERT_EQ(ItemLDAO::justSaveSync(i), "");
    }
    // A "PAYMODE" code; display order 0 is no point-of-sale mode.
    static void payMode(const std::string& code, const std::string& label, double order) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = label;
        c.valueNumerics[0] = order;
        ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(c), "");
    }
    static Doc doc(const std::string& journalId, const std::string& type, const DateTime& date) {
        static int64_t count = 0;
        Doc d;
        d.docId = "R" + std::to_string(++count);
        d.journalId = journalId;
        d.journalType = type;
        d.number = count;
        d.date = date;
        d.sysUId = "uid-rdoc-" + d.docId;
        EXPECT_EQ(DocLDAO::justSaveSync(d), "");
        return d;
    }
    // A row of that document, dated as it unless told; the caller fills its figures.
    static void row(const Doc& d, DocRow r, std::optional<DateTime> date = std::nullopt) {
        static int64_t count = 0;
        r.docRowId = "RR" + std::to_string(++count);
        r.doc_id = d.id;
        r.journalId = d.journalId;
        r.journalType = d.journalType;
        r.number = d.number;
        r.date = date ? date : d.date;
        r.sysUId = "uid-rrow-" + r.docRowId;
        ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
    }
    static void payment(const Doc& d, const std::string& mode, double amount) {
        static int64_t count = 0;
        DocPayment p;
        p.docPaymentId = "RP" + std::to_string(++count);
        p.doc_id = d.id;
        p.journalId = d.journalId;
        p.number = d.number;
        p.paymentModeCode = mode;
        p.amount = amount;
        p.sysUId = "uid-rpay-" + p.docPaymentId;
        ASSERT_EQ(DocPaymentLDAO::justSaveSync(p), "");
    }

    // Runs the report in place and answers its stored record.
    static ProcessBL runInPlace(const BaseBL& report, IsolateArgs args) { return report.run(std::move(args), false); }

    // The stored sheet of the run, every cell a text.
    static std::vector<std::vector<std::string>> storedSheet(ProcessBL process) {
        std::vector<std::vector<std::string>> out;
        EXPECT_EQ(ProcessLDAO::sheetLoad(process), "");
        if (!process.sheet) return out;
        for (const SheetRow& r : process.sheet->data()) {
            std::vector<std::string> texts;
            for (const SheetCell& c : r) texts.push_back(ProcessLDAO::cellText(c));
            out.push_back(std::move(texts));
        }
        return out;
    }
    static double number(const std::string& text) {
        double v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << "not a number: " << text;
        return v;
    }

    // Reads documents as the program does, calling onDoc before each read of the solver.
    static void watchSolverDocReads(std::function<void()> onDoc) {
        ExpressionSolver::installLoaders(readers(std::move(onDoc)));
    }
    // The solver's readers of the records, onDoc (when given) called before each document read.
    static ExpressionRecordLoaders readers(std::function<void()> onDoc) {
        ExpressionRecordLoaders loaders;
        loaders.table = [](const std::string& alias) -> std::shared_ptr<const DicTable> {
            if (alias == "R") return std::make_shared<DicDocRow>();
            if (alias == "D") return std::make_shared<DicDoc>();
            if (alias == "T" || alias == "S") return std::make_shared<DicThirdParty>();
            if (alias == "J") return std::make_shared<DicJournal>();
            if (alias == "I") return std::make_shared<DicItem>();
            return nullptr;
        };
        loaders.doc = [onDoc = std::move(onDoc)](int64_t id) {
            if (onDoc) onDoc();
            return DocLDAO::getSync(id);
        };
        loaders.thirdParty = [](const std::string& id) { return ThirdPartyLDAO::getByThirdPartyIdSync(id); };
        loaders.journal = [](const std::string& id) { return JournalLDAO::getByJournalIdSync(id); };
        loaders.item = [](const std::string& id) { return ItemLDAO::getByItemIdSync(id); };
        return loaders;
    }
    // The window's stop request, written into the stored record of the newest run.
    static void askToAbort(int64_t id) {
        std::optional<ProcessBL> p = must(ProcessLDAO::getSync(id));
        ASSERT_TRUE(p);
        p->isToAbort = true;
        ASSERT_EQ(ProcessLDAO::saveSync(*p), "");
    }
};

}  // namespace neska::test
