/*
 * Checks the code-to-label maps: their keys and order, some labels in English and French, and the
 * rules that shorten a map for a setting or an open folder. The maps are lists of pairs, so order
 * is part of the result and a lookup is a linear search. Labels are produced at the time of the
 * call and follow the current language, while the maps of codes are built once and returned by
 * reference. The fixture supplies a home folder and folder state; tests that depend on a folder or
 * a language set these up before they ask for a map.
 */
#include "model/services/maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/map_tools.h"
#include "logic/services/use.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"

using namespace neska;
using neska::test::SandboxHome;

namespace {

using Keys = std::vector<std::string>;

// Keeps the order of the map and any repeated key, so comparing the result with a literal list
// also catches a code that moved or was added twice.
Keys keysOf(const Maps::CodeLabels& map) {
    Keys out;
    for (const auto& entry : map) out.push_back(entry.first);
    return out;
}

// Returns the label of the first entry with that key. An absent key gives nullopt, which stays
// distinct from a key whose label is empty; several maps do have such labels.
std::optional<std::string> labelOf(const Maps::CodeLabels& map, const std::string& key) {
    for (const auto& [k, v] : map)
        if (k == key) return v;
    return std::nullopt;
}

// Holds what a map can depend on besides its own entries: the loaded language and the open folder.
// The helpers change state behind static services, so a test calls them before the map that should
// see the change.
class MapsTest : public ::testing::Test {
protected:
    // Loads a French list the way a worker does, from the copy in the root folder.
    void loadFrench(const std::string& content) {
        // The file has to exist before the language is set, because setLanguage is what loads it.
        // A failed ASSERT returns from this helper alone, and the calling test goes on.
        const auto path = FileTools::getRootDir() / "F.txt";
        ASSERT_EQ(FileTools::stringToFile(content, path.string()), "");
        TS::setLanguage("F", true);
        ASSERT_EQ(TS::loadedLanguage(), "F");
    }

    // Makes the session look like an open folder of the given kind. No database is opened here:
    // the ready flag is enough for journalTypes to answer. A test that needs stored options opens
    // "Shop1" itself first.
    void openFolderOfType(const std::string& type) {
        CloudDbAccess access;
        access.dbType = type;
        access.dbName = "Shop1";
        SessionService::setCloudDbAccess(access);
        SqliteService::setDbReady(true);
    }

    // Members are built in this order and destroyed in reverse, so state lives entirely within the
    // lifetime of home.
    SandboxHome home;
    neska::test::FolderState state;
};

}  // namespace

