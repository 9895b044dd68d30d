#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

struct LookupTable;

// The definitions of the lookup tables: which alphanumeric, numeric and logical values their codes
// use, with titles, lengths and pictures, and the memo's title. A new table is created through
// the data layer, which asks a cloud folder's server, so the creation runs as the page's
// background job there.
class UiGenLookupTable : public GenListForm {
public:
    UiGenLookupTable();

    std::string recordClassName() const override { return "LookupTable"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    static GenCardPtr _getGenCard(const LookupTable& table);
    // Writes the form's controls into the definition (a missing control gives "", 0 or false);
    // "" or why a length cannot be read, the definition then left as it was.
    static std::string _controlsToTable(const GenControls& controls, LookupTable& table);
    // The delete of the data layer's rules: a table the server has is refused; a deleted table
    // is undeleted unless a live table has its name meanwhile. "" or the refusal.
    static std::string _deleteOrUndelete(LookupTable& table);

private:
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
};

}  // namespace neska
