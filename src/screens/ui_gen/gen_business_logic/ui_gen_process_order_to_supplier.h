#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/om_client/item_order.h"
#include "model/om_client/process_order_to_supplier_parameters.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The review of the order-to-supplier computation: a summary card leading to the parameters,
// then one card per ordering record whose quantity to order the user may change before the
// supplier orders are made. Holds the parameters of the session for the parameter screen.
class UiGenProcessOrderToSupplier : public GenListForm {
public:
    UiGenProcessOrderToSupplier();

    // Unset until the list is first shown; then "" (no finished run) or the last run's text.
    std::optional<std::string> lastComputeText;
    ProcessOrderToSupplierParameters lastParameters;
    ProcessOrderToSupplierParameters parameters;
    std::string createToJournalId;
    std::string createToStatus;
    bool createCompleteSameStatus = false;

    std::vector<std::string> listTables() const override;
    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<GenControls> genPreviewGetControls(GenRequest r) override;

    // Reads the last finished run of the last 30 days into the state; "" or the read's error.
    std::string readLastCompute();
    // The lines of the filter description of the current parameters.
    std::string filterDescription() const;

    // A figure of the card tables: 2 decimals, a first ".00" dropped, "" when about 0.
    static std::string figure(double value);
    // The quantity to order with the unit's decimals; "" when about 0.
    static std::string orderText(double value, int decimals);
    // The decimals of the item's unit (lookup table "UNIT"), 0 when unknown.
    static int unitDecimals(const std::string& unit);
    // A column shows the stock maximum rather than the minimum.
    static bool hasMax(const ItemOrder& record);

    // The minus and plus of a card: the record named by the "order#" control changed by delta,
    // never below 0, and shown in that control.
    static Task<std::string> step(double delta, std::shared_ptr<GenControl> orderControl);
    // The check of the size field at that position ("sizeO#03").
    static Task<std::string> sizeChanged(std::int64_t recordId, int position, bool isInt, GenControls controls);

private:
    // What the cards of one page read once: a page's records share few suppliers and units.
    struct CardReads {
        std::map<std::string, std::string> supplierCodes;
        std::map<std::string, int> unitDecimals;
        std::string supplierCode(const std::string& thirdPartyId);
        int decimals(const std::string& unit);
    };
    GenCardPtr card(const ItemOrder& record, CardReads& reads) const;
};

}  // namespace neska
