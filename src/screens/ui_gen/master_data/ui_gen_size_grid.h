#pragma once

#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

struct SizeGrid;

// The size grids: named series of sizes. The form shows the configured number of sizes; what it
// does not show (the production-cost flag, the copy indexes, the hidden flags, and sizes or names
// beyond the configured counts) is kept as stored when the grid is saved.
class UiGenSizeGrid : public GenListForm {
public:
    UiGenSizeGrid();

    std::string recordClassName() const override { return "SizeGrid"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    static GenCardPtr _getGenCard(const SizeGrid& grid);

private:
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
};

}  // namespace neska