// The order is what drop-downs show and, for some maps, what is stored.
TEST_F(MapsTest, KeysInDisplayOrder) {
    // The map is held as a function and called in the loop below, so the table names each map
    // without building it.
    struct Case {
        const char* name;
        std::function<Maps::CodeLabels()> map;
        Keys keys;
    };
    const std::vector<Case> cases = {
        {"frequencies", Maps::frequencies, {"0", "30", "60", "120", "300", "900", "1800", "3600"}},
        {"automaticImports", Maps::automaticImports, {"1", "9"}},
        {"automaticExports", Maps::automaticExports, {"1", "6", "9"}},
        {"barcodeSources", Maps::barcodeSources, {"0", "1", "2", "3"}},
        {"barcodeTypes", Maps::barcodeTypes, {"0", "1", "2"}},
        {"compoundTypes", Maps::compoundTypes, {"0", "1", "2", "3", "4", "5"}},
        {"stockTypes", Maps::stockTypes, {"0", "2", "1", "3", "4", "5"}},
        {"expensesMethods", Maps::expensesMethods, {"0", "1", "2", "3"}},
        {"orderMethodsItem", Maps::orderMethodsItem, {"0", "1", "4", "2", "3", "5", "8"}},
        {"orderMethodsOrder", Maps::orderMethodsOrder, {"0", "1", "4", "2", "3", "5"}},
        {"orderMethodsSettings", Maps::orderMethodsSettings, {"1", "4", "2", "3", "5"}},
        {"stockValueTypes",
         Maps::stockValueTypes,
         {"0", "11", "1", "8", "6", "9", "4", "3", "14", "7", "2", "5", "10", "12", "13"}},
        {"stockValueCostProductionTypes", Maps::stockValueCostProductionTypes, {"0", "1", "2", "3"}},
        {"priceTypes", Maps::priceTypes, {"0", "1", "2", "3", "4", "5", "6", "7"}},
        {"multiCriteriaDiscountTypes", Maps::multiCriteriaDiscountTypes, {"0", "1", "2"}},
        {"loyaltyDiscountModes", Maps::loyaltyDiscountModes, {"0", "1", "2", "3"}},
        {"posOperations", Maps::posOperations, {"", "AC", "FC", "CL", "DD", "RD", "TB", "FB", "PF", "PC"}},
        {"warnNegativeStockTypes", Maps::warnNegativeStockTypes, {"0", "1", "2", "3"}},
        {"warnNegativeStockSettings", Maps::warnNegativeStockSettings, {"0", "1", "2", "3"}},
        {"entities", Maps::entities, {"A", "C", "D", "L", "H", "F"}},
        {"actionStatus", Maps::actionStatus, {"", "TODO", "WAIT", "OK", "KO"}},
        {"actionBillingStatus", Maps::actionBillingStatus, {"0", "1", "2", "3"}},
        {"actionPriorities", Maps::actionPriorities, {"0", "1", "2", "3"}},
        {"lookupTableTypes", Maps::lookupTableTypes, {"0", "1", "2", "3", "4", "5", "6", "7", "9"}},
        {"lookupTables",
         Maps::lookupTables,
         {"ACCOUNT",    "AGENT",      "CURRENCY",   "FORECOLOR",      "PAYMODE",      "PARAM",
          "VAT",        "STOCK",      "ACCOUNTSOC", "INTRASTAT",      "ARTACC",       "PARTTYPE",
          "ARTFAMILY",  "T_AUVIBEL",  "T_BEBAT",    "T_FOSTPLUS",     "T_RECUPEL",    "T_REPROBEL",
          "UNIT",       "CIVILITY",   "COUNTRY",    "DLVMODE",        "LANGUAGE",     "CUSTACC",
          "CUSTTYPE",   "VATCAT",     "ZIP",        "HISTSTATUS",     "HISTTYPE",     "CRMOPPSTEP",
          "CRMOPPTYPE", "INVOICE_LAYOUT", "LABEL_LAYOUT", "LABEL_SETTINGS", "PLUGIN"}},
        {"processTypes", Maps::processTypes, {"0", "1", "2"}},
        {"synchronizationStatus", Maps::synchronizationStatus, {"0", "1", "2", "3", "4", "5"}},
        {"synchronizationTypes", Maps::synchronizationTypes, {"0", "1"}},
        {"logLevels", Maps::logLevels, {"0", "1", "2", "3", "4", "5", "6", "7"}},
        {"logSources", Maps::logSources, {"", "C", "S"}},
        {"neskaPluginTypes", Maps::neskaPluginTypes, {"1", "2"}},
        {"zaviviOutboundDocumentTechnicalStatus",
         Maps::zaviviOutboundDocumentTechnicalStatus,
         {"", "unknown", "created", "sending", "sent", "acknowledged", "accepted", "rejected", "invalid",
          "send-error", "not-registered"}},
        {"zaviviOutboundDocumentBusinessStatus",
         Maps::zaviviOutboundDocumentBusinessStatus,
         {"", "unknown", "acknowledged", "in-process", "under-query", "conditionally-accepted", "rejected",
          "accepted", "paid"}},
        {"zaviviInboundDocumentBusinessStatus",
         Maps::zaviviInboundDocumentBusinessStatus,
         {"0", "1", "2", "3", "4", "6", "5"}},
        {"countriesUE",
         Maps::countriesUE,
         {"AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "EL", "ES", "FI", "FR", "HR", "HU",
          "IE", "IT", "LT", "LU", "LV", "MT", "NL", "PL", "PT", "RO", "SE", "SI", "SK", "XI"}},
        {"peppolVatID", Maps::peppolVatID, {"AE", "E", "S", "Z", "G", "O", "K", "L", "M", "B"}},
    };
    // Compares whole lists, so an extra key, an absent key and a changed order all fail. The stock
    // types, for instance, run "0", "2", "1": display order is not numeric order.
    for (const Case& c : cases) EXPECT_EQ(keysOf(c.map()), c.keys) << c.name;
}

