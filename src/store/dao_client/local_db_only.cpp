/*
 * Builds the start data of an empty local folder and, separately, its first user. The set-up
 * refuses a folder that holds records, then runs the journal, table and start code steps in one
 * unit of work, so they are kept or dropped together. Each step answers "" or an error text, and
 * the first error ends the chain and goes up to the caller. Most fillers describe their records as
 * a key plus a function that fills the value lists, and one shared loop stores them; currencies
 * and VAT codes go through LocalDbOnlyHooks, which must be set beforehand.
 */
#include "store/dao_client/local_db_only.h"

#include <charconv>
#include <functional>
#include <utility>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/dic_journal.h"
#include "model/dictionary/tables/dic_lookup_table.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"

namespace neska {

namespace {

// Element n of a value list, the list grown to hold it.
template <typename T, typename U>
void localSet(std::vector<T>& list, size_t n, U&& value) {
    // Growing first makes the write valid whatever length the record came with. With one entry and
    // n = 4 the list becomes five long: entries 1 to 3 hold default values and entry 4 gets the
    // value.
    if (list.size() <= n) list.resize(n + 1);
    list[n] = std::forward<U>(value);
}

// The settings live in this table, which opening a folder may already have written.
constexpr const char* kLocalDbSettingsTable = "PARAM";

// Every table that localFillCodes() is called with is listed here. The names are in capitals
// because LookupCodeLDAO turns down a name that is not. PARAM may exist already, which does no
// harm: _createLookupTable() accepts a table it can read.
const char* const kBuiltInTables[] = {
    "PARAM",   "ACCOUNT",  "HISTSTATUS",       "HISTTYPE", "AGENT", "CIVILITY", "COUNTRY",
    "CURRENCY", "INTRASTAT", "INVOICE_LAYOUT", "ARTFAMILY", "LANGUAGE", "PAYMODE", "PAYDELAY",
    "TEXT_REPLACEMENT", "CUSTTYPE", "UNIT",    "VAT",      "VATCAT", "STOCK",    "ZIP",
};

struct LocalStartCode {
    std::string key;
    std::function<void(LookupCode&)> fill;
};

// Adds the codes the table lacks, in order; the first failed look or save stops it.
std::string localFillCodes(const std::string& tableName, const std::vector<LocalStartCode>& codes) {
    // An id of 0 is not an error here: getByCode() below then has the table supplied through
    // haveTable(), and save() puts the id it found in a record that still carries 0.
    Result<int64_t> tableId = LookupTableLDAO::getTableIdSync(tableName, false);
    if (!tableId.ok()) return tableId.error();
    LookupCodeLDAO dao(tableName, false);
    for (const LocalStartCode& start : codes) {
        // A failed look is kept apart from an absent code, since taking one for the other could
        // add a code that is already stored. An existing code is skipped whole, so values changed
        // since the first run survive a second one.
        Result<std::optional<LookupCode>> found = dao.getByCode(start.key);
        if (!found.ok()) return found.error();
        if (found.value()) continue;
        LookupCode code = LookupCodeLDAO::create();
        code.lookupTableId = tableId.value();
        LookupCodeLDAO::resize(code);
        code.code = start.key;
        localSet(code.valueAlphas, 0, start.key);
        start.fill(code);
        if (std::string e = dao.save(code); !e.empty()) return e;
    }
    return "";
}

// "name/suffix" split at its first "/".
std::pair<std::string, std::string> localSplitAt(const std::string& text, char separator) {
    // Without the separator the whole text is the first part and the second is empty. "Belgium/B"
    // gives "Belgium" and "B"; "a/b/c" would give "a" and "b/c".
    const size_t at = text.find(separator);
    if (at == std::string::npos) return {text, ""};
    return {text.substr(0, at), text.substr(at + 1)};
}

// Calls the peppolCategory hook without testing it, so the caller must check first that it is set:
// calling an empty std::function throws std::bad_function_call. The description is translated
// here, so the name is in the language loaded at that moment.
Vat localSaleVat(const std::string& code, const std::string& description, const std::string& account, double rate,
                 int64_t order, int64_t region) {
    Vat v;
    v.code = code;
    v.names = {TS::l(description)};
    v.bookingCode = account;
    v.peppolVatCategory = LocalDbOnlyHooks::peppolCategory(code);
    v.vatPcToPay = rate;
    v.vatPcToBook = rate;
    v.displayOrder = order;
    v.type = 2;
    v.region = region;
    v.isNotInIntrastat = false;
    return v;
}

}  // namespace

// --- Set-up ---

std::string LocalDbOnly::initializeLocalDb() {
    try {
        // The test runs before the unit of work starts, so a refused folder sees no write and the
        // cache is left as it is.
        if (std::string e = _checkEmpty(); !e.empty()) return e;
        std::string error = UnitOfWork::run([] { return _initializeLocalDb(); });
        // The ids and codes read during a rolled-back run name rows that are gone.
        if (!error.empty()) CacheService::clear();
        return error;
    } catch (const std::exception& e) {
        CacheService::clear();
        return std::string("LocalDbOnly.initializeLocalDb(): ") + e.what();
    }
}

std::string LocalDbOnly::_checkEmpty() {
    // Each count is judged before the next is read, so the first table with data is the one named
    // in the answer. A failed count is returned as an error, never taken for zero, since that
    // would let the set-up write into a folder in use.
    Result<int64_t> journals = JournalLDAO::countAll();
    if (!journals.ok()) return journals.error();
    if (std::string e = _dataIn(journals.value(), DicJournal()); !e.empty()) return e;

    // Opening the folder may already have written its settings: their table is not start data.
    Result<std::vector<LookupTable>> tables = LookupTableLDAO::getList(0, "", 0);
    if (!tables.ok()) return tables.error();
    int64_t ownTables = 0;
    // Adds 1 for each table but the settings one: with PARAM alone the sum is 0 and the folder
    // passes, with PARAM and UNIT it is 1 and the folder is refused.
    for (const LookupTable& t : tables.value()) ownTables += t.name != kLocalDbSettingsTable;
    if (std::string e = _dataIn(ownTables, DicLookupTable()); !e.empty()) return e;

    Result<int64_t> thirdParties = ThirdPartyLDAO::countAll();
    if (!thirdParties.ok()) return thirdParties.error();
    if (std::string e = _dataIn(thirdParties.value(), DicThirdParty()); !e.empty()) return e;
    Result<int64_t> items = ItemLDAO::countAll();
    if (!items.ok()) return items.error();
    if (std::string e = _dataIn(items.value(), DicItem()); !e.empty()) return e;
    Result<int64_t> docs = DocLDAO::countAll();
    if (!docs.ok()) return docs.error();
    return _dataIn(docs.value(), DicDoc());
}

std::string LocalDbOnly::_initializeLocalDb() {
    // The codes come last because they belong in the tables made before them. An error returned
    // from here is what tells the unit of work to undo the earlier steps.
    if (std::string e = _createJournals(); !e.empty()) return e;
    if (std::string e = _createLookupTables(); !e.empty()) return e;
    if (std::string e = _createSettings(); !e.empty()) return e;
    return _fillLookupTables();
}

std::string LocalDbOnly::_dataIn(int64_t count, const DicTable& dictionary) {
    if (count <= 0) return "";
    if (count == 1) return TS::lArgs("1494^There is already 1 record in the table '{0}'.", {DynValue(dictionary.displayName)});
    return TS::lArgs("1495^There are already {0} records in the table '{1}'.",
                     {DynValue(count), DynValue(dictionary.displayName)});
}

// --- Journals ---

std::string LocalDbOnly::_createJournal(const std::string& journalId, const std::string& type, int64_t displayOrder,
                                        const std::string& name) {
    try {
        // The new record comes from JournalLDAO::create(), which can itself fail, and is filled
        // completely before the single save. No look for a journal with the same id is made here;
        // the answer of the save is passed on as it is.
        Result<Journal> made = JournalLDAO::create();
        if (!made.ok()) return made.error();
        Journal journal = std::move(made.value());
        journal.journalId = journalId;
        journal.type = type;
        journal.displayOrder = displayOrder;
        journal.name = name;
        journal.names = {name};
        journal.isThirdPartyMandatory = true;
        journal.isTodaysDate = true;
        journal.layouts = {"invoice modern 1"};
        return JournalLDAO::save(journal);
    } catch (const std::exception& e) {
        return std::string("LocalDbOnly: journal '") + journalId + "': " + e.what();
    }
}

std::string LocalDbOnly::_createJournals() {
    // The id itself passes through TS::l(), so it depends on the loaded language: code that needs
    // this journal cannot count on a fixed id.
    if (std::string e = _createJournalCustomerInvoice(TS::l("1181^INV\xC2\xA8INVOICE")); !e.empty()) return e;
    // The literal is cut after \xA8 because C++ reads a hex escape for as long as hex digits
    // follow, and the C of CREDIT is one. The literals further down that are split after an escape
    // need it for the same reason.
    return _createJournalCustomerCreditNote(TS::l("1496^CN\xC2\xA8" "CREDIT NOTE"), 2);
}

std::string LocalDbOnly::_createJournalCustomerInvoice(const std::string& journalId) {
    return _createJournal(journalId, "CI", 1, TS::l("1413^Invoice"));
}

std::string LocalDbOnly::_createJournalCustomerCreditNote(const std::string& journalId, int64_t displayOrder) {
    return _createJournal(journalId, "CC", displayOrder, TS::l("1416^Credit note"));
}

// The supplier journals are not part of initializeLocalDb(). Their caller picks the id and the
// display order, of which the customer journals take 1 and 2.
std::string LocalDbOnly::createJournalSupplierPriceOffer(const std::string& journalId, int64_t displayOrder) {
    return _createJournal(journalId, "SP", displayOrder, TS::l("3617^Purchase unknown"));
}

std::string LocalDbOnly::createJournalSupplierCreditNote(const std::string& journalId, int64_t displayOrder) {
    return _createJournal(journalId, "SC", displayOrder, TS::l("3618^Purchase credit note"));
}

std::string LocalDbOnly::createJournalSupplierInvoice(const std::string& journalId, int64_t displayOrder) {
    return _createJournal(journalId, "SI", displayOrder, TS::l("3619^Purchase invoice"));
}

// --- Lookup tables ---

std::string LocalDbOnly::_createLookupTables() {
    for (const char* name : kBuiltInTables)
        if (std::string e = _createLookupTable(name); !e.empty()) return e;
    return "";
}

std::string LocalDbOnly::_createLookupTable(const std::string& name) {
    Result<LookupTable> table = LookupTableLDAO::getByName(name);
    if (table.ok()) return "";
    // The last error kept by the class goes first; the text in the result is used only when that
    // one is empty.
    const std::string last = LookupTableLDAO::lastError().empty() ? table.error() : LookupTableLDAO::lastError();
    std::string message = TS::lArgs("1497^Error creating lookup table '{0}'\n{1}", {DynValue(name), DynValue(last)});
    LogService::error(message + "\n#0 LocalDbOnly._createLookupTable(" + name + ")");
    return message;
}

std::string LocalDbOnly::_createSettings() { return ""; }

std::string LocalDbOnly::_fillLookupTables() {
    // The fillers share one signature, so they run from a list in the written order. One added
    // here must answer "" when it has nothing to do, or it would stop those after it and undo the
    // set-up.
    for (std::string (*fill)() : {&fillCivility, &fillCountry, &fillCurrency, &fillLanguage, &fillPaymentTerm,
                                   &fillTextReplacement, &fillUnit, &fillVat})
        if (std::string e = fill(); !e.empty()) return e;
    return "";
}

// --- Start codes ---

std::string LocalDbOnly::fillCivility() {
    // Keys are matched as written: "MR." and "MR" are two codes, one for Mijnheer and one for
    // Mister.
    const std::pair<const char*, const char*> civilities[] = {
        {"M.", "Monsieur"}, {"MME.", "Madame"}, {"SA", "SA"}, {"SRL", "SRL"}, {"MR.", "Mijnheer"}, {"MEVR.", "Mevrouw"},
        {"NV", "NV"},       {"BV", "BV"},       {"SIR", "Sir"}, {"MR", "Mister"}, {"MS", "Madam"},
    };
    std::vector<LocalStartCode> codes;
    for (const auto& [key, description] : civilities)
        codes.push_back({key, [d = std::string(description)](LookupCode& c) { localSet(c.valueAlphas, 1, d); }});
    return localFillCodes("CIVILITY", codes);
}

std::string LocalDbOnly::fillCountry() {
    const std::pair<const char*, const char*> countries[] = {
        {"BE", "Belgium/B"}, {"NL", "Nederland/NL"}, {"LU", "Luxembourg/L"}, {"FR", "France/F"}};
    std::vector<LocalStartCode> codes;
    for (const auto& [key, value] : countries) {
        // For "Belgium/B" index 1 of the alpha values becomes "Belgium" and index 4 "B", while
        // index 0 already holds "BE". Indexes 2 and 3 are not written here.
        codes.push_back({key, [parts = localSplitAt(value, '/')](LookupCode& c) {
                             localSet(c.valueAlphas, 1, parts.first);
                             localSet(c.valueAlphas, 4, parts.second);
                             localSet(c.valueNumerics, 0, 1.0);
                             localSet(c.valueNumerics, 1, 1.0);
                         }});
    }
    return localFillCodes("COUNTRY", codes);
}

std::string LocalDbOnly::fillCurrency() {
    // Both hooks are tested before either is called, so the step never stops half-way because only
    // one of them is set.
    if (!LocalDbOnlyHooks::initCurrencies || !LocalDbOnlyHooks::saveBaseCurrency) return LocalDbOnlyHooks::kNotInstalled;
    if (std::string e = LocalDbOnlyHooks::initCurrencies(); !e.empty()) return e;
    return LocalDbOnlyHooks::saveBaseCurrency();
}

std::string LocalDbOnly::fillLanguage() {
    const std::pair<const char*, const char*> languages[] = {
        {"F", "fran\xC3\xA7" "ais/fr"}, {"N", "nederlands/nl"}, {"E", "english/en"}};
    std::vector<LocalStartCode> codes;
    for (const auto& [key, value] : languages) {
        codes.push_back({key, [parts = localSplitAt(value, '/')](LookupCode& c) {
                             localSet(c.valueAlphas, 1, parts.first);
                             localSet(c.valueAlphas, 4, parts.second);
                             localSet(c.valueNumerics, 0, 1.0);
                             localSet(c.valueNumerics, 1, 1.0);
                         }});
    }
    return localFillCodes("LANGUAGE", codes);
}

std::string LocalDbOnly::fillPaymentTerm() {
    // The translated suffix is part of the stored key and also what the loop below searches for,
    // so both must use this one string.
    const std::string endOfMonth = TS::l("3147^E\xC2\xA8" "end of month");
    const std::string days = "3149^{0} days";
    const std::string daysEndOfMonth = "3135^{0} days end of month";
    const std::vector<std::pair<std::string, std::string>> terms = {
        {"0", TS::l("3148^Due date of invoice")},
        {"7", TS::lArgs(days, {DynValue(int64_t{7})})},
        {"15", TS::lArgs(days, {DynValue(int64_t{15})})},
        {"30", TS::lArgs(days, {DynValue(int64_t{30})})},
        {"30" + endOfMonth, TS::lArgs(daysEndOfMonth, {DynValue(int64_t{30})})},
        {"60", TS::lArgs(days, {DynValue(int64_t{60})})},
        {"60" + endOfMonth, TS::lArgs(daysEndOfMonth, {DynValue(int64_t{60})})},
        {"90", TS::lArgs(days, {DynValue(int64_t{90})})},
        {"90" + endOfMonth, TS::lArgs(daysEndOfMonth, {DynValue(int64_t{90})})},
    };
    std::vector<LocalStartCode> codes;
    for (const auto& [key, description] : terms) {
        // The test for an empty suffix is needed because find("") answers 0 for every key: each
        // term would then count as month end and lose its number.
        const bool atMonthEnd = !endOfMonth.empty() && key.find(endOfMonth) != std::string::npos;
        // "30" followed by the suffix gives the number "30" and atMonthEnd true, so the numeric
        // values become 30 and 3; plain "30" gives 30 and 1.
        const std::string number = atMonthEnd ? key.substr(0, key.find(endOfMonth)) : key;
        int64_t dayCount = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), dayCount);
        // from_chars() stops at the first character that is not a digit and still reports success,
        // so the end pointer is compared too. A key that is not a whole number counts as 0 days.
        if (ec != std::errc() || end != number.data() + number.size()) dayCount = 0;
        codes.push_back({key, [description, dayCount, atMonthEnd, isDefault = key == "7"](LookupCode& c) {
                             localSet(c.valueAlphas, 1, description);
                             localSet(c.valueNumerics, 0, static_cast<double>(dayCount));
                             localSet(c.valueNumerics, 1, atMonthEnd ? 3.0 : 1.0);
                             localSet(c.valueBooleans, 0, isDefault);
                         }});
    }
    return localFillCodes("PAYDELAY", codes);
}

