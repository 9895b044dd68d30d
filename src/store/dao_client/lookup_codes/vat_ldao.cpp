/*
 * Reads and writes VAT codes as lookup codes, and chooses the default VAT code of a document.
 * Lists are narrowed by region and type, where the region comes from comparing a country with the
 * session's own. The default is searched from the most specific source to the most general: third
 * party, item, folder setting, then a fixed code. Reads share a table id cached per thread, which
 * clearCache resets.
 */
#include "store/dao_client/lookup_codes/vat_ldao.h"

#include <utility>

#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/numeric_tools.h"
#include "model/om_api/doc.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/lookup_code_view.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {

namespace {

using V = LookupCodeView;

// 0 means not known yet. The reference lets tableId fill the value and clearCache reset it, for
// the calling thread only.
int64_t& vatCachedTableId() {
    thread_local int64_t id = 0;
    return id;
}

std::string vatSetting(const char* key) { return FolderHooks::setting(key, true).asString(); }

// Gives the first usable value in order of priority. The whole list is built before the call, so a
// folder setting passed as second choice is read even when the first one wins.
std::string vatFirstNonEmpty(std::initializer_list<std::string> values) {
    for (const std::string& v : values)
        if (!v.empty()) return v;
    return "";
}

// The default of one side: the party's own code, else the item's code or the folder setting of
// the party's region.
struct VatSide {
    // A plain function pointer, which the capture-less lambdas in getDefaultVatCode convert to.
    std::string (*partyCode)(const ThirdParty&);
    // Pointers to members let one routine serve sales and purchases: each side names the item
    // fields to read, and item->*side.national picks the right one.
    std::string Item::*national;
    std::string Item::*community;
    std::string Item::*international;
    const char* settingNational;
    const char* settingCommunity;
    const char* settingInternational;
    // Used when neither party, item nor setting gives a code, and also when the country is
    // unknown.
    const char* fallback;
};

// Both party and item may be null; that step is then skipped. Take a sale with session country BE,
// and a party in FR, listed in countriesUE, without a code of its own: the region is 2, so the
// item's saleVatCodeCommunity is tried, then DEFAULT_COMMUNITY_VATID, then "21".
std::string vatDefaultOfSide(const VatSide& side, const ThirdParty* party, const Item* item) {
    if (party) {
        std::string own = side.partyCode(*party);
        if (!own.empty()) return own;
    }
    // The country of the VAT number goes before that of the address; the session's country is the
    // last resort, which makes the sale or purchase national.
    const std::string country = party ? vatFirstNonEmpty({party->vatCountryCode, party->addrCountryCode,
                                                          SessionService::countryCode()})
                                      : SessionService::countryCode();
    std::string code;
    switch (VatLDAO::getVatRegion(country)) {
        case 1: code = vatFirstNonEmpty({item ? item->*side.national : "", vatSetting(side.settingNational)}); break;
        case 2: code = vatFirstNonEmpty({item ? item->*side.community : "", vatSetting(side.settingCommunity)}); break;
        case 3:
            code = vatFirstNonEmpty({item ? item->*side.international : "", vatSetting(side.settingInternational)});
            break;
        // Region 0, from an empty country, leaves the code empty and so leads to the fallback.
        default: break;
    }
    return code.empty() ? side.fallback : code;
}

}  // namespace

Result<int64_t> VatLDAO::tableId() {
    int64_t& cached = vatCachedTableId();
    if (cached != 0) return cached;
    Result<int64_t> id = LookupTableLDAO::getTableIdSync("VAT");
    if (!id.ok()) return failure(id.error());
    // A missing table yields 0, which equals the "not known" value, so it is looked up again on
    // each call until the table exists.
    cached = id.value();
    return cached;
}

void VatLDAO::clearCache() { vatCachedTableId() = 0; }

// Code type 3 serves both 1 and 2. Asking for 1 accepts types 1 and 3, asking for 3 accepts only
// type 3, and asking for nothing accepts every type.
bool VatLDAO::typeMatches(int64_t codeType, const std::optional<int64_t>& asked) {
    if (!asked || codeType == *asked) return true;
    return codeType == 3 && (*asked == 1 || *asked == 2);
}

// Code region 4 covers regions 1 to 3, and asking for 0 means no restriction. Asking for 2
// therefore accepts regions 2 and 4.
bool VatLDAO::regionMatches(int64_t codeRegion, int64_t asked) {
    if (asked == 0 || codeRegion == asked) return true;
    return codeRegion == 4 && asked >= 1 && asked <= 3;
}

