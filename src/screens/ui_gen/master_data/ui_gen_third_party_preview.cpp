// The third-party preview: the buttons, the identity and contact lines, the Peppol status check,
// the specific prices and the open loyalty cards.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "model/om_api/doc.h"  // before the bridge, whose declarations name it
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/loyalty_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "model/om_api/loyalty.h"
#include "model/om_api/third_party.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "logic/services/settings_service.h"
#include "logic/services/use.h"
#include "model/sheet/neska_sheet.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/master_data/ui_gen_third_party.h"

namespace neska {

namespace {

// The value is ARGB with a full alpha byte, so each colour is opaque. A word other than the three
// tested, the empty string included, gets the blue of the last line; a new status colour needs its
// own test here.
ArgbColor tpStatusColour(const std::string& name) {
    if (name == "green") return 0xFF388E3C;
    if (name == "orange") return 0xFFFF7800;
    if (name == "red") return 0xFFD32F2F;
    return 0xFF1967D2;
}

// The emptiness test is needed because find_first_not_of on "" also answers npos. _textPaymentTerm
// relies on it: for the term "E" the days part is empty and must not pass as a number.
bool tpAllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::int64_t tpSettingInt(const char* key) {
    const DynValue v = SettingsService::getSettingIsolateSync(key, DynValue(int64_t{0}));
    if (v.isInt()) return v.asInt();
    if (v.isDouble()) return static_cast<std::int64_t>(v.asDouble());
    if (v.isString()) {
        try {
            // stoll stops at the first character that is no digit, so "10 %" gives 10. It throws
            // on "abc", on an empty text and on a number too large, which all end as 0.
            return std::stoll(StringTools::trim(v.asString()));
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

// A decimal with at least one decimal: 10.0, 12.5, 12.35.
std::string tpOneDecimal(double value) {
    // A text that already has a point stays as it is (12.5), and so does one with an exponent,
    // where an added ".0" would make no number.
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// What the background job hands back to checkPeppolStatus. When error is filled, status is empty
// and means nothing, so error must be tested first.
struct TpCheckAnswer {
    std::string error;
    std::string status;
};

}  // namespace

// The emptiness test sees the line before it is trimmed. Callers that join several fields
// therefore trim the result themselves: with country, zip and city all empty, the joined "  "
// would otherwise add a blank row.
std::string UiGenThirdParty::_addRow(const std::string& text, const std::string& line) {
    if (line.empty()) return text;
    return text + (text.empty() ? "" : "\n") + StringTools::trim(line);
}

// Tries three sources in order: the label in the PAYDELAY lookup, then a sentence made from the
// form of the code, then the code itself in upper case. A failed lookup is logged and not
// returned, so the preview still shows a term.
std::string UiGenThirdParty::_textPaymentTerm(const std::string& term) {
    if (term.empty()) return "";
    Result<std::string> described = LookupCodeLDAO("PAYDELAY").getAlpha(term, 1);
    if (!described.ok()) LogService::error("UiGenThirdParty._textPaymentTerm: " + described.error());
    else if (!described.value().empty()) return described.value();
    const std::string upper = StringTools::toUpper(StringTools::trim(term));
    if (tpAllDigits(upper)) return TS::lArgs("3134^{0} days from the date of invoice", {DynValue(upper)});
    // "30 e" becomes "30 E"; without its last letter and trimmed it leaves "30", shown as 30 days
    // end of month. "CODE" leaves "COD", which is not all digits, so the code itself is returned.
    if (!upper.empty() && (upper.back() == 'E' || upper.back() == 'F')) {
        const std::string days = StringTools::trim(upper.substr(0, upper.size() - 1));
        if (tpAllDigits(days)) return TS::lArgs("3135^{0} days end of month", {DynValue(days)});
    }
    return upper;
}

// Answers an empty list when the option is off or no card is open, so the preview gets no
// separator without a table. On a failure the error controls replace whatever was built so far.
GenControls UiGenThirdParty::_getLoyaltyControl(const ThirdParty& t) {
    GenControls controls;
    if (!Use::get("FIDELITY")) return controls;
    // The cards are found by thirdPartyId, not by the numeric id that the rest of the preview
    // works with.
    Result<std::vector<Loyalty>> cards = LoyaltyLDAO::getOpenOfThirdPartyId(t.thirdPartyId);
    if (!cards.ok()) return getErrorControls(cards.error());
    if (cards->empty()) return controls;
    Field::addSeparator(controls, TS::l("302^Loyalty card"));
    // Titles, types and the values given to addData below go by position: a column added or moved
    // must change in all three places, with a value of the matching type.
    Result<NeskaSheet> made = NeskaSheet::create(
        {.titles = {TS::l("85^Date"), TS::l("303^Jnl"), TS::l("278^Number"), TS::l("281^Amount")},
         .types = {SheetColumnType::String, SheetColumnType::String, SheetColumnType::String, SheetColumnType::Double},
         .titleTextStyle = SheetTextStyle{.fontSize = 11}});
    if (!made.ok()) return getErrorControls(made.error());
    auto sheet = std::make_shared<NeskaSheet>(std::move(made).value());
    double sum = 0;
    for (const Loyalty& card : cards.value()) {
        // Rounding before adding makes the discount rest on the amounts in the table. Two cards of
        // 1.004 count as 1.00 each and give 2.00, where the raw sum of 2.008 would round to 2.01.
        const double amount = NumericTools::round2(card.amount);
        sum += amount;
        const std::string date = card.date ? card.date->format("dd/MM/yy HH") + TS::l("9^h¨hour") : "";
        if (std::string e = sheet->addData({date, card.journalId, std::to_string(card.number), amount}); !e.empty())
            return getErrorControls(e);
    }
    sheet->computeColumnsPixelWidths();
    controls.push_back(GenControl::neskaSheetViewer(sheet, ""));
    // The setting is a percentage: cards worth 80.00 with a setting of 10 give 80 * 10 / 100 = 8,
    // shown as "8.0".
    const double discount = NumericTools::round2(sum * static_cast<double>(tpSettingInt("POS_FIDELITY_DISCOUNT")) / 100.0);
    // The folder's own currency, whatever it is.
    const std::string text = "Visit count : " + std::to_string(cards->size()) + " of " +
                             std::to_string(tpSettingInt("POS_FIDELITY_COUNT")) +
                             " - Actual discount : " + tpOneDecimal(discount) + " " + CurrencyLDAO::symbol("");
    controls.push_back(Field::textControl(text, {.textStyle = TextStyle{.fontSize = 12}}));
    return controls;
}

Task<GenControls> UiGenThirdParty::genPreviewGetControls(GenRequest r) {
    lastError.clear();
    Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::get(r.objectId);
    if (!found.ok()) co_return getErrorControls(found.error());
    if (!found.value()) {
        lastError = "ERROR genListPreview: the thirdParty id " + std::to_string(r.objectId) + " does not exist";
        LogService::error(lastError);
        co_return GenControls{GenControl::text(lastError)};
    }
    // A reference into found, valid only while this function runs. Anything kept for later, such
    // as the button's function below, must copy what it needs.
    const ThirdParty& t = *found.value();
    shown_->remember(t.id, t.deleted);
    GenControls controls;
    Field::beginRow(controls);
    // Undelete is the delete button under another label, and a deleted record offers no other
    // action in this row, even in select mode.
    if (t.deleted) {
        GenControlPtr undelete = GenControl::buttonDelete();
        undelete->label = TS::l("75^Undelete");
        controls.push_back(std::move(undelete));
    } else if (r.isSelect) {
        controls.push_back(GenControl::buttonSelect({.widthPercentage = 33}));
        controls.push_back(GenControl::buttonEdit({.widthPercentage = 33}));
        controls.push_back(GenControl::buttonDelete({.widthPercentage = 34}));
    } else {
        controls.push_back(GenControl::buttonEdit({.widthPercentage = 50}));
        controls.push_back(GenControl::buttonDelete({.widthPercentage = 50}));
    }
    Field::finishRow(controls, {.label = "buttons", .resizeWidthPc = false});

    // One icon line may be several controls, so they are moved over one by one, in order.
    const auto line = [&](const char* icon, const std::string& text) {
        for (GenControlPtr& c : Field::iconText(icon, text)) controls.push_back(std::move(c));
    };
    line("business", _addRow(t.name, StringTools::trim(t.vatCountryCode + " " + t.vatNumber)));
    line("person", t.contactFirstName + " " + t.contactName);
    line("email", t.email);
    // Empty parts leave no gap: without a street the address starts with the country, zip and city
    // row.
    std::string address = _addRow("", t.addrStreet);
    address = _addRow(address, StringTools::trim(t.addrCountryCode + " " + t.addrZip + " " + t.addrCity));
    address = _addRow(address, t.addrPhone);
    line("location_on", address);
    line("language", t.languageCode);
    if (t.discountPc != 0)
        line("percent", TS::l("284^Discount") + " : " + NumericTools::removeZeroDecimals(t.discountPc) + " %");
    if (!t.paymentTerm.empty()) line("schedule", TS::l("803^Payment") + " : " + _textPaymentTerm(t.paymentTerm));
    if (t.birthday) line("cake", t.birthday->format("dd/MM/yyyy"));

    if (!t.vatCountryCode.empty() && !t.vatNumber.empty()) {
        const ThirdPartyLDAO::PeppolStatusView status = ThirdPartyLDAO::getPeppolStatus(t);
        // The click comes after this function has ended, so the button's function holds a copy of
        // the id and a share of the running flag, and touches neither t nor the screen object.
        const std::int64_t id = t.id;
        std::shared_ptr<bool> running = peppolRunning_;
        GenControlPtr button = GenControl::buttonFunction(
            TS::lArgs("299^Peppol status: {0}", {DynValue(status.label)}),
            [running, id](GenControls list, PageRef context) {
                return checkPeppolStatus(running, id, std::move(list), std::move(context));
            },
            {.fieldName = kPeppolStatusButton, .showLoadingForValidate = true});
        button->buttonStyle = Field::buttonStyleSmall(tpStatusColour(status.colour));
        controls.push_back(std::move(button));
    }
    if (Use::get("DISCOUNT") || Use::get("PRICE_QTY"))
        controls.push_back(GenControl::buttonChildTable("ItemPrice", TS::l("301^Specific sale prices & discounts")));
    for (GenControlPtr& c : _getLoyaltyControl(t)) controls.push_back(std::move(c));
    co_return controls;
}

// Answers a text: a message when the check is refused or fails, otherwise the refresh command.
Task<std::string> UiGenThirdParty::checkPeppolStatus(std::shared_ptr<bool> running, std::int64_t id,
                                                     GenControls controls, PageRef context) {
    // This exit must stay ahead of the release guard, or a refused second click would clear the
    // flag of the check still running. The guard holds a null pointer, but its deleter runs all
    // the same, on each co_return and on an exception.
    if (*running) co_return std::string(kPeppolCheckRunning);
    *running = true;
    // Released however the flow ends.
    std::shared_ptr<void> release(nullptr, [running](void*) { *running = false; });
    // The access point and the DBF write, one job on a worker: the window never waits on them.
    const TpCheckAnswer answer = co_await context.background<TpCheckAnswer>([id]() -> TpCheckAnswer {
        // The record is read again by id, so the check works on what is stored now and not on what
        // the preview showed.
        Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::get(id);
        if (!found.ok()) return {found.error(), ""};
        if (!found.value()) return {"ERROR: the thirdParty id " + std::to_string(id) + " does not exist", ""};
        ThirdParty t = std::move(*found.value());
        if (std::string e = ThirdPartyLDAO::updatePeppolStatus(t); !e.empty()) return {e, ""};
        // A status stored by the check stays stored when the write fails.
        if (std::string e = DbfTools::writeAllInDbf(); !e.empty()) return {e, ""};
        return {"", t.peppolStatus};
    });
    if (!answer.error.empty()) co_return answer.error;
    // getPeppolStatus takes a whole record, so an otherwise blank one carries the new status to
    // get its label and colour.
    ThirdParty shown;
    shown.peppolStatus = answer.status;
    const ThirdPartyLDAO::PeppolStatusView status = ThirdPartyLDAO::getPeppolStatus(shown);
    context.toast(TS::lArgs("300^Peppol status {0}", {DynValue(status.label)}));
    if (GenControlPtr button = Field::getControl(controls, kPeppolStatusButton)) {
        button->label = TS::lArgs("299^Peppol status: {0}", {DynValue(status.label)});
        button->buttonStyle = Field::buttonStyleSmall(tpStatusColour(status.colour));
    }
    co_return std::string("{CMD:REFRESH}");
}

}  // namespace neska
