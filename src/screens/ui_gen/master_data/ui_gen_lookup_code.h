#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

// The codes of one lookup table, its form made from the table's definition: VAT codes, units,
// countries, layouts, the settings of "PARAM" and any table a user defines. parentId is the
// table's local id. A table guarded by a right ("PARAM", "PLUGIN") is refused in every operation
// to a user without it, whatever name opened the screen; a secret setting's value never reaches a
// card or a control.
class UiGenLookupCode : public GenListForm {
public:
    UiGenLookupCode();

    std::string recordClassName() const override { return "LookupCode"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    // With args "type" and "region" in table "VAT": the codes of that type and region as the VAT
    // reads count them (type 3 is both, region 4 all), paged after the filter text.
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    static GenCardPtr cardOf(const LookupCode& code, const LookupTable& table);
    // The receipt layout that the layout button fills in.
    static std::string standardReceiptLayout();

    static constexpr const char* kGetLayoutButton = "btnGetLayout";

private:
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
};

}  // namespace neska
