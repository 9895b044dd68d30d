#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

struct Discount;
struct TableDicField;

// The multi-criteria discount rules: one value per configured criterion, an optional period, an
// evaluation order and a discount or a price. The criteria are read once per operation.
//
// A stored criterion value of a lookup field whose code no longer names a record is shown
// read-only and kept at save: an empty criterion would match every item.
class UiGenDiscount : public GenListForm {
public:
    UiGenDiscount();

    std::string recordClassName() const override { return "Discount"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    // currency: the folder's currency code, written after a price.
    static GenCardPtr _getGenCard(const Discount& rule, const std::vector<TableDicField>& criteria,
                                  const std::string& currency);
    static GenControls _getTextCard(const Discount& rule, const std::vector<TableDicField>& criteria,
                                    const std::string& currency);
    static std::string _getExplanation();

    // "fieldValue#" and the criterion's index.
    static std::string criterionFieldName(std::size_t index);
    // The number of criteria a rule shows and saves: the configured count, the rule's values and
    // the criteria found, whichever is smallest.
    static std::size_t criterionCount(const Discount& rule, const std::vector<TableDicField>& criteria);

private:
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
};

}  // namespace neska
