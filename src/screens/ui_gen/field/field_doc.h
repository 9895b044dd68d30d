#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_control.h"

namespace neska {

struct Doc;

// The controls of a document header and their readers, one fieldName each, so that the form
// that shows a field and the save that reads it back always agree. Every control is full width.
class FieldDoc {
public:
    static constexpr const char* kThirdParty_id = "thirdParty_id";
    static constexpr const char* kDate = "date";
    static constexpr const char* kDueDate = "dueDate";
    static constexpr const char* kPaymentTerm = "paymentTerm";
    static constexpr const char* kAgentCode = "agentCode";
    static constexpr const char* kCurrencyCode = "currencyCode";
    static constexpr const char* kCurrencyRate = "currencyRate";
    static constexpr const char* kComment = "comment";
    // The document's reference (yourReference) travels under this name: the save reads it back
    // from here.
    static constexpr const char* kYourReference = "vatTotalsExcluded";
    static constexpr int kCurrencyRateDecimals = 5;

    // Required; labelled with what the document's journal calls its counterpart.
    static GenControlPtr thirdParty_idControl(const Doc& doc, std::string childTableName, std::int64_t id);
    static GenControlPtr dateControl(std::optional<DateTime> value);
    static GenControlPtr dueDateControl(std::optional<DateTime> value);
    // Drop-downs over the lookup tables "PAYDELAY", "AGENT" (code and name) and "CURRENCY" (code).
    static GenControlPtr paymentTermControl(std::string code);
    static GenControlPtr agentCodeControl(std::string code);
    static GenControlPtr currencyCodeControl(std::string code);
    static GenControlPtr currencyRateControl(double rate);
    // Two lines, at most 250 characters; no comment shows "".
    static GenControlPtr comment(std::optional<std::string> text);
    // At most 20 characters.
    static GenControlPtr yourReferenceControl(std::string text);

    static std::int64_t thirdParty_idGet(const GenControls& controls);
    static std::optional<DateTime> dateGet(const GenControls& controls);
    static std::optional<DateTime> dueDateGet(const GenControls& controls);
    static std::string paymentTermGet(const GenControls& controls);
    static std::string agentCodeGet(const GenControls& controls);
    static std::string currencyCodeGet(const GenControls& controls);
    static double currencyRateGet(const GenControls& controls);
    static std::string commentGet(const GenControls& controls);
    static std::string yourReferenceGet(const GenControls& controls);

    static void currencyRateSet(const GenControls& controls, double rate);
    static void paymentTermSet(const GenControls& controls, std::string code);
};

}  // namespace neska
