/*
 * Builds the folder of the report benchmarks once and hands out one shared description of it. The
 * sizes and date ranges are settled first and the fill turns them into SQL parameters, so the
 * description and the stored data agree. Journals, payment modes and the size grid are saved
 * through their data classes; the bulk is made inside SQLite by recursive queries that count up
 * and derive the columns from the counter. The order of the inserts matters, as rows are joined to
 * stored documents and payments are selected from them.
 */
#include "support/report_bench_folder.h"

#include <cstdint>
#include <string>
#include <vector>

#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/size_grid.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"

namespace neska::bench {

namespace {

constexpr const char* kFolder = "reportbench";

// Parameters: customers.
constexpr const char* kCustomersSql = R"(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1)
INSERT INTO [ThirdParty] ([thirdPartyId], [thirdPartyCode], [name], [civilityCode], [languageCode], [email],
                          [isCustomer], [isSupplier], [isHidden], [deleted], [sysUId], [isToSynchronize])
SELECT 'C' || printf('%05d', i), 'C' || printf('%05d', i), 'Customer ' || (i / 2),
       CASE i % 3 WHEN 0 THEN 'MR' WHEN 1 THEN 'MRS' ELSE '' END, 'F', 'customer' || i || '@example.com',
       1, 0, 0, 0, 'uid-cust-' || i, 0 FROM n)";

// Parameters: suppliers.
constexpr const char* kSuppliersSql = R"(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1)
INSERT INTO [ThirdParty] ([thirdPartyId], [thirdPartyCode], [name], [civilityCode], [languageCode], [email],
                          [isCustomer], [isSupplier], [isHidden], [deleted], [sysUId], [isToSynchronize])
SELECT 'S' || printf('%04d', i), 'S' || printf('%04d', i), 'Supplier ' || i, '', 'N',
       'supplier' || i || '@example.com', 0, 1, 0, 0, 'uid-supp-' || i, 0 FROM n)";

// Parameters: items, suppliers. Every 10th item has the size grid, every 97th is hidden, every
// 101st deleted.
constexpr const char* kItemsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1)
INSERT INTO [Item] ([itemId], [names], [familyCode], [stockMethod], [finalPrice], [salePrice], [purchasePrice],
                    [supplierThirdPartyId], [sizeGridId], [isHidden], [deleted], [sysUId], [isToSynchronize])
SELECT 'IT' || printf('%06d', i), 'Article ' || i, 'F' || printf('%02d', i % 40), 1, 12.1 + i % 50,
       round((12.1 + i % 50) / 1.21, 2), 5 + i % 30, 'S' || printf('%04d', i % ?),
       CASE WHEN i % 10 = 0 THEN 'G1' ELSE '' END, CASE WHEN i % 97 = 0 THEN 1 ELSE 0 END,
       CASE WHEN i % 101 = 0 THEN 1 ELSE 0 END, 'uid-item-' || i, 0 FROM n)";

// Parameters: documents, month documents, December's start (ms), its length (ms), 2019's start
// (ms), the length up to December (ms), customers, suppliers. The first documents are the
// month's, all at the point of sale; the others spread over 2019 to November 2025.
constexpr const char* kDocsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1),
k(i, m, kind) AS (SELECT i, i <= ?2, CASE WHEN i <= ?2 THEN i % 2 ELSE i % 20 END FROM n),
d(i, m, journalId, journalType) AS (
  SELECT i, m,
         CASE WHEN m OR kind < 14 THEN (CASE WHEN i % 2 = 0 THEN 'RPOS' ELSE 'RPOS2' END)
              WHEN kind < 16 THEN 'RINV' WHEN kind = 16 THEN 'RCRN' WHEN kind = 17 THEN 'RSCN'
              WHEN kind = 18 THEN 'RPUR' ELSE 'RCOR' END,
         CASE WHEN m OR kind < 14 THEN 'CD' WHEN kind < 16 THEN 'CI' WHEN kind = 16 THEN 'CC'
              WHEN kind = 17 THEN 'SC' WHEN kind = 18 THEN 'SD' ELSE 'KM' END
  FROM k)
INSERT INTO [Doc] ([id], [docId], [journalId], [journalType], [number], [date], [thirdPartyId], [thirdPartyCode],
                   [thirdPartyName], [isClosed], [deleted], [posOperation], [journalId2], [isEditing], [isNew],
                   [isToSendToPeppol], [peppolTechnicalStatus], [sysUId], [isToSynchronize])
