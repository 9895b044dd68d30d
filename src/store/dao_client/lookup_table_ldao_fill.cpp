// The built-in definitions of the lookup tables: which columns the codes of each table use, with
// their titles, lengths and pictures. The typed views of the codes read the columns by these
// positions, so a column must not move once a folder holds codes of that table.
//
// Titles are translated when the table is created and stored as text: they stay in the language
// of the user who created the table.

#include <cstddef>
#include <string>

#include "base/services/folder_hooks.h"
#include "base/services/translation_service.h"
#include "base/tools/ignore_error.h"
#include "base/tools/string_tools.h"
#include "model/services/maps.h"
#include "store/dao_client/lookup_table_ldao.h"

namespace neska {

// SettingsCompany::keyCurrency() of the folder's own company (no prefix).
constexpr const char* kCompanyCurrencyKey = "COMPANY_CURRID";

namespace {

constexpr const char* kCode = "309^Code";
constexpr const char* kDescription = "840^Description";
constexpr const char* kHeaderFlag = "1246^Plugin header (false = plugin source code)";
constexpr const char* kActive = "50^Active";
constexpr const char* kIconPath = "1238^Path for the icon";
constexpr const char* kDisplayOrder = "1260^Display order";
constexpr const char* kComment = "151^Comment";
constexpr const char* kPaymentDevice = "1262^ID for the payment device";
constexpr const char* kPriceExcl = "1273^Unit price (journal VAT excl.)";
constexpr const char* kPriceIncl = "1276^Unit price (journal VAT incl.)";
constexpr const char* kPricePurchase = "1277^Unit price (purchase journal)";

// The setters skip a column beyond the lists: fill checks the sizes first, so this only keeps a
// table of the wrong size from being written out of bounds.
void alpha(LookupTable& t, size_t i, const std::string& title, int64_t length) {
    if (i < t.titleAlphas.size()) t.titleAlphas[i] = title;
    if (i < t.lengthAlphas.size()) t.lengthAlphas[i] = length;
}

void numeric(LookupTable& t, size_t i, const std::string& title, int64_t length, const std::string& picture = "") {
    if (i < t.titleNumerics.size()) t.titleNumerics[i] = title;
    if (i < t.lengthNumerics.size()) t.lengthNumerics[i] = length;
    if (i < t.pictureNumerics.size()) t.pictureNumerics[i] = picture;
}

void boolean(LookupTable& t, size_t i, const std::string& title) {
    if (i < t.titleBooleans.size()) t.titleBooleans[i] = title;
}

// The label goes to the first three languages; further languages stay empty.
void writeLabel(LookupTable& t, const std::string& label) {
    for (size_t i = 0; i < 3 && i < t.names.size(); ++i) t.names[i] = label;
}

// The start of the definitions written without the basic one.
void own(LookupTable& t, int64_t type, bool isTranslation) {
    writeLabel(t, LookupTableLDAO::labelOf(t.name));
    t.type = type;
    t.isTranslation = isTranslation;
}

// The company currency for the title of the rate switch; the generic words when none is set.
std::string companyCurrency() {
    const std::string currency = StringTools::trim(FolderHooks::setting(kCompanyCurrencyKey, true).asString());
    return currency.empty() ? TS::l("1235^folder currency") : currency;
}

}  // namespace

std::string LookupTableLDAO::labelOf(const std::string& name) {
    for (const auto& [tableName, label] : Maps::lookupTables())
        if (tableName == name) return StringTools::substring(label, 1);
    return StringTools::substring(name, 0, 1) + StringTools::toLower(StringTools::substring(name, 1));
}

std::string LookupTableLDAO::fillBasic(LookupTable& t, const std::string& label, int64_t type, int64_t codeLength,
                                       bool isTrans) {
    std::string error = isNotSized(t, "fillBasic()");
    if (!error.empty()) return error;
    writeLabel(t, label);
    alpha(t, 0, TS::l(kCode), codeLength);
    // Columns 2 and 3 hold the description in the folder's second and third languages.
    const std::string description = TS::l(kDescription);
    for (size_t i = 1; i <= 3; ++i) alpha(t, i, description, 40);
    t.isTranslation = isTrans;
    t.type = type;
    return "";
}

std::string LookupTableLDAO::fill(LookupTable& t) {
    std::string error = isNotSized(t, "fill()");
    if (error.empty()) error = _errorName(t, "fill");
    if (!error.empty()) {
        lastError() = error;
        return error;
    }

    struct Basic {
        const char* name;
        int64_t type;
        int64_t codeLength;
        bool isTrans;
    };
    static constexpr Basic kBasic[] = {
        {"HISTSTATUS", 5, 5, true}, {"HISTTYPE", 5, 3, true},    {"ACCOUNTSOC", 1, 2, false},
        {"CIVILITY", 2, 5, true},   {"ARTACC", 6, 10, true},     {"PARTTYPE", 6, 5, true},
        {"ARTFAMILY", 6, 20, true}, {"CRMOPPSTEP", 4, 10, true}, {"CRMOPPTYPE", 4, 10, true},
        {"CUSTACC", 2, 10, true},   {"CUSTTYPE", 2, 5, true},
    };
    for (const Basic& b : kBasic)
        if (t.name == b.name) return fillBasic(t, labelOf(t.name), b.type, b.codeLength, b.isTrans);

    struct Own {
        const char* name;
        void (*fillFn)(LookupTable&);
    };
    static constexpr Own kOwn[] = {
        {"ACCOUNT", &_fillAccount},
        {"AGENT", &_fillAgent},
        {"COUNTRY", &_fillCountry},
        {"CURRENCY", &_fillCurrency},
        {"DLVMODE", &_fillDeliveryMode},
        {"FORECOLOR", &_fillForegroundColor},
        {"PLUGIN", &_fillNeskaPlugin},
        {"PLUGIN_SOURCE", &_fillNeskaPluginSource},
        {"INTRASTAT", &_fillIntrastat},
        {"INVOICE_LAYOUT", &_fillLayoutDoc},
        {"LANGUAGE", &_fillLanguage},
        {"PAYMODE", &_fillPaymentMode},
        {"PAYDELAY", &_fillPaymentTerm},
        {"PARAM", &_fillSettings},
        {"T_AUVIBEL", &_fillTaxAuvibel},
        {"T_REPROBEL", &_fillTaxReprobel},
        {"TEXT_REPLACEMENT", &_fillTextReplacement},
        {"UNIT", &_fillUnit},
        {"VAT", &_fillVat},
        {"VATCAT", &_fillVatRegime},
        {"STOCK", &_fillWarehouse},
        {"ZIP", &_fillZip},
    };
    for (const Own& o : kOwn)
        if (t.name == o.name) {
            o.fillFn(t);
            return "";
        }

    if (t.name == "LABEL_LAYOUT") return _fillLayout(t, labelOf(t.name), "1213^Layout of each label");
    if (t.name == "LABEL_SETTINGS")
        return _fillLayout(t, labelOf(t.name), "1214^Settings for the position of the labels");
    if (t.name == "T_BEBAT" || t.name == "T_FOSTPLUS" || t.name == "T_RECUPEL") {
        _fillTaxOther(t, labelOf(t.name));
        return "";
    }

    // Any other upper-case name: a plain code-and-description table.
    return fillBasic(t, labelOf(t.name), 1, 10, true);
}

void LookupTableLDAO::_fillAccount(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 1, 10, true));
    alpha(t, 0, TS::l("1215^General ledger account number"), 10);
    boolean(t, 0, TS::l("1216^For miscellaneous expenses"));
    boolean(t, 1, TS::l("1217^For miscellaneous incomes"));
    boolean(t, 2, TS::l("1218^For bank transfer"));
}