std::string LocalDbOnly::fillTextReplacement() {
    const std::pair<std::string, std::string> replacements[] = {
        {TS::l("3143^kr\xC2\xA8Kind regards,"), TS::l("3144^Kind regards,")},
        {TS::l("3145^tho\xC2\xA8Thank for order"), TS::l("3146^Thank for order#Thank you for your order")},
    };
    std::vector<LocalStartCode> codes;
    for (const auto& [key, value] : replacements) {
        // "Thank for order#Thank you for your order" splits into the description before the '#'
        // and the replacement text after it. Without a '#', as in "Kind regards,", the whole text
        // serves as both.
        const size_t hash = value.find('#');
        const std::string description = hash == std::string::npos ? value : value.substr(0, hash);
        const std::string text = hash == std::string::npos ? value : value.substr(hash + 1);
        codes.push_back({key, [description, text](LookupCode& c) {
                             localSet(c.valueAlphas, 1, description);
                             c.valueComment = text;
                         }});
    }
    return localFillCodes("TEXT_REPLACEMENT", codes);
}

std::string LocalDbOnly::fillUnit() {
    const std::pair<const char*, int> units[] = {{"", 0},  {"PCE", 0}, {"H", 2},  {"KG", 3}, {"L", 3},
                                                 {"MM", 0}, {"M", 2},  {"KM", 0}, {"M2", 2}, {"M3", 3}};
    std::vector<LocalStartCode> codes;
    for (const auto& [key, decimals] : units) {
        // "KG" is stored with the description "kg" and its 3 decimals in the first numeric value.
        codes.push_back({key, [lower = StringTools::toLower(key), d = decimals](LookupCode& c) {
                             localSet(c.valueAlphas, 1, lower);
                             localSet(c.valueNumerics, 0, static_cast<double>(d));
                         }});
    }
    return localFillCodes("UNIT", codes);
}