SELECT i, 'RD' || i, journalId, journalType, i,
       CASE WHEN m THEN ?3 + (i - 1) * (?4 / ?2) ELSE ?5 + (i - ?2 - 1) * (?6 / (?1 - ?2)) END,
       CASE WHEN journalType IN ('SC', 'SD') THEN 'S' || printf('%04d', i % ?8) ELSE 'C' || printf('%05d', i % ?7) END,
       CASE WHEN journalType IN ('SC', 'SD') THEN 'S' || printf('%04d', i % ?8) ELSE 'C' || printf('%05d', i % ?7) END,
       CASE WHEN journalType IN ('SC', 'SD') THEN 'Supplier ' || (i % ?8) ELSE 'Customer ' || (i % ?7 / 2) END,
       1, 0, '', '', 0, 0, 0, 0, 'uid-rdoc-' || i, 0
FROM d)";

// Parameters: rows, rows per document, items. Each row dated and journalled as its document,
// in the stock of the warehouse, of an item spread over the catalogue.
constexpr const char* kRowsSql = R"(
WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < ?1 - 1),
r(j, docId, item, qty) AS (SELECT j, j / ?2 + 1, (j * 7919) % ?3, 1 + j % 3 + CASE WHEN j % 7 = 0 THEN 0.5 ELSE 0 END
                           FROM n)
INSERT INTO [DocRow] ([docRowId], [doc_id], [journalId], [journalType], [number], [rowOrder], [date], [itemId],
                      [colorId], [indexOfSize], [name], [qty], [qtys], [vatPc], [amountVatIncluded], [amount],
                      [warehouseCode], [status], [docRowId2], [deleted], [sysUId], [isToSynchronize])
SELECT 'RR' || (r.j + 1), d.[id], d.[journalId], d.[journalType], d.[number], r.j % ?2 + 1, d.[date],
       'IT' || printf('%06d', r.item), CASE r.j % 3 WHEN 0 THEN '' WHEN 1 THEN 'RED' ELSE 'BLUE' END,
       CASE WHEN r.item % 10 = 0 THEN 1 + r.j % 3 ELSE 0 END, 'Article ' || r.item, r.qty,
       CASE WHEN r.item % 10 = 0 THEN r.qty || '|0|0' ELSE '' END, 21,
       round(r.qty * (12.1 + r.item % 50) * (1 - (r.j % 5) * 0.05), 2),
       round(r.qty * (12.1 + r.item % 50) * (1 - (r.j % 5) * 0.05) / 1.21, 2), 'W1', '', '', 0,
       'uid-rrow-' || (r.j + 1), 0
FROM r JOIN [Doc] d ON d.[id] = r.docId)";

// One payment per point-of-sale document, in three modes.
constexpr const char* kPaymentsSql = R"(
INSERT INTO [DocPayment] ([docPaymentId], [doc_id], [journalId], [number], [paymentModeCode], [amount], [deleted],
                          [sysUId], [isToSynchronize])
SELECT 'RP' || [id], [id], [journalId], [number],
       CASE [id] % 3 WHEN 0 THEN 'RCASH' WHEN 1 THEN 'RCARD' ELSE 'RVOUCH' END, 100, 0, 'uid-rpay-' || [id], 0
FROM [Doc] WHERE [journalType] = 'CD' AND [docId] LIKE 'RD%')";

// The type given here has to match the one the document query writes beside the same journal id,
// since the two are set separately.
void journal(const char* id, const char* type, bool vatIncluded) {
    Journal j;
    j.journalId = id;
    j.name = std::string("Journal ") + id;
    j.type = type;
    j.warehouseCode = "W1";
    j.isVatIncluded = vatIncluded;
    j.sysUId = std::string("uid-rjnl-") + id;
    check(JournalLDAO::justSaveSync(j), "a journal");
}

// The order number is independent of the order of saving: the voucher is saved last but carries 0,
// ahead of cash with 1 and card with 2.
void payMode(const char* code, const char* label, double order) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas[0] = code;
    c.valueAlphas[1] = label;
    c.valueNumerics[0] = order;
    check(LookupCodeLDAO("PAYMODE").save(c), "a payment mode");
}

// Both sizes keep 10 rows per document (1,000,000 / 100,000 and 2,000 / 200). The rows have to be
// a multiple of the documents: otherwise the rounded-down quotient would number documents past the
// last one, and the join would drop their rows.
ReportBenchFolder shape() {
    ReportBenchFolder f;
    f.documents = sized(100000, 200);
    f.rows = sized(1000000, 2000);
    f.items = sized(100000, 500);
    f.customers = sized(5000, 40);
    f.suppliers = sized(500, 10);
    // Must stay below the total rows, since the document query divides by the number of documents
    // outside the month.
    f.monthRows = sized(50000, 200);
    f.allFrom = DateTime::local(2019, 1, 1);
    f.monthFrom = DateTime::local(2025, 12, 1);
    f.monthTo = DateTime::local(2025, 12, 31, 23, 59, 59);
    f.allTo = f.monthTo;
    f.posJournals = {"RPOS", "RPOS2"};
    // These ids have to be kept in step with the journals the fill saves and with those named in
    // the document query.
    f.allJournals = {"RPOS", "RPOS2", "RINV", "RCRN", "RSCN", "RPUR", "RCOR"};
    return f;
}