void LookupTableLDAO::_fillAgent(LookupTable& t) {
    own(t, 2, false);
    alpha(t, 0, TS::l(kCode), 6);
    alpha(t, 1, TS::l("140^Name"), 30);
    alpha(t, 2, TS::l("1219^Function"), 40);
    alpha(t, 3, TS::l("1220^Phone number"), 20);
    alpha(t, 4, TS::l("1221^Mobile number"), 20);
    alpha(t, 5, TS::l("1222^E-mail"), 40);
    numeric(t, 0, TS::l("1223^Commission %"), 5);
    boolean(t, 0, TS::l("1224^Hidden"));
    t.titleComment = TS::l("1225^Address");
}

void LookupTableLDAO::_fillCountry(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 2, 2, true));
    alpha(t, 4, TS::l("1226^Postal code prefix"), 4);
    alpha(t, 5, TS::l("1227^PEPPOL schemeID"), 4);
}

void LookupTableLDAO::_fillCurrency(LookupTable& t) {
    own(t, 1, false);
    alpha(t, 0, TS::l(kCode), 3);
    alpha(t, 1, TS::l("1228^Picture unit price"), 20);
    alpha(t, 2, TS::l("1229^Picture amount"), 20);
    alpha(t, 3, TS::l("1230^Symbol"), 3);
    alpha(t, 4, TS::l("1231^Round unit price"), 2);
    alpha(t, 5, TS::l("1232^Round amount"), 2);
    numeric(t, 0, TS::l("277^Rate"), 12);
    numeric(t, 1, TS::l("1233^Decimals unit price (print)"), 2);
    numeric(t, 2, TS::l("1234^Decimals amount (print)"), 2);
    boolean(t, 0, TS::lArgs("1236^Rate for 1 {0}", {companyCurrency()}));
    t.titleComment = TS::l("1237^Bank vouchers (ex: 0.05;0.10; ...;500.00)");
}

