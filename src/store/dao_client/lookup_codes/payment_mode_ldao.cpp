/*
 * Reads payment modes from their lookup table, filters and sorts them once, and keeps the result
 * in a per-thread cache. getList and getListSync fill and serve that same cache, and the lookups
 * by code, the deposit test and the search for the cash mode all work on the lists they return.
 * getCashCode is the one method that writes: it creates a cash code when the list holds none.
 */
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"

#include <algorithm>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {

namespace {

// Display orders from this one on hide a mode.
constexpr int64_t kPaymentModeHiddenOrder = 99;

// Turns raw codes into the list that gets cached. The limit is inclusive: a display order of 98 is
// kept and 99 is dropped.
std::vector<PaymentMode> paymentModesOf(const std::vector<LookupCode>& codes, bool skipEmptyCodes) {
    std::vector<PaymentMode> modes;
    for (const LookupCode& c : codes) {
        if (skipEmptyCodes && c.code.empty()) continue;
        PaymentMode m = PaymentMode::fromLookupCode(c);
        if (m.isCurrencyCash || m.displayOrder >= kPaymentModeHiddenOrder) continue;
        modes.push_back(std::move(m));
    }
    // Stable, so that modes of equal order keep the order of their codes.
    std::stable_sort(modes.begin(), modes.end(),
                     [](const PaymentMode& a, const PaymentMode& b) { return a.displayOrder < b.displayOrder; });
    return modes;
}

// The result points into the given vector, so it is valid only while that vector lives unchanged;
// the callers keep their list in a local variable for that reason. The comparison is
// case-sensitive.
const PaymentMode* paymentModeWithCode(const std::vector<PaymentMode>& modes, const std::string& code) {
    for (const PaymentMode& m : modes)
        if (m.code == code) return &m;
    return nullptr;
}

}  // namespace

// Returned by reference so that callers can fill or reset it. Being thread_local it needs no lock,
// but a reset reaches only the calling thread's copy.
std::optional<std::vector<PaymentMode>>& PaymentModeLDAO::paymentModes() {
    thread_local std::optional<std::vector<PaymentMode>> modes;
    return modes;
}

Result<std::vector<PaymentMode>> PaymentModeLDAO::getList() {
    if (paymentModes()) return *paymentModes();
    Result<std::vector<LookupCode>> codes = LookupCodeLDAO("PAYMODE", false).getList();
    if (!codes.ok()) return failure(codes.error());
    // An empty table is not cached, so the next call looks again and finds codes added meanwhile.
    // A table whose codes are all filtered out does get cached, as an empty list.
    if (codes.value().empty()) return std::vector<PaymentMode>{};
    paymentModes() = paymentModesOf(codes.value(), true);
    return *paymentModes();
}

Result<std::vector<PaymentMode>> PaymentModeLDAO::getListSync(bool pos) {
    if (!paymentModes()) {
        Result<std::vector<LookupCode>> codes = LookupCodeLDAO("PAYMODE").getListSync();
        if (!codes.ok()) return failure(codes.error());
        if (codes.value().empty()) return std::vector<PaymentMode>{};
        paymentModes() = paymentModesOf(codes.value(), false);
    }
    // The display-order filter works on a copy, after caching, so the cache stays complete for
    // later calls. Orders 0, 1 and 5 give the modes 1 and 5 when pos is set.
    if (!pos) return *paymentModes();
    std::vector<PaymentMode> shown;
    for (const PaymentMode& m : *paymentModes())
        if (m.displayOrder > 0) shown.push_back(m);
    return shown;
}

Result<std::optional<PaymentMode>> PaymentModeLDAO::get(const std::string& code) {
    Result<std::vector<PaymentMode>> modes = getList();
    if (!modes.ok()) return failure(modes.error());
    if (const PaymentMode* m = paymentModeWithCode(modes.value(), code)) return *m;
    // Modes left out of the list, such as those with a display order of 99 or more, are reported
    // as absent too.
    return std::nullopt;
}

Result<std::string> PaymentModeLDAO::getName(const std::string& code) {
    Result<std::vector<PaymentMode>> modes = getListSync();
    if (!modes.ok()) return failure(modes.error());
    const PaymentMode* m = paymentModeWithCode(modes.value(), code);
    if (!m) return code;
    return m->names.empty() ? std::string() : m->names[0];
}

Result<bool> PaymentModeLDAO::isDeposit(const std::string& code) {
    Result<std::vector<PaymentMode>> modes = getList();
    if (!modes.ok()) return failure(modes.error());
    const PaymentMode* m = paymentModeWithCode(modes.value(), code);
    // An unknown code counts as no deposit rather than as an error.
    return m != nullptr && m->isDeposit;
}

Result<std::string> PaymentModeLDAO::getCashCode() {
    Result<std::vector<PaymentMode>> modes = getList();
    // A failed read must not lead to a second cash code.
    if (!modes.ok()) return failure(modes.error());
    for (const PaymentMode& m : modes.value())
        if (m.isCash) return m.code;

    LookupCode cash = LookupCodeLDAO::create();
    // The literal is split after \xA8 because a hex escape takes every hex digit that follows, and
    // the "c" of "code" is one. The created code is the translated text, so it can differ between
    // languages.
    cash.code = TS::l("1337^CASH\xC2\xA8" "code for payment mode cash, max 5 chars");
    // Grows the columns when needed, without shortening what create() may have supplied.
    if (cash.valueAlphas.size() < 2) cash.valueAlphas.resize(2);
    cash.valueAlphas[0] = cash.code;
    cash.valueAlphas[1] = TS::l("1338^Cash\xC2\xA8" "description for payment mode CASH");
    if (cash.valueNumerics.empty()) cash.valueNumerics.resize(1);
    // Display order 1 is what identifies the cash mode, so the new code is recognised on a later
    // read.
    cash.valueNumerics[0] = 1.0;
    const std::string saved = LookupCodeLDAO("PAYMODE", false).save(cash, false);
    if (saved.empty()) return cash.code;
    // The store's detailed message goes to the log, while the caller gets a fixed text.
    LogService::error(TS::lArgs("1339^Cannot create CASH payment code:\n{0}\xC2\xA8" "CASH = code for cash, max 5 chars",
                                {saved}));
    return failure("PaymentModeLDAO.getCashCode(): cannot create the code for CASH payment");
}

}  // namespace neska
