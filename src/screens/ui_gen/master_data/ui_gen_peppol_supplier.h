#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/zavivi_supplier.h"
#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The suppliers registered at the Peppol access point. Nothing is stored here: a Refresh fetches
// the access point's list and keeps it for the filter and the preview, and a supplier can be
// unregistered once its VAT number is typed again. Both requests run as background jobs, one at
// a time for the screen, and an Unregister acts on the supplier its preview showed, found again
// by its access-point id, whatever a later Refresh or filter put at that card's index.
class UiGenPeppolSupplier : public GenListForm {
public:
    UiGenPeppolSupplier();

    // One supplier of the kept list, with its lower-case first name and VAT number, so that a
    // keystroke of the filter lowers nothing.
    struct Kept {
        ZaviviSupplier supplier;
        std::string nameLower;
        std::string vatLower;
        explicit Kept(ZaviviSupplier s);
    };
    using KeptPtr = std::shared_ptr<Kept>;

    // What the callbacks of the controls share with the screen, which the page may outlive.
    struct State {
        // The answer of the last Refresh; none before one and after a failing one.
        std::optional<std::vector<KeptPtr>> suppliers;
        // Those shown by the last list call, in the access point's order; card ids and preview ids
        // are indexes into it.
        std::vector<KeptPtr> filteredSuppliers;
        // A Refresh or an Unregister is on its way to the access point.
        bool running = false;
    };

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<GenControls> genPreviewGetControls(GenRequest r) override;

    static GenCardPtr _getGenCard(int index, const ZaviviSupplier& supplier);
    // The suppliers whose first name, else VAT number, holds the filter (both in lower case); all
    // for an empty filter.
    static std::vector<KeptPtr> filter(const std::vector<KeptPtr>& suppliers, const std::string& filter);

    // The callbacks of the Refresh and Unregister buttons.
    static Task<std::string> refresh(std::weak_ptr<UiGenPeppolSupplier> screen, std::shared_ptr<State> state,
                                     PageRef context);
    static Task<std::string> unregister(std::shared_ptr<State> state, ZaviviSupplier shown, GenControls controls,
                                        PageRef context);

    // The suppliers as a Refresh keeps them, lower-case keys made.
    static std::vector<KeptPtr> keep(std::vector<ZaviviSupplier> suppliers);
    State& state() { return *state_; }
    const State& state() const { return *state_; }

    static constexpr const char* kSearch = "search";
    static constexpr const char* kRefresh = "btnRefresh";
    static constexpr const char* kVatNumber = "vatNumber";
    static constexpr const char* kUnregister = "btnUnregister";
    static constexpr const char* kOffboarded = "OFFBOARDED";
    static constexpr const char* kRunning = "A request to the access point is already running.";

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace neska
