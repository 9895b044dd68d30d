#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/journal.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "store/dao_client/bridge/dbf_tools.h"

namespace neska {

// The copy of new customer invoices and credit notes from the DBF files of a bridged folder: per
// journal the range of numbers to copy, proposed after what the folder holds, then the import
// task started through the launcher; the dashboard follows as the only page.
class UiGenDbfImportDoc : public GenListForm {
public:
    UiGenDbfImportDoc();

    // One journal's proposal; 0 is an empty field ("to" 0: no upper bound).
    struct Proposal {
        std::string journalId;
        std::string name;
        std::int64_t from = 0;
        std::int64_t to = 0;
        bool operator==(const Proposal&) const = default;
    };
    // The journals of the types to import without the subscription ones, each with its range:
    // "to" the highest DBF number; "from" after the folder's last number, else the first DBF
    // number from the Peppol start date, else after "to" when that is known, else empty.
    static Result<std::vector<Proposal>> proposals();

    // What the import button makes of the fields: the queries, and why journals were left out.
    struct Plan {
        std::vector<DbfQuery> queries;
        std::vector<std::string> skipped;
    };
    static Result<Plan> plan(const std::vector<Journal>& journals, const GenControls& controls);

    static constexpr const char* kImportDbf = "process.ImportDbf";
    static constexpr const char* kBtnImport = "btnImport";

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    static Task<std::string> importPressed(std::shared_ptr<UiGenDbfImportDoc> self, GenControls controls,
                                           PageRef context);

    // The journals shown at the last fetch of the controls.
    std::vector<Journal> journals;

private:
    std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
};

}  // namespace neska
