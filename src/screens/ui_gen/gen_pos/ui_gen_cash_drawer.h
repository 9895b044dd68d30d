#pragma once

#include <string>

#include "screens/simple_form_generator/gen_list_form.h"
#include "store/dao_client/cash_drawer_ldao.h"

namespace neska {

// The drawer's summary since its last opening ("CashDrawer"), with the buttons that open the
// operation forms. The figures read every document since the opening, so they are read off the
// window thread when there is a page.
class UiGenCashDrawer : public GenListForm {
public:
    UiGenCashDrawer();

    // "766^Cash Drawer".
    Task<std::string> genFormGetTitle(GenRequest r) override;
    // The summary; the reason in red when the drawer cannot be read.
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // What the summary shows of a drawer open or not, with its figures.
    static GenControls summaryControls(bool isOpen, const StatCashDrawer& stat);
    // discounts / (net + discounts) x 100 to 2 decimals as a plain number ("10.0", "12.35"); none
    // when net + discounts is 0.
    static std::optional<std::string> discountPercent(double netTotal, double discount);
    // The button that opens formName and, once that form is closed, closes the summary too.
    static GenControlPtr operationButton(const std::string& formName, const std::string& label,
                                         const std::string& icon, bool highlighted);

    // What the background job reads: whether the drawer is open, and its figures.
    struct Reading {
        std::string error;
        bool isOpen = false;
        StatCashDrawer stat;
    };
    static Reading read();
};

}  // namespace neska
