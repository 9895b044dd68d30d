/*
 * Drives the currency map through its whole life: base currency from the company setting, stored
 * codes, conversions, failures and a change of folder. The tests look at the same state from three
 * sides: the COMPANY_CURRID setting, the rows of the "CURRENCY" table and the map built from them.
 * Clearing the cache drops the map but not the rows, so the next call has to rebuild it. Calls
 * that return a string answer "" for success, and must() unwraps the others.
 */
#include "store/dao_client/lookup_codes/currency_ldao.h"

#include "base/services/folder_hooks.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class CurrencyLDAOTest : public test::FolderTest {
protected:
    // Only these three fields are set. With forOneBase true the rate counts units for one base
    // unit, so 2 makes one unit worth 0.5; with false it is the worth of one unit, so 2 stays 2.
    static Currency currencyOf(const std::string& code, double rate, bool forOneBase) {
        Currency c;
        c.code = code;
        c.rate = rate;
        c.isRateForOneFolderCurrency = forOneBase;
        return c;
    }
    // Reads the setting itself, past CurrencyLDAO, to show what was really stored; "?" can be
    // mistaken for neither an empty value nor a currency code.
    static std::string storedBase() {
        return must(FolderHooks::readSettingIsolate("COMPANY_CURRID", DynValue("?"))).asString();
    }
};

TEST_F(CurrencyLDAOTest, AnEmptyCompanyCurrencyBecomesEuroAndSymbolsFollowTheCode) {
    ASSERT_EQ(FolderHooks::saveSettingIsolate("COMPANY_CURRID", ""), "");
    // An empty code asks for the symbol of the base currency. The symbols are written as UTF-8
    // bytes, so the check does not depend on the encoding of the source.
    EXPECT_EQ(CurrencyLDAO::symbol(""), "\xE2\x82\xAC");
    EXPECT_EQ(CurrencyLDAO::baseCurrency(), "EUR");
    // The euro fallback is written back to the setting, not merely returned.
    EXPECT_EQ(storedBase(), "EUR");

    // A code without a symbol of its own comes back unchanged, and case counts: "eur" does not
    // become the euro sign.
    for (const auto& [code, symbol] : std::vector<std::pair<std::string, std::string>>{
             {"%", "%"}, {"USD", "$"}, {"GBP", "\xC2\xA3"}, {"JPY", "\xC2\xA5"}, {"CHF", "CHF"}, {"eur", "eur"}})
        EXPECT_EQ(CurrencyLDAO::symbol(code), symbol) << code;
}

TEST_F(CurrencyLDAOTest, TheBaseCurrencyIsStoredOnceWhateverLoadsOrSavesIt) {
    ASSERT_EQ(FolderHooks::saveSettingIsolate("COMPANY_CURRID", "CHF"), "");
    ASSERT_EQ(CurrencyLDAO::init(), "");
    LookupCodeLDAO table("CURRENCY");
    // init() has already stored the base currency as a row, the only one in the table.
    ASSERT_EQ(must(table.getCount()), 1);
    const LookupCode stored = *must(table.getByCode("CHF"));
    const Currency chf = CurrencyLDAO::fromLookupCode(stored);
    EXPECT_EQ(chf.symbol, "CHF");
    EXPECT_EQ(chf.rate, 1.0);
    EXPECT_EQ(chf.pictureUnitPrice, "99999999.99");
    EXPECT_EQ(chf.pictureAmount, "99 999 999.99");
    EXPECT_EQ(chf.roundUnitPrice, "2");
    EXPECT_EQ(chf.roundAmount, "2");
    EXPECT_EQ(chf.decimalsUnitPrice, 2);
    EXPECT_EQ(chf.decimalsAmount, 2);
    EXPECT_TRUE(chf.isRateForOneFolderCurrency);
    EXPECT_EQ(chf.bankVouchers, "0.01;0.02;0.05;0.10;0.20;0.50;1.00;2.00;5.00;10.00;20.00;50.00;100.00;200.00;500.00");
    EXPECT_EQ(chf.id, stored.id);
    EXPECT_EQ(chf.sysUId, stored.sysUId);

    // Loaded again, and a fresh base currency saved over it: still one code, the same identity.
    ASSERT_EQ(CurrencyLDAO::loadMap(), "");
    // A fresh record has its own sysUId, so save() can find the existing row only by its code.
    Currency fresh = CurrencyLDAO::createBaseCurrency();
    EXPECT_NE(fresh.sysUId, stored.sysUId);
    fresh.pictureAmount = "99'999'999.99";
    ASSERT_EQ(CurrencyLDAO::save(fresh), "");
    EXPECT_EQ(must(table.getCount()), 1);
    const LookupCode after = *must(table.getByCode("CHF"));
    EXPECT_EQ(after.id, stored.id);
    EXPECT_EQ(after.sysUId, stored.sysUId);
    EXPECT_EQ(after.lookupCodeId, stored.lookupCodeId);
    // The third text column holds pictureAmount; the new picture is stored although the row keeps
    // its old identity.
    EXPECT_EQ(after.valueAlphas[2], "99'999'999.99");
    // The map holds what was stored, under the stored identity.
    const Currency inMap = *must(CurrencyLDAO::getByCode("CHF"));
    EXPECT_EQ(inMap.id, stored.id);
    EXPECT_EQ(inMap.pictureAmount, "99'999'999.99");

    // Another worker's view (a cleared cache) loads it and stores nothing more.
    CacheService::clear();
    ASSERT_EQ(CurrencyLDAO::loadMap(), "");
    EXPECT_EQ(must(table.getCount()), 1);
}

