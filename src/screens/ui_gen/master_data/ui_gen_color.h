#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

struct Color;

// The colours of one colour grid, opened with the grid's local id as parentId. A colour is named
// once per item language, as the record holds its names; its code may hold no "-" and no line
// break, since items keep their colours as "code-name-rgb" lines.
class UiGenColor : public GenListForm {
public:
    UiGenColor();

    std::string recordClassName() const override { return "Color"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;

    // "" for 0, else "822^of {0}" with the code of the grid of that local id.
    static std::string of(std::int64_t parentId);
    static GenCardPtr _getGenCard(const Color& color);
    // "" or why the code cannot be a colour's code.
    static std::string checkColorId(const std::string& colorId);

    static constexpr const char* kBadColorId =
        "A color code may hold no '-' and no line break: items keep their colors as 'code-name-rgb' lines.";

private:
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
};

}  // namespace neska
