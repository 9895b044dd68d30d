#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/tools/date_time.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"

namespace neska {

struct Doc;
struct Journal;

// What the cards of one page share and what does not change while the page is built, each read
// at its first use: payment-mode names, currency symbols and the Peppol settings of the booking
// companies. One object per page; a page of cards asks for each of these once.
class DocCardPage {
public:
    // The mode's first name; the code itself for an unknown mode or a failed read (logged).
    const std::string& paymentModeName(const std::string& code);
    // The display symbol of the currency; "" is the company currency.
    const std::string& currencySymbol(const std::string& code);

    struct Peppol {
        // The company's Peppol start date; none when it has none.
        std::optional<DateTime> startDate;
        // The company receives Peppol documents.
        bool receiver = false;
    };
    // The Peppol settings of the booking company ("" the folder's own company).
    const Peppol& peppolOf(const std::string& bookingCompany);

private:
    std::map<std::string, std::string> modeNames_;
    std::map<std::string, std::string> symbols_;
    std::map<std::string, Peppol> peppol_;
};

// The card of one document in lists: its journal as a coloured avatar; its journal, number, date,
// customer, first rows and payments in the middle; its status icons, agent, Peppol tags and
// amount on the right. Payment state by colour: black, green (paid), orange (part paid), red
// (nothing paid where payment is due). Reads go through the data access only; a read that
// fails shows its reason in red on the card (logged), never a throw.
class UiGenDocCard {
public:
    static constexpr ArgbColor kBlack = 0xFF000000;
    static constexpr ArgbColor kGreen = 0xFF388E3C;
    static constexpr ArgbColor kOrange = 0xFFF57C00;
    static constexpr ArgbColor kRed = 0xFFD32F2F;
    static constexpr ArgbColor kGrey = 0xFF898989;
    static constexpr ArgbColor kWhite = 0xFFFFFFFF;
    static constexpr ArgbColor kCashDrawerBack = 0xFFFFFFDC;
    static constexpr int kCenterWidthPc = 100;
    static constexpr int kRightWidth = 115;
    static constexpr int kAvatarWidth = 48;

    // The whole card: avatar, centre and (when it shows something) right column; light yellow for a
    // cash-drawer operation, white otherwise.
    static GenCardPtr getGenCard(const Doc& doc, DocCardPage& page);
    static GenCardPtr getGenCard(const Doc& doc);

    struct Columns {
        GenCardColumn center;
        std::optional<GenCardColumn> right;
    };
    // The centre column and, when shown, the right column.
    static Columns getCenterAndRightColumns(const Doc& doc, DocCardPage& page);
    // 100 %, variable.
    static GenCardColumn getCenterColumn(const Doc& doc, ArgbColor stateColor, DocCardPage& page);
    static GenControls getCenterControls(const Doc& doc, ArgbColor stateColor, DocCardPage& page);
    // 115 pixels, fixed.
    static GenCardColumn getRightColumn(const Doc& doc, ArgbColor stateColor, double amount, DocCardPage& page);
    // 48 pixels, fixed.
    static GenCardColumn getAvatarColumn(const Doc& doc);

    // The payment-state colour from the amount paid (or the cash amount of a cash-drawer
    // operation). A document without journal counts as one of a journal that takes no payment.
    static ArgbColor paymentStateColor(const Doc& doc, double paid, const Journal* journal);
    // A status colour by its name ("green", "orange", "red", "blue", "grey"); grey for another.
    static ArgbColor statusColor(const std::string& name);
};

}  // namespace neska