TEST_F(CurrencyLDAOTest, RatesAndConversionsInBothDirectionsOfTheRateFlag) {
    ASSERT_EQ(CurrencyLDAO::init(), "");
    ASSERT_EQ(CurrencyLDAO::save(currencyOf("USD", 2, true)), "");  // 2 USD for 1 EUR
    ASSERT_EQ(CurrencyLDAO::save(currencyOf("GBP", 2, false)), "");  // 1 GBP is 2 EUR
    struct Case {
        const char* code;
        double rate;
        double base;  // of 100
    };
    // One USD is 1 / 2 = 0.5, so 100 USD are 50; one GBP is 2, so 100 GBP are 200. An empty code
    // stands for the base currency. These values are exact in binary, which allows a plain
    // equality check.
    for (const Case& c : {Case{"USD", 0.5, 50}, Case{"GBP", 2, 200}, Case{"", 1, 100}, Case{"EUR", 1, 100}}) {
        EXPECT_EQ(must(CurrencyLDAO::getRateFor1Currency(c.code)), c.rate) << c.code;
        EXPECT_EQ(must(CurrencyLDAO::toBase(c.code, 100)), c.base) << c.code;
    }
    // No rounding.
    EXPECT_DOUBLE_EQ(must(CurrencyLDAO::toBase("USD", 0.01)), 0.005);

    // Saved codes are read back the same by another worker.
    CacheService::clear();
    EXPECT_EQ(must(CurrencyLDAO::toBase("GBP", 100)), 200.0);
    EXPECT_EQ(must(CurrencyLDAO::toBase("USD", 100)), 50.0);
}

TEST_F(CurrencyLDAOTest, AnUnknownCurrencyOrAZeroRateIsAnErrorLoggedOncePerCode) {
    // A rate of 0 is accepted by save(); the error comes when the currency is used.
    ASSERT_EQ(CurrencyLDAO::save(currencyOf("ZRO", 0, true)), "");
    ASSERT_EQ(CurrencyLDAO::init(), "");

    // The second round shows that the error is returned on each call, although it is logged only
    // the first time.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(must(CurrencyLDAO::getByCode("XYZ")));
        Result<double> unknown = CurrencyLDAO::toBase("XYZ", 100);
        ASSERT_FALSE(unknown.ok());
        EXPECT_EQ(unknown.error(), "Currency 'XYZ' not found");
        EXPECT_EQ(CurrencyLDAO::getRateFor1Currency("XYZ").error(), "Currency 'XYZ' not found");

        // The code is stored, yet a lookup answers as if it were absent, because nothing can be
        // converted with it.
        EXPECT_FALSE(must(CurrencyLDAO::getByCode("ZRO")));
        EXPECT_EQ(CurrencyLDAO::toBase("ZRO", 100).error(), "Currency 'ZRO' has an exchange rate of 0");
        EXPECT_EQ(CurrencyLDAO::getRateFor1Currency("ZRO").error(), "Currency 'ZRO' has an exchange rate of 0");
    }
    const std::string log = logText();
    EXPECT_EQ(countOf(log, "Currency 'XYZ' not found"), 1u);
    EXPECT_EQ(countOf(log, "Currency 'ZRO' has an exchange rate of 0"), 1u);

    // A code that merely starts like a logged one is logged for itself.
    EXPECT_FALSE(must(CurrencyLDAO::getByCode("XY")));
    // The closing quote in the searched text keeps the 'XYZ' line from being counted here.
    EXPECT_EQ(countOf(logText(), "Currency 'XY' not found"), 1u);
}

