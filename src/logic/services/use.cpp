/*
 * Keeps the program's on/off options in a table in memory and reads or writes their values through
 * the settings. The constant rows and descriptions are turned into that table on first use, with
 * their texts translated; option values are fetched later, one by one, when somebody asks. A read
 * value stays in the table until it is saved anew or the table is dropped. The table is
 * thread-local, so building, saving and clearing change the calling thread's copy and leave those
 * of other threads as they are.
 */
#include "logic/services/use.h"

#include <map>
#include <stdexcept>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings_service.h"
#include "model/dictionary/tables/dic_item.h"
#include "store/dao_sqlite/base_sdao.h"
#include "store/objectdb_dao/lookup_code_idao.h"

namespace neska {

namespace {

// The constant form of one option, from which initCache() makes a UseValue. A filled name wins
// over itemField: ART_MEMO has no name and so takes the label of the item field "comment", while
// STOCK has neither and gets no text here.
struct Row {
    const char* key;
    bool defaultValue;
    bool isAlwaysTrue;
    bool isLogisticsReadOnly;
    const char* name;       // a numbered text, or ""
    const char* itemField;  // named after this field of the item dictionary, or ""
};

// The options in the order the settings pages list them.
constexpr Row kRows[] = {
        {"STOCK", false, false, true, "", ""},
        {"ORDER", false, false, false, "", ""},
        {"PAY", false, false, true, "", ""},
        {"ACCOUNT", false, false, true, "2471^Link to an accounting software", ""},
        {"ACCOUNT_CATEGORY", false, false, false, "2473^Accounting categories", ""},
        {"TAX", false, false, true, "", ""},
        {"POS", false, false, true, "1720^Point of sale", ""},
        {"ECOM", false, false, true, "", ""},
        {"PRESTASHOP", false, false, true, "", ""},
        {"UBL", false, false, true, "2478^Electronic invoice (UBL)", ""},
        {"ALWAYS", true, false, false, "2480^Manage attachments", ""},
        {"INTRASTAT", false, false, true, "", ""},
        {"SUBSCRIPTION", false, false, true, "", ""},
        {"CRM", false, false, true, "", ""},
        {"CRM_USE_OPPORTUNITY", false, false, true, "2363^Manage opportunities", ""},
        {"DISPLAY_COLOR", false, false, false, "2483^Display color", ""},
        {"ART_SLEEPING", false, false, true, "2485^Management of dormant items", ""},
        {"SIZE", false, false, true, "2487^Sizes", ""},
        {"COLOR", false, false, true, "270^Colors", ""},
        {"LOTSER", false, false, true, "", ""},
        {"ARTPART", false, false, true, "", ""},
        {"PROD", false, false, true, "", ""},
        {"ANA_ART", false, false, true, "2490^Analytical fields in the items", ""},
        {"BARCODE", false, false, true, "2492^Barcode management", ""},
        {"ART_LANG_TRUE", false, true, true, "2494^Multiple languages", ""},
        {"MEMO_LANG", false, false, true, "2340^Manage one comment per language", ""},
        {"ART_FIELDS", false, false, false, "2497^Optional fields management", ""},
        {"ART_MEMO", true, false, false, "", "comment"},
        {"ART_TEMPLATE", true, false, false, "", "isTemplate"},
        {"ART_MAIN_SUP", true, false, false, "", "supplierThirdPartyId"},
        {"ART_BUYARTID", true, false, false, "", "supplierReference"},
        {"ART_FAMILY", true, false, false, "", "familyCode"},
        {"ART_UNIT", true, false, false, "", "unit"},
        {"ART_BUYQTY", true, false, false, "", "purchaseQty"},
        {"ART_BUYDELAY", true, false, false, "", "purchaseDelayInDay"},
        {"ART_BUY_PRICE", true, false, false, "", "purchasePrice"},
        {"BUYPRICEVATI", true, false, false, "", "purchaseVatPc"},
        {"ART_DISCOUNT", true, false, false, "", "purchaseDiscountPc"},
        {"ART_EXPENSES", true, false, false, "", "expenses"},
        {"ART_COEF", true, false, false, "", "salePriceCoef"},
        {"ART_SALE_PRICE", true, false, false, "", "salePrice"},
        {"ART_COEFFINAL", true, false, false, "", "finalPriceCoef"},
        {"ART_FINAL_PRICE", true, false, false, "", "finalPrice"},
        {"ART_SALEQTY", true, false, false, "", "saleQty"},
        {"ART_SALEDISC", true, false, false, "", "saleDiscountPc"},
        {"ART_DISCEXCL", true, false, false, "", "isNoDiscount"},
        {"ART_OUTGDISC", true, false, false, "", "isNoGlobalDiscount"},
        {"ART_FIDEL", true, false, false, "", "isNotOnLoyaltyCard"},
        {"ART_FIDELDISC", true, false, false, "", "loyaltyDiscountPc"},
        {"ART_MINQTY", true, false, false, "", "minStockQty"},
        {"ART_MAXQTY", true, false, false, "", "maxStockQty"},
        {"ART_ROTATION", true, false, false, "", "rotationDays"},
        {"ART_WARDELAY", true, false, false, "", "warrantyDuration"},
        {"ART_PURCHASE_NATIONAL", true, false, false, "2499^Purchase national", ""},
        {"ART_PURCHASE_COMMUNITY", true, false, false, "2500^Purchase community", ""},
        {"ART_PURCHASE_INTERNATIONAL", true, false, false, "2501^Purchase international", ""},
        {"ART_SALE_NATIONAL", true, false, false, "2502^Sale national", ""},
        {"ART_SALE_COMMUNITY", true, false, false, "2503^Sale community", ""},
        {"ART_SALE_INTERNATIONAL", true, false, false, "2504^Sale international", ""},
        {"TARIF", false, false, true, "2505^Tariffs management", ""},
        {"DISCOUNT_CRIT", false, false, true, "2507^Discount multi-criteria management", ""},
        {"PROMO", false, false, false, "2509^Promotions management", ""},
        {"DISCOUNT", false, false, false, "2511^Prices/discounts per item or family", ""},
        {"PRICE_QTY", false, false, false, "2513^Discount per quantity", ""},
        {"PRICE_DISCOUNTED", false, false, false, "2515^Use discounted prices (VAT included)", ""},
        {"THIRD_SLEEPING", false, false, true, "2517^Management of dormant third parties", ""},
        {"CURRENCY", false, false, false, "2519^Currency management", ""},
        {"ANA_CUST", false, false, true, "2521^Analytical fields in the third parties", ""},
        {"FIDELITY", false, false, true, "2523^Loyalty card management", ""},
        {"SIGINTERNET", false, false, false, "", ""},
        {"AGENT", false, false, false, "2525^Agent management", ""},
        {"ANA_DOC", false, false, true, "2527^Analytical fields in the document header", ""},
        {"ANA_LINE", false, false, true, "2529^Analytical fields in the document rows", ""},
        {"STATUS", false, false, false, "2531^Status management", ""},
        {"JNL_LANG_TRUE", false, true, true, "2494^Multiple languages", ""},
        {"JNL_LAYOUT_TRUE", false, true, true, "2534^Layouts management", ""},
        {"MINQTY_BY_STKID", false, false, false, "2536^Minimum stock per warehouse", ""},
        {"MINQTY_BY_COLOR", false, false, false, "2537^Minimum stock per color", ""},
        {"STOCKINDAY", false, false, false, "2538^Display the stock in days", ""},
        {"RESERVED_QTY", false, false, true, "2539^Manage reserved quantities", ""},
        {"ORDER_BY_ARTICLE", false, false, true, "2540^Manage the ordering method by item", ""},
        {"PRIORITY", false, false, true, "2542^Manage orders priority", ""},
        {"TRANSFERT_ORDER", false, false, true, "2544^Manage transfer requests between warehouses", ""},
        {"RECUPEL", false, false, true, "", ""},
        {"BEBAT", false, false, true, "", ""},
        {"FOSTPLUS", false, false, true, "", ""},
        {"AUVIBEL", false, false, true, "", ""},
        {"REPROBEL", false, false, true, "", ""},
        {"PURCHASE_VOUCHER", false, false, true, "", ""},
        {"ACOMPTE", false, false, false, "2545^Deposit management", ""},
        {"TARIF_QTY", false, false, true, "2547^Tariffs by quantities", ""},
        {"TARIF_BY_SIZE", false, false, true, "2549^Prices by sizes for tariffs", ""},
        {"TARIF_CATALOGUE", false, false, true, "2551^Final prices for tariffs", ""},
        {"PRICE_QTY_CONFIRM", false, false, false, "2553^Confirm price change", ""},
};

// Parts that a row leaves out are null pointers, which initCache() skips; ACCOUNT_CATEGORY fills
// all three, POS just the first.
struct Description {
    const char* key;
    const char* parts[3];  // numbered texts joined without a separator
};

// The order of these rows is free because they are matched by key, but each key must also stand in
// kRows: initCache() looks it up with at(), which throws for an unknown one. An option without a
// row here simply gets no description.
constexpr Description kDescriptions[] = {
        {"ACCOUNT",
         {"2472^This option allows to send bookings (invoices, credit notes, ...) to an accounting package."}},
        {"ACCOUNT_CATEGORY",
         {"2474^This option allows to define accounting categories for the third parties and for the items.",
          "2475^For each third party accounting category and each item accounting category, you can define the "
          "general account for the sales and the purchases.",
          "2476^The other option is to define the general accounts for national, intra-community and "
          "extra-community sales and purchases in each item."}},
        {"POS", {"2477^This option allows to register the sales in the shop."}},
        {"UBL", {"2479^This option allows to generate electronic invoices in UBL format."}},
        {"ALWAYS", {"2481^This option allows to attach files to the items, third parties, documents, ..."}},
        {"CRM_USE_OPPORTUNITY", {"2482^This option allows to manage opportunities in the CRM."}},
        {"DISPLAY_COLOR",
         {"2484^This option allows to display the color of the items and the third parties in the list."}},
        {"ART_SLEEPING", {"2486^This option allows to manage items that are not more used."}},
        {"SIZE", {"2488^This option allows to manage a list of sizes for an item."}},
        {"COLOR", {"2489^This option allows to manage a list of colors for an item."}},
        {"ANA_ART", {"2491^This option allows to add analytical fields in the items."}},
        {"BARCODE", {"2493^This option allows to manage the barcodes of the items."}},
        {"ART_LANG_TRUE", {"2495^This option allows to manage multiple languages for the items. It is always ON."}},
        {"MEMO_LANG", {"2496^This option allows to manage one comment per language in the items."}},
        {"ART_FIELDS", {"2498^This option allows to manage optional fields in the items."}},
        {"TARIF",
         {"2506^This option allows to manage manage multiple tariffs in the items "
          "and associate each customer to one tariff."}},
        {"DISCOUNT_CRIT", {"2508^This option allows to manage discounts based on multiple criteria."}},
        {"PROMO", {"2510^This option allows to manage promotions."}},
        {"DISCOUNT", {"2512^This option allows to manage prices or discounts per item or family."}},
        {"PRICE_QTY", {"2514^This option allows to manage discounts per quantity."}},
        {"PRICE_DISCOUNTED",
         {"2516^This option allows to use discounted prices (VAT included) in the item form and in the customer "
          "delivery journals (POS)."}},
        {"THIRD_SLEEPING", {"2518^This option allows to third parties that are not more used."}},
        {"CURRENCY", {"2520^This option allows to manage the currency of the third parties and in the documents."}},
        {"ANA_CUST", {"2522^This option allows to add analytical fields in the third parties."}},
        {"FIDELITY", {"2524^This option allows to manage the loyalty cards of the customers."}},
        {"AGENT", {"2526^This option allows to manage the sale agents in the documents."}},
        {"ANA_DOC", {"2528^This option allows to add analytical fields in the document header."}},
        {"ANA_LINE", {"2530^This option allows to add analytical fields in the document rows."}},
        {"STATUS", {"2532^This option allows to manage the status of the documents."}},
        {"JNL_LANG_TRUE", {"2533^This option allows to manage multiple languages for the journals. It is always ON."}},
        {"JNL_LAYOUT_TRUE", {"2535^This option allows to manage the number of layouts per journal. It is always ON."}},
        {"ORDER_BY_ARTICLE", {"2541^This option allows to define how we compute the order quantity by item."}},
        {"PRIORITY",
         {"2543^This option allows to define the priority of each order. The orders with the highest "
          "priority are processed first."}},
        {"ACOMPTE", {"2546^This option allows to manage the deposits on the orders in the POS."}},
        {"TARIF_QTY", {"2548^This option allows to manage the tariffs by quantities."}},
        {"TARIF_BY_SIZE", {"2550^This option allows to manage a price per size for each tariff."}},
        {"TARIF_CATALOGUE",
         {"2552^This option allows to manage the final price (price VAT included for the B2C) per tariff."}},
        {"PRICE_QTY_CONFIRM",
         {"2554^This option allows to confirm the price change when the price is modified in the POS."}},
};

// The vector keeps the order of kRows for listing, and the map gives the position of a key in that
// vector. Both must be filled together, and entries must not be reordered or removed afterwards,
// or the stored positions would point to the wrong option.
struct Table {
    std::vector<std::pair<std::string, UseValue>> entries;
    std::map<std::string, size_t, std::less<>> index;
};

// Absent means not built yet or dropped by clearCache(). Code that needs the entries goes through
// built(); findEntry() looks here directly because it must notice the absence.
std::optional<Table>& table() {
    thread_local std::optional<Table> t;
    return t;
}

// The returned reference holds until clearCache() or initCache() runs on the same thread.
Table& built() {
    if (!table()) Use::initCache();
    return *table();
}

// An unknown key throws std::out_of_range instead of counting as an option that is off, so a
// mistyped key shows up at once. The reference points into the vector and may be used to change
// the entry in place.
UseValue& entry(const std::string& key) {
    Table& t = built();
    auto it = t.index.find(key);
    if (it == t.index.end()) throw std::out_of_range("Use key " + key + " not found");
    return t.entries[it->second].second;
}

// The entry when the table still holds the key (a save may run while the table is dropped).
UseValue* findEntry(const std::string& key) {
    // Asks table() and not built(), so a dropped table is not built again just to reset a value it
    // no longer holds.
    if (!table()) return nullptr;
    auto it = table()->index.find(key);
    return it == table()->index.end() ? nullptr : &table()->entries[it->second].second;
}

// Through the settings store on either engine: the value when it is a boolean.
std::optional<bool> readThroughStore(const std::string& fullKey, bool defaultValue) {
    // A failed read stays absent, so that it is asked again.
    const DynValue v = SettingsService::readSettingIsolateSync(fullKey, DynValue(defaultValue)).valueOr(DynValue());
    // A value of another type counts as absent, just like a failed read, and getUseValue() will
    // then ask again at its next call.
    if (v.isBool()) return v.asBool();
    return std::nullopt;
}

// Changes the kept value first and then writes the setting. The answer is empty on success,
// otherwise the failure text, which is passed on to the caller. An unknown key throws in entry()
// before anything is written.
std::string store(const std::string& key, bool value) {
    UseValue& u = entry(key);
    u.value = u.isAlwaysTrue ? true : value;
    const std::string full = Use::fullKey(key);
    LogService::verbose(full + " = " + (value ? "true" : "false"));
    // From here on u may dangle, since a table dropped during the save takes its entries along.
    // That is why the failure branch looks the key up again and does not touch u. Resetting the
    // value there makes the next get() read the setting afresh.
    std::string answer = SettingsService::saveSettingIsolateSync(full, DynValue(value));
    // Nothing was written: the kept value would claim otherwise.
    if (!answer.empty())
        if (UseValue* kept = findEntry(key)) kept->value.reset();
    return answer;
}

}  // namespace

// Builds a complete new table without reading any option value, so each value starts absent. The
// texts are translated now and stay as they are until the table is built again.
void Use::initCache() {
    Table t;
    t.entries.reserve(std::size(kRows));
    for (const Row& r : kRows) {
        UseValue u;
        u.defaultValue = r.defaultValue;
        u.isAlwaysTrue = r.isAlwaysTrue;
        u.isLogisticsReadOnly = r.isLogisticsReadOnly;
        // The first character tells whether the constant text is empty; the pointers themselves
        // are never null in kRows.
        if (*r.name != '\0')
            u.name = TS::l(r.name);
        else if (*r.itemField != '\0')
            u.name = _itemLabel(r.itemField);
        // The size before the insertion is the position the new entry is about to get: 0 for
        // STOCK, 1 for ORDER. The two lines must therefore stay in this order. A key listed twice
        // would get two entries, with the index keeping the first.
        t.index.emplace(r.key, t.entries.size());
        t.entries.emplace_back(r.key, std::move(u));
    }
    for (const Description& d : kDescriptions) {
        std::string text;
        for (const char* part : d.parts)
            if (part) text += TS::l(part);
        // Descriptions need the finished index, so this loop has to follow the one over kRows.
        t.entries[t.index.at(d.key)].second.description = std::move(text);
    }
    // The table is put in place as the last step, so an exception while building leaves the former
    // state untouched. Replacing an existing table also discards the values it had read.
    table() = std::move(t);
}

// Answers from the kept value if there is one, otherwise reads the setting from the engine of the
// session and keeps the result. Options marked as always true, such as ART_LANG_TRUE, return
// before any read, whatever is stored.
bool Use::get(const std::string& key) {
    UseValue& u = entry(key);
    if (u.isAlwaysTrue) return true;
    if (!u.value) {
        const std::string full = fullKey(key);
        // An option that cannot be read stays absent (logged by the store): asked again next time.
        u.value = SessionService::isSqlite() ? BaseSDAOCore::getSettingsUse(full).valueOr(std::nullopt)
                                             : LookupCodeIDAO::getSettingsUse(full).valueOr(std::nullopt);
    }
    // The default is used for the answer but not kept: with nothing read, STOCK gives false and
    // ART_MEMO gives true, and the value remains absent.
    return u.value.value_or(u.defaultValue);
}

// Returns a copy, so a later save does not show in it. The value it reads is kept in the same
// entry that get() uses, so whichever is called first spares the other the read. After a failed
// read the copy has no value, and the caller has to fall back on defaultValue.
UseValue Use::getUseValue(const std::string& key) {
    UseValue& u = entry(key);
    if (!u.value) u.value = readThroughStore(fullKey(key), u.defaultValue);
    return u;
}

// Goes through getUseValue(), so asking for a name also reads the option's value when it is not
// kept yet, and an unknown key throws.
std::string Use::getName(const std::string& key) { return getUseValue(key).name; }

// Tells whether the key exists in the table, not whether the option is on: "POS" gives true even
// when that option is switched off. Unlike get(), it accepts an unknown key without throwing,
// which makes it the check to do beforehand.
bool Use::isInUse(const std::string& key) { return built().index.count(key) > 0; }

// Keys come in the order of kRows, not alphabetically: STOCK, ORDER, PAY and so on.
std::vector<std::string> Use::keys() {
    std::vector<std::string> out;
    for (const auto& [key, u] : built().entries) out.push_back(key);
    return out;
}

// Does the same work as saveSync(): the write has been tried when it returns, and the result is
// the answer of store().
std::string Use::save(const std::string& key, bool value) { return store(key, value); }

std::string Use::saveSync(const std::string& key, bool value) { return store(key, value); }

// Builds the name under which the setting is stored: "STOCK" becomes "USE_STOCK", while
// "CRM_USE_OPPORTUNITY" already contains "_USE_" and stays unchanged. Changing this rule would
// lose touch with the values already saved.
std::string Use::fullKey(const std::string& key) {
    return StringTools::contains(key, "_USE_") ? key : "USE_" + key;
}

// Drops texts and values together; the next access builds the table again and reads the settings
// anew. References obtained from entry() are invalid afterwards.
void Use::clearCache() {
    LogService::info("Clearing Use cache");
    table().reset();
}

std::string Use::_itemLabel(const std::string& fieldName) {
    const DicItem dic;
    if (const DicField* f = dic.field(fieldName)) return f->label;
    return "??? item field " + fieldName + " ???";
}

// Depends on the session alone and neither builds nor reads the option table.
bool Use::isLightVersion() { return SessionService::isDbLocalOnly() || SessionService::isDbDbf(); }

}  // namespace neska