void fill(const ReportBenchFolder& f) {
    journal("RPOS", "CD", true);
    journal("RPOS2", "CD", false);
    journal("RINV", "CI", true);
    journal("RCRN", "CC", true);
    journal("RSCN", "SC", false);
    journal("RPUR", "SD", false);
    journal("RCOR", "KM", false);
    payMode("RCASH", "Cash", 1);
    payMode("RCARD", "Card", 2);
    payMode("RVOUCH", "Voucher", 0);
    SizeGrid grid;
    // Every tenth item names this id, and the three sizes fit the size index of its rows, 1 + j %
    // 3, which runs from 1 to 3.
    grid.sizeGridId = "G1";
    grid.names = {"Sizes S M L"};
    grid.sizes = {"S", "M", "L"};
    grid.sysUId = "uid-grid-G1";
    check(SizeGridLDAO::justSaveSync(grid), "the size grid");

    // With 10 rows per document, 50,000 month rows give 5,000 month documents. Row j goes to
    // document j / 10 + 1, so rows 0 to 49,999 are exactly those of documents 1 to 5,000.
    const int perDoc = f.rows / f.documents;
    const int monthDocs = f.monthRows / perDoc;
    const int64_t allFrom = f.allFrom.millisecondsSinceEpoch();
    const int64_t monthFrom = f.monthFrom.millisecondsSinceEpoch();
    // The month's documents end a minute before its last second, the others before December.
    const int64_t monthSpan = f.monthTo.millisecondsSinceEpoch() - monthFrom - 60000;
    // In the full size this is 2,526 days less a minute, shared by 95,000 documents: about 38
    // minutes from one to the next. The step is rounded down, which keeps the last one before
    // December.
    const int64_t before = monthFrom - allFrom - 60000;
    // Each step hands back its error text at once, so a failed insert keeps the later ones from
    // running; an empty text means success.
    check(SqliteService::runInTransaction([&]() -> std::string {
              // The counting query puts out its first number before it tests the limit, so a count
              // of 0 would still insert one customer. Names use i / 2, which makes customers 6 and
              // 7 both "Customer 3".
              if (std::string e = SqliteService::tryExecuteSqlSync(kCustomersSql, {f.customers}); !e.empty()) return e;
              if (std::string e = SqliteService::tryExecuteSqlSync(kSuppliersSql, {f.suppliers}); !e.empty()) return e;
              // The supplier count is needed because item i names supplier i % suppliers: in the
              // full size item 1,234 belongs to S0234.
              if (std::string e = SqliteService::tryExecuteSqlSync(kItemsSql, {f.items, f.suppliers}); !e.empty())
                  return e;
              // Outside the month i % 20 picks the journal: 0 to 13 the point of sale, 14 and 15
              // RINV, and one value for each of the other four. Document 5,016 gives 16 and goes
              // to RCRN. At the point of sale even numbers go to RPOS and odd ones to RPOS2.
              if (std::string e = SqliteService::tryExecuteSqlSync(
                      kDocsSql, {f.documents, monthDocs, monthFrom, monthSpan, allFrom, before, f.customers,
                                 f.suppliers});
                  !e.empty())
                  return e;
              // In the full size j = 14 becomes row 5 of document 2, for item 14 * 7919 % 100,000
              // = 10,866, with quantity 1 + 2 + 0.5 = 3.5. As 7919 shares no factor with the item
              // count, the items are sold equally often, 10 times each.
              if (std::string e = SqliteService::tryExecuteSqlSync(kRowsSql, {f.rows, perDoc, f.items}); !e.empty())
                  return e;
              // The number of the document % 3 picks the payment mode. The full size gets 71,500
              // payments: 5,000 for the month and 14 out of every 20 of the other 95,000
              // documents.
              return SqliteService::tryExecuteSqlSync(kPaymentsSql);
          }),
          "the report folder");
    // The engine's figures for the new rows, as a folder in use has them.
    check(SqliteService::tryExecuteSqlSync("ANALYZE"), "the statistics");
}

}  // namespace

// The static is filled during the first call only, and the returned reference stays valid for the
// rest of the run.
const ReportBenchFolder& reportBenchFolder() {
    static const ReportBenchFolder folder = [] {
        openFolder(kFolder);
        ReportBenchFolder f = shape();
        fill(f);
        return f;
    }();
    // Later calls skip the lambda, so this is what opens the folder again when another benchmark
    // has opened its own in between.
    openFolder(kFolder);
    return folder;
}

}  // namespace neska::bench