std::string LocalDbOnly::fillVat() {
    // Tested before the list is built, since localSaleVat() calls peppolCategory for every entry.
    if (!LocalDbOnlyHooks::saveVat || !LocalDbOnlyHooks::peppolCategory) return LocalDbOnlyHooks::kNotInstalled;
    // "C" is reverse charge (the customer pays the VAT): the seller charges none.
    const std::vector<Vat> vats = {
        localSaleVat("0", "1498^Sale at 0%", "211100", 0, 1, 1),
        localSaleVat("6", "1499^Sale at 6%", "211200", 6, 2, 1),
        localSaleVat("12", "1500^Sale at 12%", "211300", 12, 3, 1),
        localSaleVat("21", "1501^Sale at 21%", "211400", 21, 4, 1),
        localSaleVat("C", "1502^Sale contracting party", "212000", 0, 5, 1),
        localSaleVat("E", "1503^Sale EU", "221000", 0, 6, 2),
        localSaleVat("X", "1504^Sale export", "231000", 0, 7, 3),
        localSaleVat("VE", "1505^Emptying-packaging-consignment", "244100", 0, 8, 3),
        localSaleVat("SC", "284^Discount", "244200", 0, 9, 1),
        localSaleVat("A", "1506^Other exemptions", "244300", 0, 10, 1),
        localSaleVat("AXCA", "1507^Other exemptions impact turnover", "244400", 0, 11, 1),
    };
    for (const Vat& vat : vats)
        if (std::string e = LocalDbOnlyHooks::saveVat(vat); !e.empty()) return e;
    return "";
}

// --- User ---

std::pair<std::optional<User>, std::string> LocalDbOnly::createUser(const std::string& userId,
                                                                    const std::string& password) {
    try {
        // Only the first user of a folder is made this way: anyone else is unknown.
        Result<int64_t> users = UserLDAO::countAll();
        // A failed count must not pass for an empty table, or a login to a folder in use could add
        // a user.
        if (!users.ok()) return {std::nullopt, users.error()};
        if (users.value() > 0) return {std::nullopt, TS::l("2429^User is not defined")};
        Result<User> made = UserLDAO::create();
        if (!made.ok()) return {std::nullopt, made.error()};
        User user = std::move(made.value());
        user.userId = userId;
        user.name = userId;
        // The password goes in before the save, so a failure here leaves no user stored.
        if (std::string e = UserPassword::setPassword(user, userId, password); !e.empty()) return {std::nullopt, e};
        user.language = SessionService::language().empty() ? TS::loadedLanguage() : SessionService::language();
        if (std::string e = UserLDAO::save(user); !e.empty()) return {std::nullopt, e};
        return {std::move(user), ""};
    } catch (const std::exception& e) {
        return {std::nullopt, std::string("LocalDbOnly.createUser(): ") + e.what()};
    }
}

}  // namespace neska