TEST_F(MapsTest, EnglishLabelsOfSomeCodes) {
    struct Case {
        Maps::CodeLabels map;
        std::string key;
        std::string label;
    };
    // The digit at the front of a lookup table label, as in "1General ledger account", is part of
    // the label that the map returns, so code that shows the text has to expect it.
    const std::vector<Case> cases = {
        {Maps::frequencies(), "120", "Every 2 minutes (recommended)"},
        {Maps::barcodeSources(), "0", ""},
        {Maps::barcodeTypes(), "2", "EAN13"},
        {Maps::stockTypes(), "2", "Not managed in stock"},
        {Maps::stockValueTypes(), "14", "FIFO value (on supplier deliv. & inventories) (*)"},
        {Maps::stockValueTypes(), "5", "Average sale price (*)"},
        {Maps::stockValueTypes(), "2", "Current sale price"},
        {Maps::priceTypes(), "7", "Discounted price"},
        {Maps::posOperations(), "", "Sale"},
        {Maps::warnNegativeStockSettings(), "3", "No warning for this journal"},
        {Maps::lookupTables(), "ACCOUNT", "1General ledger account"},
        {Maps::lookupTables(), "INVOICE_LAYOUT", "9Document layout (offer, invoice, ...)"},
        {Maps::lookupTables(), "PLUGIN", "0Plugins"},
        {Maps::logLevels(), "3", "Synchronization"},
        {Maps::zaviviOutboundDocumentTechnicalStatus(), "send-error", "The invoice could not be sent to the customer."},
        {Maps::zaviviInboundDocumentBusinessStatus(), "0", ""},
        {Maps::zaviviInboundDocumentBusinessStatus(), "5", "accepted"},
        {Maps::countriesUE(), "EL", "Greece"},
        {Maps::countriesUE(), "XI", "United Kingdom"},
        {Maps::peppolVatID(), "AE", "Vat Reverse Charge"},
    };
    for (const Case& c : cases) EXPECT_EQ(labelOf(c.map, c.key), c.label) << c.key;

    // The three order-method maps share their texts.
    const auto item = Maps::orderMethodsItem();
    // Walks the shortest of the three maps, which has neither "0" nor "8", and looks for its keys
    // in the item map. The texts have to match, so a label changed in one map has to change in the
    // other.
    for (const auto& [key, label] : Maps::orderMethodsSettings()) EXPECT_EQ(labelOf(item, key), label) << key;
    // Greece and the United Kingdom go by their VAT prefixes.
    const auto ue = Maps::countriesUE();
    EXPECT_FALSE(labelOf(ue, "GR"));
    EXPECT_FALSE(labelOf(ue, "GB"));
    EXPECT_NE(Maps::neskaPluginTypes()[0].second.find("Neska"), std::string::npos);
}

TEST_F(MapsTest, StockValueTypesForTheSettings) {
    // The first flag removes "3", "14" and "7", the second removes "10", and "11" is left out
    // whatever the flags are. With both set, the fifteen types of stockValueTypes shrink to ten.
    EXPECT_EQ(keysOf(Maps::getStockValueTypes(true, true)), (Keys{"0", "1", "8", "6", "9", "4", "2", "5", "12", "13"}));
    // With neither flag, fourteen of the fifteen types remain; the one dropped is "11".
    EXPECT_EQ(keysOf(Maps::getStockValueTypes(false, false)),
              (Keys{"0", "1", "8", "6", "9", "4", "3", "14", "7", "2", "5", "10", "12", "13"}));
    EXPECT_EQ(keysOf(Maps::getStockValueTypes(false, true)),
              (Keys{"0", "1", "8", "6", "9", "4", "3", "14", "7", "2", "5", "12", "13"}));
    EXPECT_EQ(keysOf(Maps::getStockValueTypes(true, false)),
              (Keys{"0", "1", "8", "6", "9", "4", "2", "5", "10", "12", "13"}));
    // Shortening the list leaves the labels as they are, including the mark at their end.
    EXPECT_EQ(labelOf(Maps::getStockValueTypes(true, true), "5"), "Average sale price (*)");
}