Vat VatLDAO::fromLookupCode(const LookupCode& c) {
    Vat v;
    v.code = c.code;
    // Alphas 1 to 3 become names[0] to names[2], so a Vat built here has three names. Alpha 0,
    // which save fills with the code, is not read.
    for (size_t i = 1; i <= 3; ++i) v.names.push_back(V::alpha(c, i));
    v.bookingCode = V::alpha(c, 4);
    v.peppolVatCategory = c.valueComment.value_or("");
    // These column numbers are a contract with save: changing one side alone would misread codes
    // already stored.
    v.vatPcToPay = V::numeric(c, 0);
    v.vatPcToBook = V::numeric(c, 1);
    v.displayOrder = V::whole(c, 2);
    v.type = V::whole(c, 3);
    v.region = V::whole(c, 4);
    v.isNotInIntrastat = V::flag(c, 0);
    return v;
}

Result<std::optional<Vat>> VatLDAO::get(const std::string& code) {
    Result<int64_t> id = tableId();
    if (!id.ok()) return failure(id.error());
    if (id.value() == 0) return std::nullopt;
    Result<std::optional<LookupCode>> found = LookupCodeLDAO::getByTableIdCodeSyncStatic(id.value(), code);
    if (!found.ok()) return failure(found.error());
    if (!found.value()) return std::nullopt;
    return fromLookupCode(*found.value());
}

Result<std::vector<Vat>> VatLDAO::getList(int64_t region, std::optional<int64_t> type) {
    Result<int64_t> id = tableId();
    if (!id.ok()) return failure(id.error());
    // Without a table there are no codes, which is not an error.
    if (id.value() == 0) return std::vector<Vat>{};
    Result<std::vector<LookupCode>> codes =
        LookupCodeLDAO::getListFilter({{"deleted", false}, {"lookupTableId", id.value()}, {"code>", ""}});
    if (!codes.ok()) return failure(codes.error());
    std::vector<Vat> out;
    for (const LookupCode& c : codes.value()) {
        Vat v = fromLookupCode(c);
        // Type and region are tested here, after conversion, because their wildcard values 3 and 4
        // need more than an equality filter.
        if (typeMatches(v.type, type) && regionMatches(v.region, region)) out.push_back(std::move(v));
    }
    return out;
}

Result<std::vector<Vat>> VatLDAO::getListOnCountryCode(const std::string& countryCode, bool sale, bool purchase,
                                                       bool addEmptyCode) {
    std::optional<int64_t> type;
    // Sale wins when both flags are set; with neither, codes of every type are listed.
    if (sale) type = 2;
    else if (purchase) type = 1;
    Result<std::vector<Vat>> list = getList(getVatRegion(countryCode), type);
    if (!list.ok() || !addEmptyCode) return list;
    std::vector<Vat>& vats = list.value();
    bool hasEmpty = false;
    for (const Vat& v : vats) hasEmpty = hasEmpty || v.code.empty();
    if (!hasEmpty) {
        Vat empty;
        // Three empty names, the same shape as fromLookupCode gives, so that names can be indexed
        // alike for each entry.
        empty.names = {"", "", ""};
        vats.insert(vats.begin(), std::move(empty));
    }
    return list;
}

// Takes purchase before sale, the reverse of getListOnCountryCode. Both are bool, so the compiler
// does not notice swapped arguments.
Result<Maps::CodeLabels> VatLDAO::getMapOnCountryCode(const std::string& countryCode, bool purchase, bool sale,
                                                      bool addEmptyCode) {
    Result<std::vector<Vat>> list = getListOnCountryCode(countryCode, sale, purchase, addEmptyCode);
    if (!list.ok()) return failure(list.error());
    Maps::CodeLabels out;
    for (const Vat& v : list.value()) out.emplace_back(v.code, v.names.empty() ? std::string() : v.names[0]);
    return out;
}

// Returns 0 for no country, 1 for the session's own, 2 for another one in countriesUE and 3 for
// the rest. The own country is tested first, since it may itself be in that map and would then
// come out as 2. Codes are compared case-sensitively.
int64_t VatLDAO::getVatRegion(const std::string& countryCode) {
    if (countryCode.empty()) return 0;
    if (countryCode == SessionService::countryCode()) return 1;
    for (const auto& [code, name] : Maps::countriesUE())
        if (code == countryCode) return 2;
    return 3;
}

std::string VatLDAO::getDefaultVatCode(const Journal& journal, const ThirdParty* thirdParty, const Item* item) {
    static const VatSide kSale{[](const ThirdParty& p) { return p.saleVatCode; },
                               &Item::saleVatCodeNational,
                               &Item::saleVatCodeCommunity,
                               &Item::saleVatCodeInternational,
                               "DEFAULT_ART_VATID",
                               "DEFAULT_COMMUNITY_VATID",
                               "DEFAULT_INTERNATIONAL_VATID",
                               "21"};
    static const VatSide kPurchase{[](const ThirdParty& p) { return p.purchaseVatCode; },
                                   &Item::purchaseVatCodeNational,
                                   &Item::purchaseVatCodeCommunity,
                                   &Item::purchaseVatCodeInternational,
                                   "DEFAULT_ART_BUYVATID",
                                   "DEFAULT_COMMUNITY_BUYVATID",
                                   "DEFAULT_INTERNATIONAL_BUYVATID",
                                   "M21"};
    if (JournalLDAO::isTypeCustomer(journal.type)) return vatDefaultOfSide(kSale, thirdParty, item);
    if (JournalLDAO::isTypeSupplier(journal.type)) return vatDefaultOfSide(kPurchase, thirdParty, item);
    // A journal that is neither of the customer nor of the supplier kind gets "0", without looking
    // at the party or item.
    return "0";
}

