#pragma once

#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

struct ColorGrid;

// The colour grids: named sets of colours. A stored grid's form lists its colours (the "Color"
// screen) under the buttons, with a search field above that list.
class UiGenColorGrid : public GenListForm {
public:
    UiGenColorGrid();

    std::string recordClassName() const override { return "ColorGrid"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    static GenCardPtr _getGenCard(const ColorGrid& grid);
    // The search field's validate: its text becomes the query of the colour list below it.
    static Task<std::string> searchColors(GenControls controls);

    static constexpr const char* kSearch = "search";

private:
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
};

}  // namespace neska