TEST_F(MapsTest, JournalTypesFollowTheOpenFolder) {
    // Nothing before a folder database has been opened, whatever the folder kind.
    CloudDbAccess localOnly;
    localOnly.dbType = "local-only";
    SessionService::setCloudDbAccess(localOnly);
    // The folder kind is already set here but the ready flag is not, so this shows that the flag
    // is tested as well as the kind.
    EXPECT_TRUE(Maps::journalTypes().empty());

    // Both kinds give the same five types. Their order differs from that of a cloud folder, where
    // "SP" comes before the other supplier types instead of last.
    for (const char* type : {"local-only", "peppol"}) {
        openFolderOfType(type);
        EXPECT_EQ(keysOf(Maps::journalTypes()), (Keys{"CI", "CC", "SI", "SC", "SP"})) << type;
    }
    EXPECT_EQ(labelOf(Maps::journalTypes(), "SP"), "supplier price offer");

    // A cloud folder with the orders, stock and production options off.
    openFolderOfType("logistics");
    EXPECT_EQ(keysOf(Maps::journalTypes()), (Keys{"CA", "CP", "CD", "CT", "CB", "CI", "CC", "CM", "CG", "SA", "SP",
                                                  "SD", "SB", "SI", "SC", "SM", "SG"}));
    EXPECT_EQ(labelOf(Maps::journalTypes(), "CG"), "customer return repair");
}

TEST_F(MapsTest, JournalTypesFollowTheFoldersOptions) {
    // The options are stored in the folder, so a real database is opened here, unlike in the test
    // before. The name is the one that openFolderOfType gives to the session.
    ASSERT_TRUE(SqliteService::open("Shop1")) << SqliteService::lastError;
    // Use keeps answers in memory. Clearing them first stops an answer remembered from earlier
    // from standing in for this folder's own.
    Use::clearCache();
    openFolderOfType("logistics");
    ASSERT_EQ(Use::save("ORDER", true), "");
    ASSERT_EQ(Use::save("PROD", true), "");
    Use::clearCache();  // read back from the folder
    // The two options together turn the 17 types of a plain cloud folder into 25: "CE", "CO", "SE"
    // and "SO" appear inside the customer and supplier groups, and the four types beginning with
    // "F" follow at the end.
    EXPECT_EQ(keysOf(Maps::journalTypes()), (Keys{"CA", "CP", "CE", "CO", "CD", "CT", "CB", "CI", "CC", "CM", "CG",
                                                  "SA", "SP", "SE", "SO", "SD", "SB", "SI", "SC", "SM", "SG", "FE",
                                                  "FO", "FF", "FD"}));
}

