#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/om_client/process_order_to_supplier_parameters.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_process_order_to_supplier.h"

namespace neska {

// The parameters of the order-to-supplier computation and of the supplier-order generation,
// edited in the review screen's state; its two buttons run them as background jobs over a copy
// of that state, one run of the program at a time.
class UiGenProcessOrderToSupplierParam : public GenListForm {
public:
    // Without a review screen, the registered one.
    explicit UiGenProcessOrderToSupplierParam(std::shared_ptr<UiGenProcessOrderToSupplier> review = nullptr);

    // "no", "filtered" or "all".
    std::string recomputeChoice = "no";

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;

    std::shared_ptr<UiGenProcessOrderToSupplier> review() const { return review_; }

    // Fills the parameters from the controls; the recompute flags and the sheet flag kept.
    static void updateParametersFromControls(ProcessOrderToSupplierParameters& parameters, const GenControls& controls);
    // The texts of a multiple choice: split at "," and trimmed; blanks give none.
    static std::vector<std::string> splitCodes(const std::string& text);
    // The check: choices of "recompute", the captions and the states of both buttons.
    std::string validateParameters(const GenControls& controls);

    static Task<std::string> saveRecompute(std::shared_ptr<UiGenProcessOrderToSupplierParam> self, GenControls controls,
                                           PageRef context);
    static Task<std::string> createOrders(std::shared_ptr<UiGenProcessOrderToSupplierParam> self, GenControls controls,
                                          PageRef context);

private:
    void save(const GenControls& controls);
    std::shared_ptr<UiGenProcessOrderToSupplier> review_;
};

}  // namespace neska
