/*
 * Converts between lookup codes and Currency records by fixed positions in the value lists, and
 * turns amounts into the base currency. The lookups and conversions go through init, which fills a
 * per-thread state (base code, map by currency code) on first use and leaves it alone afterwards.
 * loadMap and save depend on each other: loadMap calls save to add a missing base currency, and
 * save updates the map when one is loaded. The functions hand failures back as text or as a
 * Result, so a caller has to test them before using a value.
 */
#include "store/dao_client/lookup_codes/currency_ldao.h"

#include <utility>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/tools/record_id.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/lookup_code_view.h"
#include "store/services/right_service.h"

namespace neska {

namespace {

using V = LookupCodeView;

// The company currency setting, as the company settings group names it.
constexpr const char* kCurrencyCompanyKey = "COMPANY_CURRID";
constexpr const char* kCurrencyDefault = "EUR";

// One instance per thread. An empty base means not read yet, and an empty optional map means not
// loaded yet, which differs from a loaded map without entries.
struct CurrencyState {
    std::string base;
    std::optional<std::map<std::string, Currency>> map;
    // Codes already logged, each between single quotes and followed by a blank.
    std::string loggedNotFound;
    std::string loggedZeroRate;
};

// The state is thread_local, so no lock is needed, but clearing or loading it on one thread leaves
// the other threads' copies as they were.
CurrencyState& currencyState() {
    thread_local CurrencyState state;
    return state;
}

// A setting that is not a string counts as empty, so callers fall back to the default code.
std::string currencySetting() {
    const DynValue v = FolderHooks::setting(kCurrencyCompanyKey, true);
    return v.isString() ? v.asString() : std::string();
}

// The quotes and the blank make the search match whole codes: after 'USD' was logged, looking for
// 'US' finds nothing and is still logged.
void currencyLogOnce(std::string& logged, const std::string& code, const std::string& text) {
    const std::string quoted = "'" + code + "'";
    if (logged.find(quoted + " ") != std::string::npos) return;
    LogService::error(text);
    logged += quoted + " ";
}

// The currency of that code when it can be used for a conversion; none (logged once, the
// reason in why) for an unknown code or a rate of 0; the error when the map cannot be loaded.
Result<std::optional<Currency>> currencyFind(const std::string& code, std::string& why) {
    // A successful init guarantees that the map is set, which the dereference below relies on.
    if (std::string e = CurrencyLDAO::init(); !e.empty()) return failure(e);
    CurrencyState& s = currencyState();
    auto it = s.map->find(code);
    if (it == s.map->end()) {
        why = "Currency '" + code + "' not found";
        currencyLogOnce(s.loggedNotFound, code, why);
        return std::nullopt;
    }
    // Stops a zero rate here, because the conversions divide by the rate without testing it again.
    if (it->second.rate == 0.0) {
        why = "Currency '" + code + "' has an exchange rate of 0";
        currencyLogOnce(s.loggedZeroRate, code, why);
        return std::nullopt;
    }
    return it->second;
}

}  // namespace

// Returns a reference into the thread's state, so a caller that keeps it sees it become empty
// after clearCache; copy it to keep the value.
const std::string& CurrencyLDAO::baseCurrency() { return currencyState().base; }

std::string CurrencyLDAO::storedBaseCurrency() {
    if (!currencyState().base.empty()) return currencyState().base;
    std::string base = currencySetting();
    return base.empty() ? std::string(kCurrencyDefault) : base;
}

const std::optional<std::map<std::string, Currency>>& CurrencyLDAO::currencies() { return currencyState().map; }

void CurrencyLDAO::clearCache() { currencyState() = CurrencyState{}; }

// The positions read here must stay those that save writes. Alpha 0 is skipped because save only
// stores the code there again. For a code with shorter lists, both decimals fall back to 2 and the
// rate direction flag to true, while a missing rate becomes 0 and is refused by the conversions.
Currency CurrencyLDAO::fromLookupCode(const LookupCode& c) {
    Currency cur;
    V::copyRecordFields(c, cur, false);
    cur.code = c.code;
    cur.pictureUnitPrice = V::alpha(c, 1);
    cur.pictureAmount = V::alpha(c, 2);
    cur.symbol = V::alpha(c, 3);
    cur.roundUnitPrice = V::alpha(c, 4);
    cur.roundAmount = V::alpha(c, 5);
    cur.rate = V::numeric(c, 0);
    cur.decimalsUnitPrice = V::whole(c, 1, 2.0);
    cur.decimalsAmount = V::whole(c, 2, 2.0);
    cur.isRateForOneFolderCurrency = V::flag(c, 0, true);
    cur.bankVouchers = c.valueComment;
    return cur;
}

std::string CurrencyLDAO::init() {
    CurrencyState& s = currencyState();
    if (s.base.empty()) {
        std::string base = currencySetting();
        if (base.empty()) {
            base = kCurrencyDefault;
            // The base is kept only after this write succeeds, so a failure leaves it empty and
            // the next call tries again.
            if (std::string e = FolderHooks::saveSettingIsolate(kCurrencyCompanyKey, base); !e.empty()) return e;
        }
        s.base = std::move(base);
    }
    if (!s.map) return loadMap();
    return "";
}

// Unlike init, this keeps the base before writing it, so it stays known on this thread even when
// the write fails, and later calls return at once with "".
std::string CurrencyLDAO::initBaseCurrency() {
    CurrencyState& s = currencyState();
    if (!s.base.empty()) return "";
    std::string base = currencySetting();
    if (base.empty()) base = kCurrencyDefault;
    s.base = base;
    return FolderHooks::saveSettingIsolate(kCurrencyCompanyKey, base);
}

std::string CurrencyLDAO::loadMap() {
    CurrencyState& s = currencyState();
    if (s.base.empty()) {
        if (std::string e = initBaseCurrency(); !e.empty()) return e;
    }
    Result<std::vector<LookupCode>> codes = LookupCodeLDAO("CURRENCY", false).getList();
    if (!codes.ok()) return codes.error();
    std::map<std::string, Currency> map;
    for (const LookupCode& c : codes.value()) map[c.code] = fromLookupCode(c);
    // The map must be in place before the save below, since save adds the new base currency only
    // to a loaded map.
    s.map = std::move(map);
    if (!s.map->count(s.base)) {
        if (std::string e = save(createBaseCurrency()); !e.empty()) {
            // Not loaded: the next use tries again.
            s.map.reset();
            return e;
        }
    }
    return "";
}

Currency CurrencyLDAO::createBaseCurrency() {
    // Both code and symbol are taken from the base currency, so it has to be known before they are
    // filled.
    if (baseCurrency().empty()) (void)initBaseCurrency();  // a failed write is logged by the settings store
    Currency c;
    c.code = baseCurrency();
    c.symbol = baseCurrency();
    c.pictureUnitPrice = "99999999.99";
    c.pictureAmount = "99 999 999.99";
    c.roundUnitPrice = "2";
    c.roundAmount = "2";
    c.rate = 1.0;
    c.decimalsUnitPrice = 2;
    c.decimalsAmount = 2;
    c.isRateForOneFolderCurrency = true;
    c.bankVouchers = "0.01;0.02;0.05;0.10;0.20;0.50;1.00;2.00;5.00;10.00;20.00;50.00;100.00;200.00;500.00";
    c.sysUId = LookupCodeLDAO::create().sysUId;
    return c;
}

Result<std::optional<Currency>> CurrencyLDAO::getByCode(const std::string& code) {
    std::string why;
    return currencyFind(code, why);
}

std::string CurrencyLDAO::save(const Currency& currency) {
    LookupCodeLDAO table("CURRENCY", false);
    Result<std::optional<LookupCode>> found = table.getByCode(currency.code);
    if (!found.ok()) return found.error();
    std::optional<LookupCode> stored = std::move(found.value());
    // Example: the record with id 7 is changed from USD to USX. No code USX exists, so the code
    // stored under id 7 is taken and renamed instead of a second one being created. The table test
    // is needed because an id may belong to a code of another lookup table.
    if (!stored && !isNewRecordId(currency.id)) {
        // A stored currency whose code was changed updates its own code.
        Result<std::optional<LookupCode>> byId = LookupCodeLDAO::getSync(currency.id);
        if (!byId.ok()) return byId.error();
        if (byId.value() && byId.value()->lookupTableId == table.lookupTableId()) stored = std::move(byId.value());
    }
    LookupCode c;
    if (stored) {
        c = std::move(*stored);
    } else {
        // Only a new code takes identity and creation stamps from the caller; an empty sysUId
        // keeps the fresh one from create.
        c = LookupCodeLDAO::create();
        if (!currency.sysUId.empty()) c.sysUId = currency.sysUId;
        c.externalIntId = currency.externalIntId;
        c.sysCreationDateTime = currency.sysCreationDateTime;
        c.sysCreationUserId = currency.sysCreationUserId;
    }
    c.deleted = currency.deleted;
    {
        // The rights of what is done: an update of the stored code, else a creation.
        Currency judged = currency;
        // The caller's record may carry a new id although its code is already stored, so the
        // identity of the code about to be written replaces it before the rights are checked.
        V::copyRecordFields(c, judged, false);
        if (std::string m = RightService::canSaveObj(judged); !m.empty()) return m;
    }
    c.lookupTableId = table.lookupTableId();
    c.code = currency.code;
    V::set(c.valueAlphas, 0, currency.code);
    V::set(c.valueAlphas, 1, currency.pictureUnitPrice);
    V::set(c.valueAlphas, 2, currency.pictureAmount);
    V::set(c.valueAlphas, 3, currency.symbol);
    V::set(c.valueAlphas, 4, currency.roundUnitPrice);
    V::set(c.valueAlphas, 5, currency.roundAmount);
    V::set(c.valueNumerics, 0, currency.rate);
    V::set(c.valueNumerics, 1, static_cast<double>(currency.decimalsUnitPrice));
    V::set(c.valueNumerics, 2, static_cast<double>(currency.decimalsAmount));
    V::set(c.valueBooleans, 0, currency.isRateForOneFolderCurrency);
    c.valueComment = currency.bankVouchers;
    if (std::string e = table.save(c); !e.empty()) return e;

    CurrencyState& s = currencyState();
    if (s.map) {
        Currency saved = currency;
        // Copied after table.save, which takes c by reference, so the cached entry carries the
        // identity of the stored code and not the caller's.
        V::copyRecordFields(c, saved, false);
        (*s.map)[saved.code] = std::move(saved);
    }
    return "";
}

Result<double> CurrencyLDAO::getRateFor1Currency(const std::string& code) {
    if (std::string e = init(); !e.empty()) return failure(e);
    // Tested before the lookup, so the base currency always counts as 1, whatever rate is stored
    // for it.
    if (code.empty() || code == baseCurrency()) return 1.0;
    std::string why;
    Result<std::optional<Currency>> found = currencyFind(code, why);
    if (!found.ok()) return failure(found.error());
    if (!found.value()) return failure(why);
    const Currency& c = *found.value();
    // With the flag set, the rate is the number of units for one unit of base currency: 1.25 gives
    // 1 / 1.25 = 0.8. Without it, the rate is already the value of one unit.
    return c.isRateForOneFolderCurrency ? 1.0 / c.rate : c.rate;
}

Result<double> CurrencyLDAO::toBase(const std::string& code, double amount) {
    if (std::string e = init(); !e.empty()) return failure(e);
    if (code.empty() || code == baseCurrency()) return amount;
    std::string why;
    Result<std::optional<Currency>> found = currencyFind(code, why);
    if (!found.ok()) return failure(found.error());
    if (!found.value()) return failure(why);
    const Currency& c = *found.value();
    // Uses the same direction as getRateFor1Currency: 100 at a rate of 1.25 gives 80 with the flag
    // set and 125 without it.
    return c.isRateForOneFolderCurrency ? amount / c.rate : amount * c.rate;
}

std::string CurrencyLDAO::symbol(const std::string& code) {
    std::string c = code;
    if (c.empty()) {
        (void)initBaseCurrency();  // a failed write is logged by the settings store
        c = baseCurrency();
    }
    if (c == "EUR") return "\xE2\x82\xAC";
    if (c == "USD") return "$";
    if (c == "GBP") return "\xC2\xA3";
    if (c == "JPY") return "\xC2\xA5";
    return c;
}

}  // namespace neska
