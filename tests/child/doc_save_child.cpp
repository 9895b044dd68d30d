// A helper program of the document-save crash test: opens the folder "acme" of the sandbox it
// inherits from its parent test on one engine and saves the document of that local id again and
// again, each time its rows (a unit price of the round's number) with the head's totals and its
// reference (the round's number) in one unit of work, writing the round's number to its standard
// output after each commit, until the test kills it.
//   doc_save_child <"sqlite" | "objectdb"> <document local id>
// Exit 1: a save failed; 2: bad arguments; 3: the folder did not open.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "child_folder.h"

#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/unit_of_work.h"

int main(int argc, char** argv) {
    using namespace neska;
    if (argc != 3) return 2;
    const std::string engine = argv[1];
    if (engine != "sqlite" && engine != "objectdb") return 2;
    const int64_t docId = std::atoll(argv[2]);
    if (!child::openAcme(engine)) return 3;
    Result<std::optional<Doc>> stored = DocLDAO::getSync(docId);
    if (!stored.ok() || !stored.value()) return 1;
    Doc doc = *stored.value();
    for (int64_t round = std::atoll(doc.yourReference.c_str()) + 1;; ++round) {
        const Doc before = doc;
        const std::string error = UnitOfWork::run([&]() -> std::string {
            doc = before;
            Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(doc);
            if (!rows.ok()) return rows.error();
            for (DocRow& row : rows.value()) {
                row.unitPrice = static_cast<double>(round);
                row.amount = row.qty * row.unitPrice;
                row.amountVatIncluded = row.amount * (1 + row.vatPc / 100);
                if (std::string e = DocRowLDAO::justSaveSync(row); !e.empty()) return e;
            }
            doc.yourReference = std::to_string(round);
            if (std::string e = DocLDAO::computeTotals(doc); !e.empty()) return e;
            return DocLDAO::justSaveSync(doc);
        });
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(round));
        std::fflush(stdout);
    }
}
