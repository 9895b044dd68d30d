#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "logic/services/settings_service.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "model/om_client/vat.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/access_point_server.h"
#include "support/pdf_readback.h"

namespace neska::test {

// Documents that the UBL writer accepts and the access point takes, in the open folder: the
// company data (for a booking company when a prefix is given), its supplier id at the access
// point, the 21 % VAT code, journals, customers and one-row documents.
struct PeppolSendFixture {
    // Fonts and the PDF that goes with each UBL need the GUI application.
    static void prepareFolder(const std::string& prefix = "", const std::string& supplierId = "SUP-1") {
        startGuiApplication();
        const std::string p = prefix.empty() ? "" : prefix + "_";
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"COMPANY_NAME", "A & B Atelier"}, {"COMPANY_ADDRESS", "Rue Haute 4"}, {"COMPANY_ZIP", "4000"},
                 {"COMPANY_CITY", "Liège"}, {"COMPANY_VAT", "BE 0403.170.701"}, {"COMPANY_EMAIL", "info@ab.test"},
                 {"COMPANY_TEL", "+32 4 123 45 67"}, {"COMPANY_IBAN", "BE68 5390-0754.7034"},
                 {"COMPANY_CURRID", "EUR"}, {"COMPANY_ZAVIVI_UUID", supplierId}})
            ASSERT_EQ(SettingsService::saveSettingIsolateSync(p + key, DynValue(value)), "") << key;
        Vat v;
        v.code = "21";
        v.names = {"21"};
        v.vatPcToPay = 21;
        v.peppolVatCategory = "S";
        ASSERT_EQ(VatLDAO::save(v), "");
        ASSERT_EQ(CurrencyLDAO::loadMap(), "");
    }

    static void journal(const std::string& id, const std::string& type, const std::string& bookingCompany = "") {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.warehouseCode = "W1";
        j.bookingCompany = bookingCompany;
        j.sysUId = "uid-jnl-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }

    // A Belgian customer; without VAT number it has no Peppol data at all.
    static ThirdParty customer(const std::string& id, const std::string& vatNumber = "BE0876543270",
                               const std::string& peppolStatus = "") {
        ThirdParty t;
        t.thirdPartyId = id;
        t.thirdPartyCode = id;
        t.name = "Client " + id;
        t.addrStreet = "Main street 1";
        t.addrZip = "1000";
        t.addrCity = "City";
        t.addrCountryCode = "BE";
        t.vatNumber = vatNumber;
        if (!vatNumber.empty()) t.vatCountryCode = vatNumber.substr(0, 2);
        t.peppolStatus = peppolStatus;
        t.email = "buyer@" + id + ".test";
        t.sysUId = "uid-tp-" + id;
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        return t;
    }

    // The customer's reference as the access point's customer search receives it.
    static std::string reference(const ThirdParty& customer) {
        return ThirdPartyLDAO::getPeppolSchemeID(ThirdPartyLDAO::getVatCountryCode(customer)) + ":" +
               ThirdPartyLDAO::getThirdEndPointId(customer);
    }

    // A stored document of one row (2 x 50.00 at 21 %) with its totals.
    static Doc document(const std::string& journalId, const std::string& type, const std::string& customerId,
                        int64_t number) {
        Doc doc;
        doc.number = number;
        doc.docId = journalId + "-" + std::to_string(number);
        doc.journalId = journalId;
        doc.journalType = type;
        doc.thirdPartyId = customerId;
        doc.currencyCode = "EUR";
        doc.date = DateTime::local(2025, 3, 4, 10, 0);
        doc.sysUId = "uid-doc-" + doc.docId;
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        DocRow row;
        row.doc_id = doc.id;
        row.journalId = doc.journalId;
        row.number = doc.number;
        row.rowOrder = 1;
        row.name = "Chair";
        row.qty = 2;
        row.unitPrice = 50;
        row.amount = 100;
        row.vatCode = "21";
        row.vatPc = 21;
        row.amountVatIncluded = 121;
        row.docRowId = doc.docId + "-r1";
        row.sysUId = "uid-" + row.docRowId;
        EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
        EXPECT_EQ(DocLDAO::computeTotals(doc), "");
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        return doc;
    }
};

}  // namespace neska::test