void LookupTableLDAO::_fillDeliveryMode(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 2, 4, false));
    alpha(t, 4, TS::l(kIconPath), 40);
    alpha(t, 5, TS::l("1239^Incoterm (FOB, CIF, ...)"), 3);
}

void LookupTableLDAO::_fillForegroundColor(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 1, 10, true));
    numeric(t, 0, TS::l("1240^RGB background color"), 8);
    numeric(t, 1, TS::l("1241^RGB foreground color"), 8);
}

void LookupTableLDAO::_fillNeskaPlugin(LookupTable& t) {
    own(t, 9, false);
    alpha(t, 0, TS::l("46^Code (ex: 'reseller_client' - max 20 chars)"), 20);
    alpha(t, 1, TS::l(kDescription), 40);
    alpha(t, 2, TS::l("1242^Author"), 40);
    alpha(t, 3, TS::l("1243^Version"), 10);
    numeric(t, 0, TS::l("1244^Reseller id"), 10);
    numeric(t, 1, TS::l("1245^Type (1 = plugin compiled into the program, 2 = plugin run by the interpreter)"), 0);
    boolean(t, 0, TS::l(kHeaderFlag));
    boolean(t, 1, TS::l(kActive));
    t.titleComment = TS::l("1247^Register source code");
}

void LookupTableLDAO::_fillNeskaPluginSource(LookupTable& t) {
    own(t, 9, false);
    alpha(t, 0, TS::l("156^Source name (max 19 chars)"), 40);
    boolean(t, 0, TS::l(kHeaderFlag));
    boolean(t, 1, TS::l(kActive));
    t.titleComment = TS::l("76^Source code");
}

void LookupTableLDAO::_fillIntrastat(LookupTable& t) {
    own(t, 6, false);
    alpha(t, 0, TS::l("1248^Internal code"), 10);
    alpha(t, 1, TS::l(kDescription), 40);
    alpha(t, 2, TS::l("1249^Commodity code"), 8);
    alpha(t, 3, TS::l("1250^Additional unit"), 8);
    numeric(t, 0, TS::l("1251^Default weight"), 0);
    numeric(t, 1, TS::l("1252^Additional unit coefficient"), 0);
    boolean(t, 0, TS::l("1253^No weight"));
    boolean(t, 1, TS::l("1254^No additional unit"));
    t.button = TS::l("943^Options");
}

void LookupTableLDAO::_fillLayoutDoc(LookupTable& t) {
    // Group 0 and untranslated, as a new table has them.
    own(t, 0, false);
    alpha(t, 0, TS::l("3051^Layout name"), 32);
    const std::string description = TS::l(kDescription);
    for (size_t i = 1; i <= 3; ++i) alpha(t, i, description, 40);
    alpha(t, 4, TS::l("51^Type") + " (PDF, ESC/POS, StarPRNT)", 10);
    alpha(t, 5, TS::l("1288^Host (ip address for network printer)"), 40);
    numeric(t, 0, TS::l("1289^Port (for network printer)"), 6);
    numeric(t, 1, TS::l("1290^Timeout in seconds (for network printer)"), 3);
    numeric(t, 2, TS::l("1291^Width in characters (for ESC/POS printer)"), 3);
    numeric(t, 3, TS::l("1292^Number of copies"), 2);
    t.titleComment = TS::l("1293^JSON template / Receipt layout");
}

std::string LookupTableLDAO::_fillLayout(LookupTable& t, const std::string& label, const std::string& memoTitle) {
    std::string error = fillBasic(t, label, 9, 20, true);
    if (!error.empty()) return error;
    t.titleComment = TS::l(memoTitle);
    return "";
}

void LookupTableLDAO::_fillLanguage(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 1, 1, true));
    alpha(t, 4, TS::l("1255^ISO code"), 2);
    numeric(t, 0, TS::l("1256^Number of the description for the journal"), 1);
    numeric(t, 1, TS::l("1257^Number of the description for the item"), 1);
    t.titleComment = TS::l(kComment);
}