TEST_F(MapsTest, LabelsAreTranslatedAtEachCall) {
    // These are copies, not references. A reference would be compared with itself below and could
    // not show a change of content.
    const auto schemesBefore = Maps::countrySchemeID();
    const auto useBefore = Maps::useLookupTables();
    // Each line holds a number, the French text and, after the separator, the English text. Some
    // literals are split, as in "\xA8" "ce", because a hex escape takes in every hex digit that
    // follows: unsplit, the letters c and e would become part of the escape.
    loadFrench(
        "2561,Toutes les 30 secondes<separator>Every 30 seconds\n"
        "2681,Prix d'achat moyen pond\xC3\xA9r\xC3\xA9<separator>Weighted average purchase price\n"
        "2571,Compte g\xC3\xA9n\xC3\xA9ral<separator>General ledger account\n"
        "2599,Gr\xC3\xA8" "ce<separator>Greece\n"
        "2697,D\xC3\xA9" "fini dans les param\xC3\xA8tres<separator>Defined in settings\n"
        "3341,Non envoy\xC3\xA9<separator>not registered\n");

    EXPECT_EQ(labelOf(Maps::frequencies(), "30"), "Toutes les 30 secondes");
    EXPECT_EQ(labelOf(Maps::frequencies(), "60"), "Every minute");  // not in the list: English
    // The list has this text without the " (*)" mark, so the mark is added after the translation.
    // The leading "1" of the account label below is added in the same way, which lets the list
    // hold plain texts.
    EXPECT_EQ(labelOf(Maps::stockValueTypes(), "7"), "Prix d'achat moyen pond\xC3\xA9r\xC3\xA9 (*)");
    EXPECT_EQ(labelOf(Maps::getStockValueTypes(false, false), "7"), "Prix d'achat moyen pond\xC3\xA9r\xC3\xA9 (*)");
    EXPECT_EQ(labelOf(Maps::lookupTables(), "ACCOUNT"), "1Compte g\xC3\xA9n\xC3\xA9ral");
    EXPECT_EQ(labelOf(Maps::countriesUE(), "EL"), "Gr\xC3\xA8" "ce");
    EXPECT_EQ(labelOf(Maps::orderMethodsOrder(), "0"), "D\xC3\xA9" "fini dans les param\xC3\xA8tres");
    EXPECT_EQ(labelOf(Maps::zaviviOutboundDocumentTechnicalStatus(), "not-registered"), "Non envoy\xC3\xA9");
    EXPECT_EQ(labelOf(Maps::priceTypes(), "0"), "");

    // The maps of codes are not translated and never change.
    EXPECT_EQ(Maps::countrySchemeID(), schemesBefore);
    EXPECT_EQ(Maps::useLookupTables(), useBefore);

    // Going back to English has to undo the French labels at once, which would fail if a map kept
    // the labels from its first call.
    TS::setLanguage("E");
    EXPECT_EQ(labelOf(Maps::frequencies(), "30"), "Every 30 seconds");
    EXPECT_EQ(labelOf(Maps::lookupTables(), "ACCOUNT"), "1General ledger account");
}

TEST_F(MapsTest, OptionsOfLookupTablesBuiltOnce) {
    const Maps::CodeLabels& use = Maps::useLookupTables();
    // Equal addresses show that both calls return the same object. Taking the address also
    // requires a return by reference: with a return by value this line would not compile.
    EXPECT_EQ(&use, &Maps::useLookupTables());
    EXPECT_EQ(keysOf(use), (Keys{"ACCOUNT", "AGENT", "CURRENCY", "FORECOLOR", "PAYMODE", "STOCK", "INTRASTAT",
                                 "ARTACC", "PARTTYPE", "ARTFAMILY", "T_AUVIBEL", "T_BEBAT", "T_FOSTPLUS",
                                 "T_RECUPEL", "T_REPROBEL", "CUSTACC", "HISTSTATUS", "HISTTYPE", "CRMOPPSTEP",
                                 "CRMOPPTYPE"}));
    // The value is the name of an option, not a label, and it often differs from the key:
    // "FORECOLOR" depends on "DISPLAY_COLOR".
    EXPECT_EQ(labelOf(use, "FORECOLOR"), "DISPLAY_COLOR");
    EXPECT_EQ(labelOf(use, "PAYMODE"), "PAY");
    EXPECT_EQ(labelOf(use, "CUSTACC"), "ACCOUNT_CATEGORY");
    EXPECT_EQ(labelOf(use, "CRMOPPTYPE"), "CRM_USE_OPPORTUNITY");
    EXPECT_FALSE(labelOf(use, "PARAM"));  // always offered
}

