/*
 * Builds the schema that links ThirdParty members to the keys of the server's "cust" record. It is
 * one long mapping table followed by the row columns and the text labels, which pick out the
 * identifying members by name. The object is created on the first call and shared from then on, so
 * the schema() override costs no rebuild for further records.
 */
#include "model/om_api/third_party.h"

namespace neska {

// The returned reference stays valid until static objects are destroyed at program exit. C++ runs
// the initialiser of a local static once even when several threads arrive together, so callers
// need no lock for the first call.
const RecordSchema& ThirdParty::recordSchema() {
    static const RecordSchema s = [] {
        using T = ThirdParty;
        // The first text is the member's name, the second its key in the record. Keys are part of
        // the exchange with the server and stay as spelled, such as "supplyer" for isSupplier.
        // Several look alike but carry unrelated data: currencyCode is "currid" while peppolStatus
        // is "currid2", and thirdPartyId is "custid" while linkedThirdPartyId is "custid2". The
        // four discounts are also distinct: "paydisc" for early payment, "discount", "gdisc" for
        // the global one and "fideldisc" for the loyalty card. The compiler checks the member
        // pointer, but not whether either text matches it.
        RecordSchema r("ThirdParty", "cust",
                       {
                           field<&T::thirdPartyId>("thirdPartyId", "custid"),
                           field<&T::thirdPartyCode>("thirdPartyCode", "groupid"),
                           field<&T::name>("name", "name"),
                           field<&T::civilityCode>("civilityCode", "civility"),
                           field<&T::title>("title", "title"),
                           field<&T::contactName>("contactName", "name2"),
                           field<&T::languageCode>("languageCode", "language"),
                           field<&T::warehouseCode>("warehouseCode", "stkid"),
                           field<&T::sizeGridId>("sizeGridId", "artcateg"),
                           field<&T::analyticsIds>("analyticsIds", "anas"),
                           field<&T::comment>("comment", "memo"),
                           field<&T::peppolEndpointID>("peppolEndpointID", "endpointid"),
                           field<&T::peppolGln>("peppolGln", "gln"),
                           field<&T::peppolStatus>("peppolStatus", "currid2"),
                           field<&T::linkedThirdPartyId>("linkedThirdPartyId", "custid2"),
                           field<&T::usePricesLinkedThirdParty>("usePricesLinkedThirdParty", "usepric2"),
                           field<&T::linkedThirdPartyNotInDoc>("linkedThirdPartyNotInDoc", "notcust2"),
                           field<&T::addrStreet>("addrStreet", "adrstreet"),
                           field<&T::addrStreet2>("addrStreet2", "adrstreet2"),
                           field<&T::addrNumber>("addrNumber", "streetnum"),
                           field<&T::addrCountryCode>("addrCountryCode", "adrcountry"),
                           field<&T::addrZip>("addrZip", "adrzip"),
                           field<&T::addrCity>("addrCity", "adrcity"),
                           field<&T::typeCode>("typeCode", "custtype"),
                           field<&T::isCustomer>("isCustomer", "customer"),
                           field<&T::isSupplier>("isSupplier", "supplyer"),
                           field<&T::isTemplate>("isTemplate", "template"),
                           field<&T::isHidden>("isHidden", "insleep"),
                           field<&T::iban>("iban", "iban"),
                           field<&T::bic>("bic", "bic"),
                           field<&T::addrPhone>("addrPhone", "adrphone"),
                           field<&T::addrMobile>("addrMobile", "adrphone2"),
                           field<&T::email>("email", "email"),
                           field<&T::website>("website", "website"),
                           field<&T::earlyPaymentDiscountPc>("earlyPaymentDiscountPc", "paydisc"),
                           field<&T::vatCategoryCode>("vatCategoryCode", "vatcat"),
                           field<&T::vatCountryCode>("vatCountryCode", "vatcountry"),
                           field<&T::vatNumber>("vatNumber", "vat"),
                           field<&T::saleVatCode>("saleVatCode", "vatid"),
                           field<&T::isVatNumberValid>("isVatNumberValid", "vatvalid"),
                           field<&T::purchaseVatCode>("purchaseVatCode", "buyvatid"),
                           field<&T::bookingCategory>("bookingCategory", "custaccid"),
                           field<&T::generalAccount>("generalAccount", "centralacc"),
                           field<&T::thirdPartyAccount>("thirdPartyAccount", "accountid"),
                           field<&T::agentCode>("agentCode", "agent"),
                           field<&T::tariffNumber>("tariffNumber", "tarif"),
                           field<&T::currencyCode>("currencyCode", "currid"),
                           field<&T::paymentTerm>("paymentTerm", "paydelay"),
                           field<&T::discountPc>("discountPc", "discount"),
                           field<&T::globalDiscountPc>("globalDiscountPc", "gdisc"),
                           field<&T::isNoPurchaseVoucher>("isNoPurchaseVoucher", "outpur"),
                           field<&T::deliveryMode>("deliveryMode", "dlvmode"),
                           field<&T::transportMode>("transportMode", "transport"),
                           field<&T::isLoyaltyCard>("isLoyaltyCard", "fidel"),
                           field<&T::loyaltyDiscountPc>("loyaltyDiscountPc", "fideldisc"),
                           field<&T::contactFirstName>("contactFirstName", "firstname"),
                           field<&T::birthday>("birthday", "birthdate"),
                           field<&T::deliveriesGroupingCode>("deliveriesGroupingCode", "codexpgrp"),
                           field<&T::isInvoicedImmediately>("isInvoicedImmediately", "directinv"),
                           field<&T::isToInvoiceToCounterSale>("isToInvoiceToCounterSale", "invpos"),
                           field<&T::isTemplatePos>("isTemplatePos", "tp_pos"),
                       });
        // The first text of a column is the record key and the last is the member name, so
        // "custid" goes with thirdPartyId. Renaming a member means changing the name here as well
        // as in its field entry, because these are plain texts.
        r.rowColumns = {{"custid", 10, nullptr, "thirdPartyId"},
                        {"groupid", 10, nullptr, "thirdPartyCode"},
                        {"name", 20, nullptr, "name"}};
        // These are member names, not record keys: "thirdPartyCode" is right here, where "groupid"
        // would be the key.
        r.toStringLabels = {"thirdPartyId", "thirdPartyCode", "name"};
        return r;
    }();
    return s;
}

}  // namespace neska
