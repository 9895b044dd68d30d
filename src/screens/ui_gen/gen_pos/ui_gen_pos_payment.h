#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct Doc;
struct DocPayment;
struct Journal;

// The payment form ("PosPayments"): one line per point-of-sale payment mode, the amount to pay and
// a coloured balance. Over the point of sale's current ticket (parent table "Pos") its Save
// terminates the sale, mails and prints it and starts a new ticket; over the document editor's
// document (parent "NewDocument") it stores the document's payments and nothing else.
//
// The typed lines go into a copy of the document: a refused check or terminate leaves the held
// document's payments as they were. One action runs at a time per built form.
class UiGenPosPayment : public GenListForm {
public:
    UiGenPosPayment();

    // "790^POS Payments".
    Task<std::string> genFormGetTitle(GenRequest r) override;
    // objectId, parentTableName: the form, or the red error form, or the single text of a journal
    // that takes no payment (or no deposit, for a customer order).
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // What the balance shows and whether Save may pass.
    struct Balance {
        std::string label;
        ArgbColor color = 0;
        std::string amount;
        bool maySave = false;
    };
    // The one rule of the form. toPay is the amount to pay of the form (the minimum deposit of a
    // customer order), docToPay the document's own amount to pay. Amounts are compared in
    // millionths, so that no float noise moves a case across the half cent.
    static Balance balanceOf(bool isOrder, double toPay, double docToPay, double totalPaid);
    // The minimum deposit of a customer order ("CO"), to the cent; the document's amount to pay
    // otherwise.
    static double amountToPay(const Doc& doc, const Journal* journal);
    // "798^Minimum deposit ({0}%)" or "274^To pay".
    static std::string labelToPay(const Doc& doc, const Journal* journal);
    // The sum of the "amount#" fields; an empty field counts 0.
    static double totalPaid(const GenControls& controls);
    // The typed lines, in list order: a line of 0 is dropped except the first.
    static std::vector<DocPayment> typedLines(const GenControls& controls);
    // Writes the balance into "labelBalance" and "balance" and restyles Save and Cancel:
    // "{CMD:UPDATE_CONTROLS}", or the error naming a missing control.
    static std::string updateBalance(const GenControls& controls, bool isOrder, double toPay, double docToPay);
    // Save emphasised when the payment may be saved, Cancel otherwise.
    static void updateButtonStyle(const GenControls& controls, bool maySave);

    // Opens a written PDF with the program the platform associates with it; false when it could
    // not. None: the platform's opener.
    using FileOpener = std::function<bool(const std::string& path)>;
    static void setFileOpener(FileOpener opener);

    static constexpr const char* kBtnPayPrefix = "btnPay#";
    static constexpr const char* kAmountPrefix = "amount#";
    static constexpr const char* kLabelBalance = "labelBalance";
    static constexpr const char* kBalance = "balance";
    static constexpr const char* kEmail = "email";
    static constexpr const char* kTicket = "ticket";
    static constexpr const char* kBtnSavePayment = "btnSavePayment";
    static constexpr const char* kBtnCancel = "btnCancel";
    static constexpr const char* kPrintTicketKey = "pos_print_ticket";
    // A receipt written that no program opened: the ticket's number, the PDF's path.
    static constexpr const char* kReceiptNotOpened =
        "3430^The receipt of ticket {0} could not be opened: no program opened its PDF. It was written to:\n{1}";
    static constexpr ArgbColor kRed = 0xFFD32F2F;
    static constexpr ArgbColor kGreen = 0xFF388E3C;
    static constexpr ArgbColor kBlue = 0xFF1967D2;

private:
    // What the controls of one built form share.
    struct Form;
    class FormBusy;

    GenControls formControls(const GenRequest& r);
    static Task<std::string> onModeButton(std::shared_ptr<Form> form, GenControls controls, int line);
    static Task<std::string> onSave(std::shared_ptr<Form> form, GenControls controls, PageRef context);
    static Task<std::string> saveTicket(std::shared_ptr<Form> form, GenControls controls, PageRef context);
    static std::string saveDocument(const std::shared_ptr<Form>& form, const GenControls& controls);
    static Task<std::string> printTicket(Doc ticket, PageRef context);
};

}  // namespace neska
