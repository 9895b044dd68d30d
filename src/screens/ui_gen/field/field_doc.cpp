/*
 * Builds the input controls of a document header and reads or writes their values in a form's
 * control list. Each builder passes a field name constant, a translated label and the starting
 * value to the generic Field helpers, and the reader or setter of that field finds the control
 * again under the same constant. Nothing is kept between calls, since the values live in the
 * controls themselves. Only the third party control needs the document, because its label depends
 * on the journal.
 */
#include "screens/ui_gen/field/field_doc.h"

#include <exception>
#include <memory>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

namespace {

// The journal's name for the document's counterpart; a journal that cannot be read is logged and
// the general "third party" label stands in.
std::string thirdPartyLabelOf(const Doc& doc) {
    // The label lookup sits in the try as well, so a failure of either step leads to the general
    // label instead of costing the form its third party field.
    try {
        const std::shared_ptr<const Journal> journal = doc.journal();
        // The shared pointer keeps the journal alive during the call, which only borrows it. A
        // null journal is passed on as it is and so gets the same label as the fallback below.
        return JournalLDAO::getThirdPartyLabel(journal.get());
    } catch (const std::exception& e) {
        LogService::error("thirdParty_idControl(" + doc.docId + ") : the journal '" + doc.journalId +
                          "' cannot be read: " + e.what());
    }
    return JournalLDAO::getThirdPartyLabel(nullptr);
}

}  // namespace

// The id is the value the lookup starts with, and childTableName is the table it searches.
GenControlPtr FieldDoc::thirdParty_idControl(const Doc& doc, std::string childTableName, std::int64_t id) {
    auto c = Field::lookupControl(kThirdParty_id, id, thirdPartyLabelOf(doc), std::move(childTableName));
    c->isNotEmpty = true;
    return c;
}

GenControlPtr FieldDoc::dateControl(std::optional<DateTime> value) {
    return Field::dateControl(value, kDate, TS::l("85^Date"));
}

GenControlPtr FieldDoc::dueDateControl(std::optional<DateTime> value) {
    return Field::dateControl(value, kDueDate, TS::l("86^Due date"));
}

// The value held is the code, while the list comes from the lookup table named last;
// paymentTermGet and paymentTermSet handle that same code.
GenControlPtr FieldDoc::paymentTermControl(std::string code) {
    return Field::codeDropdownControl(std::move(code), kPaymentTerm, TS::l("279^Payment term"), "PAYDELAY");
}

GenControlPtr FieldDoc::agentCodeControl(std::string code) {
    return Field::codeDropdownControl(std::move(code), kAgentCode, TS::l("148^Agent"), "AGENT");
}

// Unlike the payment term and the agent, the currency overrides the display options, so both the
// closed field and its list show the bare code.
GenControlPtr FieldDoc::currencyCodeControl(std::string code) {
    return Field::codeDropdownControl(std::move(code), kCurrencyCode, TS::l("276^Currency"), "CURRENCY",
                                      {.displayControl = GenDropdownDisplay::code,
                                       .displayList = GenDropdownDisplay::code});
}

GenControlPtr FieldDoc::currencyRateControl(double rate) {
    return Field::floatControl(kCurrencyRate, TS::l("277^Rate"), rate, {.decimals = kCurrencyRateDecimals});
}

// A missing comment and an empty one look the same once in the control: commentGet returns a plain
// string, so the difference does not survive the form.
GenControlPtr FieldDoc::comment(std::optional<std::string> text) {
    auto c = Field::stringControl(kComment, TS::l("151^Comment"), 250, text.value_or(std::string()));
    c->isMultiline = true;
    c->maxLines = 2;
    return c;
}

GenControlPtr FieldDoc::yourReferenceControl(std::string text) {
    return Field::stringControl(kYourReference, TS::l("87^Reference"), 20, std::move(text));
}

std::int64_t FieldDoc::thirdParty_idGet(const GenControls& controls) {
    return Field::lookupGet(controls, kThirdParty_id);
}

std::optional<DateTime> FieldDoc::dateGet(const GenControls& controls) { return Field::dateGet(controls, kDate); }

std::optional<DateTime> FieldDoc::dueDateGet(const GenControls& controls) {
    return Field::dateGet(controls, kDueDate);
}

std::string FieldDoc::paymentTermGet(const GenControls& controls) {
    return Field::codeDropdownGet(controls, kPaymentTerm);
}

std::string FieldDoc::agentCodeGet(const GenControls& controls) { return Field::codeDropdownGet(controls, kAgentCode); }

std::string FieldDoc::currencyCodeGet(const GenControls& controls) {
    return Field::codeDropdownGet(controls, kCurrencyCode);
}

double FieldDoc::currencyRateGet(const GenControls& controls) { return Field::floatGet(controls, kCurrencyRate); }

std::string FieldDoc::commentGet(const GenControls& controls) { return Field::stringGet(controls, kComment); }

std::string FieldDoc::yourReferenceGet(const GenControls& controls) {
    return Field::stringGet(controls, kYourReference);
}

void FieldDoc::currencyRateSet(const GenControls& controls, double rate) {
    Field::floatSet(controls, rate, kCurrencyRate);
}

// The code is written as plain text although the control is a drop-down, and it goes under the
// name that paymentTermGet reads.
void FieldDoc::paymentTermSet(const GenControls& controls, std::string code) {
    Field::stringSet(controls, std::move(code), kPaymentTerm);
}

}  // namespace neska
