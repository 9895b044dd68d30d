#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_client/doc_row_id_qtys.h"
#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The form that turns an order, line by line and size by size, into a delivery: destination
// journal, date and warehouse, and for every line the quantity still to deliver (for a customer
// order no more than the stock), which the user may change before "Generate delivery".
class UiGenDocDeliver : public GenListForm {
public:
    UiGenDocDeliver();

    // "DocDeliver".
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // What one opening of the form holds: the order and its rows as they were read, the quantity
    // proposed per quantity control, the total of the last reading.
    struct Opening {
        Doc order;
        std::vector<DocRow> rows;
        bool isCustomer = false;
        std::map<std::string, double> proposed;
        double totQty = 0.0;
        // A generation is running: a second press is ignored.
        bool busy = false;
    };

    // The quantity proposed for a back order: for a customer order no more than the stock, cut
    // to the line's decimals (a whole number for a unit without decimals); never below 0.
    static double proposedQty(double backOrder, double stock, bool isCustomer, int decimals);
    // A number cut (towards zero) to that many decimals; whole for 0 or fewer.
    static double cutToDecimals(double value, int decimals);

    // Reads the quantity controls back, in control order, into one entry per order row (its
    // quantities by size index); sets the opening's total and restyles the button.
    static Result<std::vector<DocRowIdQtys>> readDeliveredQtys(const GenControls& controls, Opening& opening);
    // The check of a typed quantity: "> " + proposed + " !!", "< 0" or "{CMD:UPDATE_CONTROLS}".
    static std::string checkQty(Opening& opening, const GenControls& controls, const std::string& fieldName);
    // The handler of "Generate delivery".
    static Task<std::string> generate(std::shared_ptr<Opening> opening, GenControls controls, PageRef context);
    // The destination journal chosen: the warehouse follows it.
    static std::string journalChosen(const GenControls& controls);

    static constexpr const char* kGenerate = "genDelivery";
};

}  // namespace neska