TEST_F(MapsTest, CountrySchemesBuiltOnce) {
    const Maps::CodeLabels& schemes = Maps::countrySchemeID();
    EXPECT_EQ(&schemes, &Maps::countrySchemeID());
    ASSERT_EQ(schemes.size(), 35u);
    EXPECT_EQ(schemes.front(), (std::pair<std::string, std::string>{"AD", "9922"}));
    // A key is not always a bare country code: the last one carries a suffix, so code that reads
    // the keys can't assume two letters.
    EXPECT_EQ(schemes.back(), (std::pair<std::string, std::string>{"DE:CBE", "9958"}));
    EXPECT_EQ(labelOf(schemes, "BE"), "0208");
    EXPECT_EQ(labelOf(schemes, "UK"), "9932");
    EXPECT_EQ(labelOf(schemes, "GR"), "9933");
    EXPECT_EQ(labelOf(schemes, "SE"), "9955");
    EXPECT_EQ(labelOf(schemes, "FR"), "9957");
    // This map has "GR" and "UK" where countriesUE has "EL" and "XI", so a key from one map can't
    // be looked up in the other for these two countries.
    for (const char* absent : {"GB", "EL", "AT", "DK", "ES", "FI", "HU", "IT", "NO", "IS"})
        EXPECT_FALSE(labelOf(schemes, absent)) << absent;
    // Every value is a distinct four-digit code, so that a scheme turns back into one country.
    std::vector<std::string> values;
    for (const auto& [key, value] : schemes) {
        EXPECT_EQ(value.size(), 4u) << key;
        EXPECT_TRUE(std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) << key;
        values.push_back(value);
    }
    // Sorting puts equal values side by side, so adjacent_find reaches the end exactly when there
    // is no duplicate.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end());
}

TEST_F(MapsTest, PeppolSchemesBuiltOnce) {
    const Maps::CodeLabels& schemes = Maps::peppolSchemeID();
    EXPECT_EQ(&schemes, &Maps::peppolSchemeID());
    ASSERT_EQ(schemes.size(), 93u);
    EXPECT_EQ(schemes.front(), (std::pair<std::string, std::string>{"", "GLN (GS1)"}));
    EXPECT_EQ(schemes[1].first, "0002");
    EXPECT_EQ(schemes.back().first, "9959");
    // After the empty key the codes ascend strictly.
    for (size_t i = 2; i < schemes.size(); ++i) EXPECT_LT(schemes[i - 1].first, schemes[i].first) << i;
    const std::vector<std::pair<std::string, std::string>> telling = {
        {"0088", "EAN Location Code"},
        {"0208", "Numero d'entreprise / ondernemingsnummer / Unternehmensnummer"},
        {"0209", "GS1 identification keys (GLN)"},
        {"9925", "Belgium VAT number"},
        {"9938", "Luxemburg VAT number"},
        {"9957", "French VAT number"},
        {"9959", "Employer Identification Number (EIN, USA)"},
    };
    for (const auto& [code, name] : telling) EXPECT_EQ(labelOf(schemes, code), name) << code;
    // Both codes do occur as values in countrySchemeID, for "SE" and "DE:CBE". The two maps cover
    // different sets, so a scheme found there may have no name here.
    EXPECT_FALSE(labelOf(schemes, "9955"));
    EXPECT_FALSE(labelOf(schemes, "9958"));
}

TEST_F(MapsTest, IndexOfKeyCountsInDisplayOrder) {
    const auto technical = Maps::zaviviOutboundDocumentTechnicalStatus();
    // The index is the position in the list and not the code, so inserting a status in the middle
    // would shift the index of those after it.
    EXPECT_EQ(MapTools::getIndexOfKey(technical, "not-registered"), 10);
    EXPECT_EQ(MapTools::getIndexOfKey(technical, ""), 0);
    EXPECT_EQ(MapTools::getIndexOfKey(technical, "sent"), 4);
    EXPECT_EQ(MapTools::getIndexOfKey(technical, "lost"), -1);
    // An unknown status is stored as "unknown".
    EXPECT_EQ(MapTools::getIndexOfKey(technical, "lost", 1), 1);
    EXPECT_EQ(MapTools::getIndexOfKey(technical, "Sent"), -1);  // keys compare exactly
    EXPECT_EQ(MapTools::getIndexOfKey(Maps::zaviviOutboundDocumentBusinessStatus(), "paid"), 8);
    // The stock types start "0", "2", "1", so code "1" is at position 2.
    EXPECT_EQ(MapTools::getIndexOfKey(Maps::stockTypes(), "1"), 2);
    // With a repeated key the first position wins, here 0 and not 2.
    EXPECT_EQ(MapTools::getIndexOfKey({{"a", "1"}, {"b", "2"}, {"a", "3"}}, "a"), 0);
    // An empty map gives the caller's fallback, as an unknown key does; without a fallback the
    // answer is -1.
    EXPECT_EQ(MapTools::getIndexOfKey({}, "a", 7), 7);
}
