// A helper program of the two-programs tests: a second program on the folder "acme" of the
// sandbox it inherits from its parent test, on one engine, saving beside the parent.
//   two_programs_child <"sqlite" | "objectdb"> supplier <item code> <text>
//       reads the item and saves it with that supplier reference, once
//   two_programs_child <"sqlite" | "objectdb"> rounds <item code> <rounds>
//       reads the item afresh and saves it with the supplier reference "B-<round>", for each
//       round; a save refused because the item changed since its read is read and made again.
//       Writes "REFUSED <count>" at the end.
//   two_programs_child <"sqlite" | "objectdb"> rows <document local id> <count>
//       saves that many rows of the document, each with a new business id
// Writes "READY" once the folder is open and waits for a line on its standard input before it
// saves. Exit 1: a save failed; 2: bad arguments; 3: the folder did not open.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "child_folder.h"

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/services/save_conflict.h"

namespace {

using namespace neska;

int fail(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
}

// Reads the item and saves it with that supplier reference: "" saved, "refused", or the error.
std::string saveSupplierReference(const std::string& code, const std::string& text) {
    Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(code);
    if (!item.ok()) return item.error();
    if (!item.value()) return "no item " + code;
    Item copy = *item.value();
    copy.supplierReference = text;
    const std::string e = ItemLDAO::justSaveSync(copy);
    if (e == TS::l(kChangedElsewhere)) return "refused";
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const std::string engine = argv[1];
    const std::string mode = argv[2];
    if (engine != "sqlite" && engine != "objectdb") return 2;
    if (!child::openAcme(engine)) return 3;
    std::printf("READY\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);

    if (mode == "supplier") {
        const std::string e = saveSupplierReference(argv[3], argv[4]);
        return e.empty() ? 0 : fail(e);
    }
    if (mode == "rounds") {
        const int rounds = std::atoi(argv[4]);
        int refused = 0;
        for (int round = 1; round <= rounds; ++round) {
            for (;;) {
                const std::string e = saveSupplierReference(argv[3], "B-" + std::to_string(round));
                if (e.empty()) break;
                if (e != "refused") return fail(e);
                ++refused;
            }
        }
        std::printf("REFUSED %d\n", refused);
        return 0;
    }
    if (mode == "rows") {
        const int64_t docId = std::atoll(argv[3]);
        const int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            DocRow row;
            row.doc_id = docId;
            row.rowOrder = i + 1;
            row.docRowId = SessionService::getId();
            row.sysUId = SessionService::sysUId();
            row.name = "child row";
            if (const std::string e = DocRowLDAO::justSaveSync(row); !e.empty()) return fail(e);
        }
        return 0;
    }
    return 2;
}