TEST_F(CurrencyLDAOTest, AFailedStoreIsTheAnswerAndLeavesTheMapToBeLoadedAgain) {
    ASSERT_EQ(CurrencyLDAO::symbol(""), "\xE2\x82\xAC");  // makes nothing but the setting
    ASSERT_EQ(must(LookupCodeLDAO("CURRENCY").getList()).size(), 0u);
    // Only inserts fail, so the table can still be read and the failure comes from storing the
    // base currency.
    StoreFaults::failPuts("LookupCode", "store refused", StoreFaults::Put::insert);
    const std::string e = CurrencyLDAO::init();
    EXPECT_NE(e.find("store refused"), std::string::npos) << e;
    EXPECT_FALSE(CurrencyLDAO::currencies().has_value());
    // The load is tried again and its error returned, rather than "not found" for a currency that
    // could not be looked up.
    EXPECT_NE(CurrencyLDAO::toBase("USD", 1).error().find("store refused"), std::string::npos);
    EXPECT_NE(CurrencyLDAO::save(currencyOf("USD", 2, true)).find("store refused"), std::string::npos);

    StoreFaults::clear();
    // No init() is needed after the fault: the conversion itself loads the map and stores the
    // missing base currency.
    EXPECT_EQ(must(CurrencyLDAO::toBase("EUR", 3)), 3.0);
    EXPECT_EQ(must(LookupCodeLDAO("CURRENCY").getCount()), 1);
}

TEST_F(CurrencyLDAOTest, FolderStateIsDroppedWhenTheFolderChanges) {
    // Folder "acme": a unit table first, so that the VAT table gets another id than in "beta".
    ASSERT_EQ(LookupCodeLDAO("UNIT").createIfNotExist("KG", "Kilogram"), "");
    Vat v;
    v.code = "21";
    v.names = {"Standard"};
    v.vatPcToPay = 21;
    ASSERT_EQ(VatLDAO::save(v), "");
    ASSERT_EQ(CurrencyLDAO::init(), "");
    const int64_t acmeVat = must(VatLDAO::tableId());
    EXPECT_EQ(CurrencyLDAO::baseCurrency(), "EUR");

    // Folder "beta", as a login to another folder does it.
    openFolder("beta", "BE");
    // Must come before the first currency call in this folder, since that call settles the base
    // currency.
    ASSERT_EQ(FolderHooks::saveSettingIsolate("COMPANY_CURRID", "USD"), "");
    v.vatPcToPay = 6;
    ASSERT_EQ(VatLDAO::save(v), "");

    EXPECT_NE(must(VatLDAO::tableId()), acmeVat);
    // 21 here would mean that the percentage of "acme" was still in use.
    EXPECT_EQ(must(VatLDAO::getVatPercentage("21")), 6.0);
    EXPECT_EQ(CurrencyLDAO::symbol(""), "$");
    EXPECT_EQ(must(CurrencyLDAO::toBase("USD", 10)), 10.0);
    // EUR was the base of "acme"; a map left over from there would answer 10.
    EXPECT_EQ(CurrencyLDAO::toBase("EUR", 10).error(), "Currency 'EUR' not found");
    EXPECT_EQ(must(LookupCodeLDAO("CURRENCY").getCount()), 1);
}

}  // namespace
}  // namespace neska
