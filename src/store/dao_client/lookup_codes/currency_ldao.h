#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/tools/result.h"
#include "model/om_client/currency.h"

namespace neska {

struct LookupCode;

// The currencies: codes of the lookup table "CURRENCY" seen as Currency records, with the
// folder's base currency (the company currency setting, "EUR" when empty). The base currency
// and the map of currencies are kept on this thread and dropped when the folder changes.
//
// An unknown currency or one whose rate is 0 is logged once per code on this thread; the
// conversions answer it as an error naming the currency, never as a rate of 0.
class CurrencyLDAO {
public:
    // The base currency known on this thread ("" until read).
    static const std::string& baseCurrency();
    // The folder's base currency as it stands (its setting, else the default), read without
    // storing anything: what a screen that only shows amounts names.
    static std::string storedBaseCurrency();
    // The loaded currencies by code; none until loaded.
    static const std::optional<std::map<std::string, Currency>>& currencies();
    // Forgets the base currency, the currencies and the codes already logged (the folder changed).
    static void clearCache();

    static Currency fromLookupCode(const LookupCode& code);

    // Reads the base currency (an empty setting becomes "EUR", stored), then loads the
    // currencies once; "" or the message.
    [[nodiscard]] static std::string init();
    // Reads the base currency when unknown and writes it back to the setting; "" or the
    // message of that write.
    [[nodiscard]] static std::string initBaseCurrency();
    // Reloads the currencies, storing the base currency first when the folder lacks it; "" or
    // the message.
    [[nodiscard]] static std::string loadMap();
    // A new, unsaved currency for the base currency (rate 1).
    static Currency createBaseCurrency();

    // The currency, or none for an unknown code or a rate of 0 (logged once per code).
    static Result<std::optional<Currency>> getByCode(const std::string& code);
    // Stores the currency as the code of the same currency code: the stored code keeps its own
    // identity (id, server id, sysUId, creation), so a code is never stored twice. "" or the
    // message.
    [[nodiscard]] static std::string save(const Currency& currency);

    // The value in base currency of one unit of the currency; 1 for "" and the base currency.
    static Result<double> getRateFor1Currency(const std::string& code);
    // The amount in base currency, not rounded; unchanged for "" and the base currency.
    static Result<double> toBase(const std::string& code, double amount);
    // The display symbol: "" stands for the base currency; "€", "$", "£", "¥" for EUR, USD, GBP,
    // JPY, and any other code is its own symbol.
    static std::string symbol(const std::string& code);
};

}  // namespace neska
