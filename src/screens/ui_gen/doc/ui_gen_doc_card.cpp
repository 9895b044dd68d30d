/*
 * Builds the list card of one document from an avatar, a centre column and, when there is
 * something to show, a right column. The shown amount and its payment colour are worked out first
 * and then handed to both columns, so that they agree. One error collector travels through the
 * whole build: a failed read puts its text there, and the column being built prints it and empties
 * the list. Lookups that repeat from card to card go through the page object, which keeps each
 * answer under its code. Nothing here writes to the store.
 */
#include "screens/ui_gen/doc/ui_gen_doc_card.h"

#include <cmath>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screens/simple_form_generator/shared_look.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_extend/doc_x_dao.h"

namespace neska {

namespace {

// Tolerance for amounts: a difference up to this size counts as nothing. With 100.00 to pay,
// 99.995 paid is already fully paid, and an amount of 0.005 is not printed at all.
constexpr double kCent = 0.01;

TextStyle cardTextStyle(ArgbColor color, double size, int weight = 400) {
    return TextStyle{.color = color, .fontSize = size, .fontWeight = weight};
}

// "journal 12" (or "#local id" while the document has no number): what a log line of a card names.
std::string cardDocName(const Doc& doc) {
    return doc.journalId + " " + (doc.number != 0 ? std::to_string(doc.number) : "#" + std::to_string(doc.id));
}

// The reasons the card could not read something, shown in red under the centre texts.
struct CardErrors {
    std::vector<std::string> texts;
    // Keeps the messages already reported, even after a column has printed and cleared `texts`.
    // Clearing both would let the right column repeat what the centre has just shown.
    std::set<std::string> seen;
    void add(const Doc& doc, const std::string& what, const std::string& error) {
        // Only the message text decides what a duplicate is, not the read it came from. Two
        // different reads failing with the same text give one log line and one red line.
        if (!seen.insert(error).second) return;
        LogService::error("UiGenDocCard." + what + "(" + cardDocName(doc) + "): " + error);
        texts.push_back(error);
    }
};

// The journal of the document; null when it has none, is unknown, or cannot be read (logged).
std::shared_ptr<const Journal> cardJournal(const Doc& doc, CardErrors* errors) {
    try {
        return doc.journal();
    } catch (const std::exception& e) {
        // The avatar passes no collector because it has no room for a text; the failure is then
        // only logged.
        if (errors) errors->add(doc, "journal", e.what());
        else LogService::error("UiGenDocCard.journal(" + cardDocName(doc) + "): " + e.what());
    }
    return nullptr;
}

// The payment lines (loaded once per document); none after a failed read, which is reported.
const std::vector<DocPayment>* cardPayments(const Doc& doc, CardErrors& errors) {
    try {
        // Hands out the address of the document's own list, not a copy, so the document must
        // outlive the use of it. Null means the read failed, while an empty list means there are
        // no payments.
        return &doc.docPayments();
    } catch (const std::exception& e) {
        errors.add(doc, "docPayments", e.what());
    }
    return nullptr;
}

// A setting of the folder read as a boolean; a value that is none is false.
bool settingIsTrue(const DynValue& value) {
    if (value.isBool()) return value.asBool();
    // Any non-zero integer is true, but as text only "true" and "1" are, after trimming and
    // lowering case: " TRUE " is true, the integer 2 is true, the string "2" is false.
    if (value.isInt()) return value.asInt() != 0;
    if (value.isString()) {
        const std::string text = StringTools::toLower(StringTools::trim(value.asString()));
        return text == "true" || text == "1";
    }
    return false;
}

DynValue settingOrNull(const std::string& key) {
    try {
        return Settings::get(key);
    } catch (const std::exception& e) {
        LogService::error("UiGenDocCard: the setting " + key + " cannot be read: " + e.what());
    }
    // The default value is no boolean, date or text, so the callers fall back to "no start date"
    // and "not a receiver" and the card is still built.
    return DynValue();
}

GenControlPtr rightText(std::string text, TextStyle textStyle) {
    return Field::textControl(std::move(text), {.textAlign = GenTextAlign::right, .textStyle = std::move(textStyle)});
}

GenControlPtr peppolTag(const std::string& text, const std::string& colour) {
    TextStyle s = cardTextStyle(UiGenDocCard::kWhite, 12);
    s.backgroundColor = UiGenDocCard::statusColor(colour);
    // The spaces stretch the coloured background a little beyond the text on both sides.
    return rightText(" " + text + " ", std::move(s));
}

// The amount the card shows: paid (the cash) for a cash-drawer operation, the amount to pay
// otherwise; the state colour comes with it.
struct CardAmount {
    double amount = 0.0;
    ArgbColor color = UiGenDocCard::kBlack;
};

CardAmount cardAmount(const Doc& doc, CardErrors& errors) {
    std::shared_ptr<const Journal> journal = cardJournal(doc, &errors);
    // Stays 0 when the read fails. The colour is then that of an unpaid document, and the reason
    // appears in the centre column, which is the first to print the collector.
    double paid = 0.0;
    Result<double> read = DocLDAO::amountPaidOrCash(doc);
    if (read.ok()) paid = read.value();
    else errors.add(doc, "amountPaidOrCash", read.error());
    // The paid sum decides the colour even where it is not the figure shown: with 100 to pay and
    // 40 paid, the card prints 100.00 in orange.
    return {doc.posOperation.empty() ? doc.amountToPay : paid,
            UiGenDocCard::paymentStateColor(doc, paid, journal.get())};
}

GenControls centerControls(const Doc& doc, ArgbColor stateColor, DocCardPage& page, CardErrors& errors) {
    GenControls controls;
    const std::string number = doc.number != 0 ? std::to_string(doc.number) : "#" + std::to_string(doc.id);
    controls.push_back(Field::textControl(doc.journalId + " " + number + " - " + DateTools::ddMMyyyyHHmm(doc.date),
                                          {.textStyle = cardTextStyle(UiGenDocCard::kBlack, 14, 700)}));

    std::vector<std::string> lines;
    // A cash-drawer operation has one descriptive text in place of customer, reference, first rows
    // and structured communication.
    if (doc.posOperation.empty()) {
        if (!doc.thirdPartyName.empty()) lines.push_back(doc.thirdPartyName);
        if (!doc.yourReference.empty()) lines.push_back(doc.yourReference);
        Result<std::string> rows = DocRowLDAO::getFirstRows(doc);
        if (!rows.ok()) errors.add(doc, "getFirstRows", rows.error());
        else if (!rows.value().empty()) lines.push_back(rows.value());
        std::shared_ptr<const Journal> journal = cardJournal(doc, &errors);
        // When the journal cannot be found, the type stored on the document decides, so the line
        // below does not depend on the journal still being there.
        const std::string type = journal ? journal->type : doc.journalType;
        if (type == "CI") {
            // This call reports failure by throwing, unlike the neighbouring ones that return a
            // Result. Caught here, it costs only its own line and the lines gathered so far are
            // kept.
            try {
                lines.push_back(DocLDAO::getStructuredCommunication(doc));
            } catch (const std::exception& e) {
                errors.add(doc, "getStructuredCommunication", e.what());
            }
        }
    } else {
        Result<std::string> text = DocLDAO::getPosOperationText(doc);
        if (!text.ok()) errors.add(doc, "getPosOperationText", text.error());
        else lines.push_back(text.value());
    }
    if (!lines.empty())
        controls.push_back(Field::textControl(StringTools::join(lines, "\n"),
                                              {.textStyle = cardTextStyle(UiGenDocCard::kGrey, 12)}));

    if (const std::vector<DocPayment>* payments = cardPayments(doc, errors)) {
        std::vector<std::string> parts;
        for (const DocPayment& p : *payments) {
            // Lines of zero are left out; if nothing remains, no payments text is added. Two
            // payments of 20 and 5.5 in modes named Cash and Card read "cash 20.00, card 5.50".
            if (p.amount == 0.0) continue;
            parts.push_back(StringTools::toLower(page.paymentModeName(p.paymentModeCode)) + " " +
                            NumericTools::formatFixed(p.amount, 2));
        }
        if (!parts.empty())
            controls.push_back(Field::textControl(StringTools::join(parts, ", "), {.textStyle = cardTextStyle(stateColor, 12)}));
    }
    // The bridge's warning of a document without its printed PDF comes with the DBF bridge.

    for (const std::string& e : errors.texts)
        controls.push_back(Field::textControl(e, {.textStyle = cardTextStyle(UiGenDocCard::kRed, 12)}));
    // Emptied once printed, so the right column shows only what failed after this point. Errors
    // from working out the amount were collected earlier and are therefore printed here.
    errors.texts.clear();
    return controls;
}

// The Peppol tags of the right column, in order.
void addPeppolTags(GenControls& controls, const Doc& doc, const Journal* journal, DocCardPage& page,
                   CardErrors& errors) {
    const std::string company = journal ? journal->bookingCompany : std::string();
    // A document is handled either as one to send or as one received, never as both: this branch
    // returns on every path.
    if (DocXDAO::isToSendToPeppolWithoutDate(doc)) {
        Result<DocLDAO::PeppolStatusView> status = DocLDAO::getPeppolStatus(doc);
        if (!status.ok()) {
            errors.add(doc, "getPeppolStatus", status.error());
            return;
        }
        const DocLDAO::PeppolStatusView& s = status.value();
        // The reference stays valid while other companies are added to the page, because inserting
        // into a std::map does not move its existing entries.
        const std::optional<DateTime>& start = page.peppolOf(company).startDate;
        // A document from before the company sent over Peppol was never meant to be sent.
        if (s.technicalText == TS::l("848^not sent") && doc.date && !doc.journalId.empty() && start &&
            *doc.date < *start)
            return;
        if (!s.technicalText.empty()) controls.push_back(peppolTag(s.technicalText, s.technicalColour));
        if (!s.businessText.empty()) controls.push_back(peppolTag(s.businessText, s.businessColour));
        return;
    }
    // The type is tested before the settings, so that documents of other types cause no settings
    // read.
    if (doc.journalType != "SI" && doc.journalType != "SC" && doc.journalType != "SP") return;
    if (!page.peppolOf(company).receiver) return;
    const auto [text, colour] = DocLDAO::getReceivePeppolStatus(doc);
    if (!text.empty()) controls.push_back(peppolTag(text, colour));
}

GenCardColumn rightColumn(const Doc& doc, ArgbColor stateColor, double amount, DocCardPage& page, CardErrors& errors) {
    GenControls controls;
    Field::beginRow(controls);
    // Editing takes precedence: a document that is being edited and also waits for synchronisation
    // shows the editing icon alone.
    if (doc.isEditing) controls.push_back(doc.isNew ? Field::isNewIcon() : Field::isEditingIcon());
    else if (doc.isToSynchronize) controls.push_back(Field::toSynchronizeIcon(doc.synchronizeError));
    if (doc.isClosed == 1) controls.push_back(Field::isClosedIcon());
    Result<std::vector<int64_t>> linked = DocLDAO::getLinkedDocuments(doc, true);
    if (!linked.ok()) errors.add(doc, "getLinkedDocuments", linked.error());
    else if (!linked.value().empty()) controls.push_back(Field::isLinkedIcon());
    Field::finishRow(controls, {.label = "docCardIcons", .resizeWidthPc = false});

    if (!doc.agentCode.empty()) controls.push_back(rightText(doc.agentCode, TextStyle{.fontSize = 12}));
    // Read again for this column. If it already failed in the centre with the same message, the
    // collector drops the repeat.
    std::shared_ptr<const Journal> journal = cardJournal(doc, &errors);
    addPeppolTags(controls, doc, journal.get(), page, errors);
    if (std::abs(amount) > kCent)
        controls.push_back(rightText(NumericTools::formatFixed(amount, 2) + " " + page.currencySymbol(doc.currencyCode),
                                     cardTextStyle(stateColor, 14, 700)));
    for (const std::string& e : errors.texts) controls.push_back(rightText(e, cardTextStyle(UiGenDocCard::kRed, 10)));
    errors.texts.clear();
    return GenCardColumn::fixedWidth(std::move(controls), UiGenDocCard::kRightWidth);
}

}  // namespace

// --- What a page of cards reads once ---

const std::string& DocCardPage::paymentModeName(const std::string& code) {
    // The reference returned points into the map and remains valid as the page fills up. A failed
    // or unknown mode is stored too, as its own code, so it is read and logged once per page and
    // not once per card.
    if (auto at = modeNames_.find(code); at != modeNames_.end()) return at->second;
    std::string name = code;
    Result<std::optional<PaymentMode>> mode = PaymentModeLDAO::get(code);
    if (!mode.ok())
        LogService::error("UiGenDocCard: the payment mode " + code + " cannot be read: " + mode.error());
    else if (mode.value() && !mode.value()->names.empty() && !mode.value()->names.front().empty())
        name = mode.value()->names.front();
    return modeNames_.emplace(code, std::move(name)).first->second;
}

const std::string& DocCardPage::currencySymbol(const std::string& code) {
    if (auto at = symbols_.find(code); at != symbols_.end()) return at->second;
    return symbols_.emplace(code, CurrencyLDAO::symbol(code)).first->second;
}

const DocCardPage::Peppol& DocCardPage::peppolOf(const std::string& bookingCompany) {
    if (auto at = peppol_.find(bookingCompany); at != peppol_.end()) return at->second;
    Peppol p;
    const DynValue start = settingOrNull(SettingsCompany::keyPeppolStartDate(bookingCompany));
    if (start.isDateTime()) p.startDate = start.asDateTime();
    p.receiver = settingIsTrue(settingOrNull(SettingsCompany::keyPeppolReceiver(bookingCompany)));
    // Whatever the two reads gave is kept for the life of the page, the defaults after a failure
    // included; a setting changed meanwhile shows only on a new page.
    return peppol_.emplace(bookingCompany, std::move(p)).first->second;
}

// --- The card ---

ArgbColor UiGenDocCard::paymentStateColor(const Doc& doc, double paid, const Journal* journal) {
    // A journal takes payment if it accepts input of payments or asks for a minimum deposit. With
    // 100 to pay on such a journal, 0 paid is red, 40 is orange and 100 is green; on another
    // journal 0 is black, but a payment that was made is still coloured.
    const bool takesPayment = journal && (journal->isInputPayment || journal->depositMinPc > 0);
    if (paid == 0.0 && !takesPayment) return kBlack;
    // Cash-drawer operations have no payment state, so they stay black whatever the sum.
    if (!doc.posOperation.empty()) return kBlack;
    if (paid != 0.0) return doc.amountToPay <= paid + kCent ? kGreen : kOrange;
    return kRed;
}

ArgbColor UiGenDocCard::statusColor(const std::string& name) {
    if (name == "green") return kGreen;
    if (name == "orange") return kOrange;
    if (name == "red") return kRed;
    if (name == "blue") return 0xFF1976D2;
    return 0xFF9E9E9E;
}

GenControls UiGenDocCard::getCenterControls(const Doc& doc, ArgbColor stateColor, DocCardPage& page) {
    // A collector of its own: when the columns are asked for separately, a failure common to both
    // is shown in each. Only getCenterAndRightColumns shares one collector.
    CardErrors errors;
    return centerControls(doc, stateColor, page, errors);
}

GenCardColumn UiGenDocCard::getCenterColumn(const Doc& doc, ArgbColor stateColor, DocCardPage& page) {
    return GenCardColumn::variableWidth(getCenterControls(doc, stateColor, page), kCenterWidthPc);
}

GenCardColumn UiGenDocCard::getRightColumn(const Doc& doc, ArgbColor stateColor, double amount, DocCardPage& page) {
    CardErrors errors;
    return rightColumn(doc, stateColor, amount, page, errors);
}

UiGenDocCard::Columns UiGenDocCard::getCenterAndRightColumns(const Doc& doc, DocCardPage& page) {
    CardErrors errors;
    const CardAmount shown = cardAmount(doc, errors);
    // The centre must be built first, since it prints the errors of the amount and leaves the
    // collector ready for the right column.
    Columns columns{GenCardColumn::variableWidth(centerControls(doc, shown.color, page, errors), kCenterWidthPc),
                    std::nullopt};
    // Without the right column, its reads of linked documents and Peppol status are not made
    // either, which spares a settled or zero document those queries.
    if (std::abs(shown.amount) > kCent || doc.isEditing || doc.isToSynchronize)
        columns.right = rightColumn(doc, shown.color, shown.amount, page, errors);
    return columns;
}

GenCardColumn UiGenDocCard::getAvatarColumn(const Doc& doc) {
    std::shared_ptr<const Journal> journal = cardJournal(doc, nullptr);
    GenControls controls{GenControl::circleAvatar(toColor(JournalLDAO::backColors(journal.get())),
                                                  "ca" + std::to_string(doc.id), JournalLDAO::initials(journal.get()),
                                                  cardTextStyle(kWhite, 11))};
    return GenCardColumn::fixedWidth(std::move(controls), kAvatarWidth);
}

GenCardPtr UiGenDocCard::getGenCard(const Doc& doc, DocCardPage& page) {
    Columns parts = getCenterAndRightColumns(doc, page);
    std::vector<GenCardColumn> columns{getAvatarColumn(doc), std::move(parts.center)};
    if (parts.right) columns.push_back(std::move(*parts.right));
    GenCard::Args args;
    args.backColor = std::vector<ArgbColor>{doc.posOperation.empty() ? kWhite : kCashDrawerBack};
    return GenCard::make(std::move(columns), doc.id, std::move(args));
}

GenCardPtr UiGenDocCard::getGenCard(const Doc& doc) {
    // The page lives for this one card, so names, symbols and settings are read afresh at every
    // call. A list should create one page and use the other overload.
    DocCardPage page;
    return getGenCard(doc, page);
}

}  // namespace neska
