#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

struct BatchSerial;

// The batch and serial numbers of one item in one colour: those of a document row, opened under
// the row (parentId) or from the row form's field, whose arguments carry the item and colour the
// form holds now ("rowItem_id", "rowColorId"). The arguments, when given, decide the item and
// colour of the list, the form and the save alike, so that a number is always kept for what the
// row form shows; a number of another item or colour is never saved through either.
class UiGenBatchSerial : public GenListForm {
public:
    UiGenBatchSerial();

    std::string recordClassName() const override { return "BatchSerial"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    // The item code and the colour code of the context joined by "/" (the code alone for an item
    // without colours); empty, with the reason in lastError, when it cannot be resolved.
    std::string of(std::int64_t parentId, const std::optional<GenArgs>& args);
    // lastError takes the message, which is logged after "ERROR: UiGenBatchSerial.gen"; answers 0.
    std::int64_t zeroLogLastError(const std::string& message);

    static GenCardPtr _getGenCard(const BatchSerial& record);

    static constexpr const char* kArgItem_id = "rowItem_id";
    static constexpr const char* kArgColorId = "rowColorId";

    // The item and colour codes that the numbers belong to.
    struct Context {
        std::string itemId;
        std::string colorId;
    };
    // From the arguments when given, else from the row; none with the message in lastError.
    std::optional<Context> resolve(std::int64_t parentId, const std::optional<GenArgs>& args);

private:
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
};

}  // namespace neska