void LookupTableLDAO::_fillPaymentMode(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 2, 4, true));
    alpha(t, 4, TS::l(kIconPath), 40);
    numeric(t, 0, TS::l(kDisplayOrder), 10);
    numeric(t, 1, TS::l("1261^1 = deposit, 2 = round to 5 cents"), 10);
    numeric(t, 2, TS::l(kPaymentDevice), 6);
    boolean(t, 0, TS::l("1263^Currency cash"));
    boolean(t, 1, TS::l("1264^Return allowed"));
    boolean(t, 2, TS::l("1265^Comment required"));
    boolean(t, 3, TS::l("1266^Cumulate the amounts on the account"));
    t.titleComment = TS::l(kPaymentDevice);
}

void LookupTableLDAO::_fillPaymentTerm(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 2, 5, true));
    numeric(t, 0, TS::l("3137^Count of days added to the invoice date before the adjustment"), 4, "9999");
    // A choice list: 1 no adjustment, 2 the same day, 3 the end of the month.
    numeric(t, 1, TS::l("3138^Adjustment"), 1, TS::l("3140^@^ None;Same day;End of month"));
    numeric(t, 2, TS::l("3139^Count of days added after the adjustment"), 4);
    boolean(t, 0, TS::l("3141^Use as default"));
}

void LookupTableLDAO::_fillSettings(LookupTable& t) {
    own(t, 1, false);
    alpha(t, 0, TS::l(kCode), 40);
    alpha(t, 1, TS::l("1258^Value (short)"), 40);
    alpha(t, 2, TS::l(kDescription), 40);
    t.titleComment = TS::l("1259^Value (long)");
}

void LookupTableLDAO::_fillTaxAuvibel(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 6, 25, true));
    numeric(t, 0, TS::l(kPriceExcl), 10);
    numeric(t, 1, TS::l("1274^% on the price"), 10);
    numeric(t, 2, TS::l("1275^Unit price per hour"), 10);
    numeric(t, 3, TS::l(kPriceIncl), 10);
    numeric(t, 4, TS::l(kPricePurchase), 10);
}

void LookupTableLDAO::_fillTaxOther(LookupTable& t, const std::string& label) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, label, 6, 25, true));
    numeric(t, 0, TS::l(kPriceExcl), 10);
    numeric(t, 1, TS::l(kPriceIncl), 10);
    numeric(t, 2, TS::l(kPricePurchase), 10);
}

void LookupTableLDAO::_fillTaxReprobel(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 6, 25, true));
    numeric(t, 0, TS::l(kPriceExcl), 10);
    numeric(t, 1, TS::l("1278^Max amount in % of the sale price"), 10);
    numeric(t, 2, TS::l(kPriceIncl), 10);
    numeric(t, 3, TS::l(kPricePurchase), 10);
}

void LookupTableLDAO::_fillTextReplacement(LookupTable& t) {
    own(t, 1, false);
    alpha(t, 0, TS::l("1879^Key"), 20);
    alpha(t, 1, TS::l(kDescription), 40);
    t.titleComment = TS::l("3142^Replacement text");
}

void LookupTableLDAO::_fillUnit(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 6, 8, true));
    numeric(t, 0, TS::l("1279^Number of decimals for the quantity"), 1);
}

void LookupTableLDAO::_fillVat(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 1, 5, true));
    alpha(t, 4, TS::l("1280^Booking code"), 10);
    numeric(t, 0, TS::l("1282^% VAT to pay"), 10);
    numeric(t, 1, TS::l("1283^% VAT to book"), 10);
    numeric(t, 2, TS::l(kDisplayOrder), 10);
    numeric(t, 3, TS::l("1284^Type (1=purchase,2=sale,3=both)"), 1);
    numeric(t, 4, TS::l("1285^Region (1=nat.,2=com.,3=inter.,4=all)"), 1);
    boolean(t, 0, TS::l("1286^Not in the INTRASTAT statement"));
    t.titleComment = TS::l("1281^PEPPOL VAT category");
}

void LookupTableLDAO::_fillVatRegime(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 2, 1, true));
    t.titleComment = TS::l(kComment);
}

void LookupTableLDAO::_fillWarehouse(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 6, 2, true));
    numeric(t, 0, TS::l("1267^E-commerce (1 = yes, 2 = no)"), 1);
    boolean(t, 0, TS::l("1268^Not in the inventory"));
    boolean(t, 1, TS::l("1269^Not available"));
    boolean(t, 2, TS::l("1270^Not available for the production"));
    boolean(t, 3, TS::l("1271^Not taken into account for the backorders"));
    boolean(t, 4, TS::l("1272^Not available for the sales"));
}

void LookupTableLDAO::_fillZip(LookupTable& t) {
    // fill checked the sizes before it chose this table.
    ignoreError(fillBasic(t, labelOf(t.name), 2, 8, false));
    alpha(t, 0, TS::l(kCode), 8);
    alpha(t, 1, TS::l("320^City"), 30);
}

}  // namespace neska