Result<std::string> VatLDAO::getDefaultVatCodeDoc(const Doc& doc, const Item* item) {
    Result<std::optional<Journal>> journal = JournalLDAO::getByJournalIdSync(doc.journalId);
    if (!journal.ok()) return failure(journal.error());
    // The journal decides between sale and purchase, so a missing one is an error. A third party
    // that is not found is treated as none, and the default then follows the session's country.
    if (!journal.value()) return failure("VatLDAO.getDefaultVatCodeDoc(): journal '" + doc.journalId + "' not found");
    std::optional<ThirdParty> party;
    if (!doc.thirdPartyId.empty()) {
        Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::getByThirdPartyIdSync(doc.thirdPartyId);
        if (!found.ok()) return failure(found.error());
        party = std::move(found.value());
    }
    // The pointer refers to the local optional, which outlives this call.
    return getDefaultVatCode(*journal.value(), party ? &*party : nullptr, item);
}

Result<double> VatLDAO::getVatPercentage(const std::string& code) {
    Result<std::optional<Vat>> vat = get(code);
    if (!vat.ok()) return failure(vat.error());
    if (vat.value()) return vat.value()->vatPcToPay;
    // "M21" is the purchase fallback of getDefaultVatCode and does not start with a digit, so it
    // needs its own case. Other codes that are not stored are read as numbers: "6" gives 6, and
    // text that cannot be parsed gives 0.
    if (code == "M21") return 21.0;
    return NumericTools::parseDouble(code).value_or(0.0);
}

std::string VatLDAO::save(const Vat& vat) {
    LookupCodeLDAO vats("VAT", false);
    Result<std::optional<LookupCode>> found = vats.getByCode(vat.code);
    if (!found.ok()) return found.error();
    // Starts from the stored code when there is one, so columns that a Vat does not cover keep
    // their values.
    LookupCode c = found.value() ? std::move(*found.value()) : LookupCodeLDAO::create();
    c.lookupTableId = vats.lookupTableId();
    c.code = vat.code;
    V::set(c.valueAlphas, 0, vat.code);
    // Names that are not supplied leave their columns untouched: a Vat with one name changes alpha
    // 1 and keeps the stored alphas 2 and 3.
    if (!vat.names.empty()) V::set(c.valueAlphas, 1, vat.names[0]);
    if (vat.names.size() >= 2) V::set(c.valueAlphas, 2, vat.names[1]);
    if (vat.names.size() >= 3) V::set(c.valueAlphas, 3, vat.names[2]);
    V::set(c.valueAlphas, 4, vat.bookingCode);
    c.valueComment = vat.peppolVatCategory;
    // The numeric positions mirror fromLookupCode: the two percentages, then display order, type
    // and region.
    V::set(c.valueNumerics, 0, vat.vatPcToPay);
    V::set(c.valueNumerics, 1, vat.vatPcToBook);
    V::set(c.valueNumerics, 2, static_cast<double>(vat.displayOrder));
    V::set(c.valueNumerics, 3, static_cast<double>(vat.type));
    V::set(c.valueNumerics, 4, static_cast<double>(vat.region));
    V::set(c.valueBooleans, 0, vat.isNotInIntrastat);
    return vats.save(c);
}

// Looks for an exact match of the whole code: "21" gives "S", while "21.0" or any other code
// outside the table gives an empty string, which callers must handle as no category.
std::string VatLDAO::didazedu2Peppol(const std::string& code) {
    static const std::pair<const char*, const char*> kCategories[] = {
        {"0", "E"},     {"6", "S"},     {"12", "S"},    {"21", "S"},   {"E", "AE"},   {"EL", "AE"},  {"A", "E"},
        {"X", "E"},     {"C", "AE"},    {"M", "AE"},    {"ET", "AE"},  {"EM", "AE"},  {"ETB", "AE"}, {"E0", "AE"},
        {"ETRI", "AE"}, {"EDRI", "AE"}, {"ERDTR", "E"}, {"EDSUD", "E"}, {"AXCA", "E"}, {"AOM", "E"},  {"PHB", "E"},
        {"DBB", "E"},   {"EPX", "AE"},  {"EDX", "AE"},  {"EP", "AE"},  {"ED", "AE"},  {"VE", "E"},   {"LV", "E"},
    };
    for (const auto& [from, category] : kCategories)
        if (code == from) return category;
    return "";
}

}  // namespace neska
