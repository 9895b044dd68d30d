/*
 * Describes the companies to the data dictionary, be they customers, suppliers, factories or
 * warehouses. The constructor sets up the base class and attaches the static buildFields, which
 * adds the fields section by section. The section names come from small static accessors, so the
 * builder and other callers share one spelling of each. Field labels follow the UI language
 * through pick, while the section names are fixed English texts.
 */
#include "model/dictionary/tables/dic_third_party.h"

#include "model/om_api/third_party.h"

namespace neska {

// The base class gets its schema, texts and group first; attachFields can be called after that,
// when the base part exists. The title is picked while this runs, with the texts in the order
// English, French, Dutch.
DicThirdParty::DicThirdParty()
    : DicTable(ThirdParty::recordSchema(), "the_company", "the_companies",
               pick("Companies (customers, suppliers, factories, warehouses)", "Sociétés", "Bedrijven"),
               TableGroup::thirdParty) {
    attachFields(&DicThirdParty::buildFields);
}

// Defines one accessor per section. The string is a local static, made on the first call and kept
// until the program ends, so the returned reference stays valid and other static objects may call
// the accessor during start-up. The macro is undefined after the list to keep it out of the code
// below.
#define NESKA_SECTION(fn, text)                 \
    const std::string& DicThirdParty::fn() {    \
        static const std::string value = text;  \
        return value;                           \
    }
// A new section needs a line in this list and a matching declaration in the class. The texts do
// not go through pick, so code may compare section names without regard to the UI language.
NESKA_SECTION(familyIdentity, "Identity")
NESKA_SECTION(familyMain, "Main")
NESKA_SECTION(subFamilyFinalCust, "Final Cust")
NESKA_SECTION(familyAddress, "Address")
NESKA_SECTION(familyStatus, "Status")
NESKA_SECTION(familyBank, "Bank")
NESKA_SECTION(familyCommunication, "Communication")
NESKA_SECTION(familyConditions, "Conditions")
NESKA_SECTION(subFamilyPaydisc, "Paydisc")
NESKA_SECTION(familyAccounting, "Accounting")
NESKA_SECTION(familyIntrastat, "Intrastat")
NESKA_SECTION(familyLoyaltyCard, "Loyalty card")
NESKA_SECTION(subFamilyFreedelity, "Freedelity")
NESKA_SECTION(familyInvoicing, "Invoicing")
NESKA_SECTION(subFamilyBatch, "Batch")
NESKA_SECTION(familyPointOfSale, "Point of sale")
#undef NESKA_SECTION

void DicThirdParty::buildFields(DicFieldMap& m) {
    // Identity
    const std::string& identity = familyIdentity();
    // The key, and the value that the ThirdParty links of loyalty lines and purchase vouchers
    // hold. It has no section, unlike thirdPartyCode, which stands in Identity and is not part of
    // the key.
    m.add({.name = "thirdPartyId", .label = "ID", .type = "C", .length = 10, .isKey = true, .order = 1});
    m.add({.name = "thirdPartyCode", .label = "Code", .type = "C", .length = 10, .order = 2, .family = identity});
    // Shares the legacy name CUST_NAME with contactName below. Legacy names are not unique in this
    // table: STREET and DISCOUNT are shared too, so such a name cannot lead back to one field.
    m.add({.name = "name", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 40,
           .legacyFieldName = "CUST_NAME", .order = 3, .family = identity});
    m.add({.name = "civilityCode", .label = pick("Civility", "Civilité", "Aanspreektitel"), .type = "C", .length = 5,
           .lookup = "CIVILITY", .family = identity});
    m.add({.name = "title", .label = pick("Title", "Titre", "Titel"), .type = "C", .length = 30, .family = identity});
    m.add({.name = "contactName", .label = pick("Contact name", "Nom contact", "Naam contact"), .type = "C",
           .length = 40, .legacyFieldName = "CUST_NAME", .family = identity});
    // The language of the third party, held as a one-letter code. It has no part in the choice of
    // labels here, which follows the user's language.
    m.add({.name = "languageCode", .label = pick("Language", "Langue", "Taal"), .type = "C", .length = 1,
           .lookup = "LANGUAGE", .family = identity});
    m.add({.name = "warehouseCode", .label = pick("Warehouse", "Dépôt", "Magazijn"),
           .description = "For consignee or for transfer to warehouse", .type = "C", .length = 2, .lookup = "STOCK",
           .family = identity});
    // Links to the key of DicSizeGrid, also text of length 10. It is a default for a supplier, so
    // it means little for a company that is a customer alone.
    m.add({.name = "sizeGridId", .label = pick("Default grid size", "Grille de taille", "Maattabel"),
           .description = "Default size grid for the supplier", .type = "C", .length = 10, .lookup = "SizeGrid",
           .family = identity});
    // The one list in this table. Its number of elements comes from the count CUST_ANA, so a
    // single company cannot have a longer list than another.
    m.add({.name = "analyticsIds", .label = pick("Analytics", "Analytiques", "Analytische"), .type = "C", .length = 10,
           .repeatCountKey = "CUST_ANA", .legacyFieldName = "CUST_ANA#", .lookup = "Analytics", .family = identity});
    m.add({.name = "comment", .label = pick("Comment", "Note", "Opmerking"), .type = "M", .length = 4,
           .family = identity});
    m.add({.name = "peppolEndpointID", .label = pick("Peppol EndpointID", "EndpointID Peppol", "EndpointID Peppol"),
           .type = "C", .length = 11, .family = identity});
    // Length 13 is exactly that of a GLN, whose thirteen digits are kept as text so that a leading
    // zero survives.
    m.add({.name = "peppolGln", .label = "Peppol GLN", .type = "C", .length = 13, .family = identity});
    // The code POK fills the three characters completely, so a longer code would need a longer
    // field. The meaning of the code is told in the English description.
    m.add({.name = "peppolStatus", .label = pick("Peppol status", "Statut Peppol", "Peppol statuut"),
           .description = pick("POK = Peppol OK (the customer was already checked for Peppol)",
                               "(ex devise alternative non utilisée)", "(ex Alternatieve valuta niet gebruikt)"),
           .type = "C", .length = 3, .family = identity});

    // Main / final customer
    const std::string& mainSection = familyMain();
    const std::string& finalCust = subFamilyFinalCust();
    // The lookup leads back to this same table: a company points to another company. The two flags
    // that follow qualify this link and have no subject without it.
    m.add({.name = "linkedThirdPartyId", .label = pick("Linked third party", "Tiers lié", "Gekoppelde derden"),
           .description = "Third party linked code", .type = "C", .length = 10, .lookup = "ThirdParty",
           .family = mainSection, .subFamily = finalCust});
    // True takes the specific prices from the linked company, so a change to that company's prices
    // also concerns the companies that point to it with this flag set.
    m.add({.name = "usePricesLinkedThirdParty",
           .label = pick("Use prices of the linked third", "Utilise les prix du tiers lié", "Prijzen van de eindklant"),
           .description = pick("^Use of specific prices of linked third party",
                               "^Use of specific prices of linked third party",
                               "Specifieke prijzen van de eindklant gebruiken"),
           .type = "L", .length = 1, .family = mainSection, .subFamily = finalCust});
    // The flag is negative: false lets the linked company appear in documents and true leaves it
    // out.
    m.add({.name = "linkedThirdPartyNotInDoc",
           .label = pick("Linked third party not in doc", "Tiers non repris dans les docs", "Niet opnemen in documenten"),
           .description = pick("Do not show linked third party in documents",
                               "Do not show linked third party in documents",
                               "De tweede derde niet opnemen in documenten"),
           .type = "L", .length = 1, .family = mainSection, .subFamily = finalCust});

    // Address
    const std::string& address = familyAddress();
    // The street takes two fields of 40 characters, and the house number has its own below. Code
    // that prints an address has to join the three.
    m.add({.name = "addrStreet", .label = pick("Address", "Adresse", "Adres"), .type = "C", .length = 40,
           .legacyFieldName = "STREET", .family = address});
    m.add({.name = "addrStreet2", .label = pick("Address continued", "Adresse (suite)", "Adres (vervolg)"), .type = "C",
           .length = 40, .legacyFieldName = "STREET", .family = address});
    m.add({.name = "addrNumber", .label = pick("Number in the street", "Numéro", "Nummer"), .type = "C", .length = 10,
           .family = address});
    // The country of the address. The country of the VAT registration is a separate field under
    // Accounting, and the two may differ.
    m.add({.name = "addrCountryCode", .label = pick("Country", "Pays", "Land"), .type = "C", .length = 2,
           .lookup = "COUNTRY", .family = address});
    m.add({.name = "addrZip", .label = pick("ZIP", "Code postal", "Postcode"), .type = "C", .length = 10,
           .family = address});
    m.add({.name = "addrCity", .label = pick("City", "Localité", "Plaats"), .type = "C", .length = 40,
           .family = address});

    // Status
    const std::string& status = familyStatus();
    m.add({.name = "typeCode", .label = "Type", .type = "C", .length = 5, .lookup = "CUSTTYPE", .family = status});
    // Customer and supplier are two independent flags, not values of one type, so a company that
    // buys and sells has both set. A list of suppliers must test isSupplier and not the absence of
    // isCustomer.
    m.add({.name = "isCustomer", .label = pick("Customer", "Client", "Klant"), .type = "L", .length = 1,
           .family = status});
    m.add({.name = "isSupplier", .label = pick("Supplier", "Fournisseur", "Leverancier"), .type = "L", .length = 1,
           .family = status});
    // Marks a record that serves as a model, so lists of real companies may need to leave it out.
    // The model for the point of sale has a flag of its own, isTemplatePos.
    m.add({.name = "isTemplate", .label = "Template", .type = "L", .length = 1, .family = status});
    m.add({.name = "isHidden", .label = pick("Hidden", "En sommeil", "Slapend"), .type = "L", .length = 1,
           .family = status});

    // Bank
    const std::string& bank = familyBank();
    // 34 characters is the longest an IBAN may be without the spaces used in print. A Belgian one
    // takes 16, or 19 when printed in groups of four, but the longest ones fit just without
    // spaces.
    m.add({.name = "iban", .label = "IBAN", .description = "International Bank Account Number", .type = "C",
           .length = 34, .family = bank});
    // A BIC has 8 characters, or 11 with the branch code, so both forms fit.
    m.add({.name = "bic", .label = "BIC/SWIFT", .description = "Bank Identifying Code", .type = "C", .length = 11,
           .family = bank});

    // Communication
    const std::string& communication = familyCommunication();
    m.add({.name = "addrPhone", .label = pick("Phone", "Téléphone", "Tel"), .type = "C", .length = 20,
           .family = communication});
    m.add({.name = "addrMobile", .label = pick("Mobile", "GSM", "GSM"), .type = "C", .length = 20,
           .family = communication});
    m.add({.name = "email", .label = pick("Email", "Email", "E-mail"), .type = "C", .length = 65,
           .family = communication});
    m.add({.name = "website", .label = pick("Web site", "Site internet", "Internet site"), .type = "C", .length = 40,
           .family = communication});

    // Conditions / early payment discount
    const std::string& conditions = familyConditions();
    // Conditions is filled in two places: this field, with a sub-section of its own, comes before
    // Accounting, and the others follow after it. The reference declared above serves both places.
    // The percentage has one decimal where the other discounts have two, so 2.5 fits but 2.25 does
    // not.
    m.add({.name = "earlyPaymentDiscountPc", .label = pick("Early payment discount %", "% d'escompte", "Betal.Kort."),
           .description = "Discount", .type = "F", .length = 4, .decimals = 1, .legacyFieldName = "PAYDISC",
           .family = conditions, .subFamily = subFamilyPaydisc()});

    // Accounting
    const std::string& accounting = familyAccounting();
    m.add({.name = "vatCategoryCode", .label = pick("VAT category", "Régime TVA", "BTW-regime"), .type = "C",
           .length = 1, .lookup = "VATCAT", .family = accounting});
    // Has no lookup, unlike addrCountryCode. A company with an address in France and a Belgian
    // registration has FR there and BE here.
    m.add({.name = "vatCountryCode", .label = pick("VAT country", "Code pays TVA", "Landcode BTW"), .type = "C",
           .length = 2, .family = accounting});
    m.add({.name = "vatNumber", .label = pick("VAT number", "TVA", "BTW"), .type = "C", .length = 20,
           .family = accounting});
    // Sales and purchases have separate codes from the same lookup VAT, so a company that is both
    // customer and supplier can be treated differently in each direction.
    m.add({.name = "saleVatCode", .label = pick("VAT sale code", "TVA vente", "BTW-verkoop"), .type = "C", .length = 5,
           .lookup = "VAT", .family = accounting});
    // A stored result and not a computed one: code that changes vatNumber has to see to this flag
    // too, or it will speak of the earlier number.
    m.add({.name = "isVatNumberValid", .label = pick("VAT validated", "N° TVA valide", "Geldige BTW-Nr"), .type = "L",
           .length = 1, .family = accounting});
    m.add({.name = "purchaseVatCode", .label = pick("VAT purchase code", "TVA achat", "BTW aankoop"), .type = "C",
           .length = 5, .lookup = "VAT", .family = accounting});
    m.add({.name = "bookingCategory", .label = pick("Booking category", "Catégorie comptable", "Boekhoudcategorie"),
           .description = "Crossed with the item booking category, it gives the VAT code and the account number",
           .type = "C", .length = 10, .lookup = "CUSTACC", .family = accounting});
    // Meant for exceptions: a customer on the default account 400000 needs no value here. The
    // length of 8 leaves room for accounts two digits longer than the defaults.
    m.add({.name = "generalAccount",
           .label = pick("General account", "Compte centralisateur", "Centraliserende rekening"),
           .description = "General account centralizing the third party if it is not the default one (400000 for "
                          "customers or 440000 for suppliers in Belgium)",
           .type = "C", .length = 8, .lookup = "ACCOUNT", .family = accounting});
    // Also for exceptions, when the accounting knows the company under another code. It has the
    // same length as thirdPartyCode, so that code would fit here as well.
    m.add({.name = "thirdPartyAccount",
           .label = pick("Third party account", "Compte en comptabilité", "Boekhoud rekening"),
           .description = "If it not the third party code in the accounting", .type = "C", .length = 10,
           .family = accounting});

    // Conditions
    m.add({.name = "agentCode", .label = pick("Agent", "Agent", "Vertegenwoordiger"), .description = "Representative",
           .type = "C", .length = 6, .lookup = "AGENT", .family = conditions});
    m.add({.name = "tariffNumber", .label = pick("Tariff number", "Code tarif", "Tariefcode"), .type = "I", .length = 2,
           .family = conditions});
    m.add({.name = "currencyCode", .label = pick("Currency", "Devise", "Valuta"), .type = "C", .length = 3,
           .lookup = "CURRENCY", .family = conditions});
    // The longest form in the description, 30E10, fills the five characters exactly. A term such
    // as 120E10 would need six and does not fit.
    m.add({.name = "paymentTerm", .label = pick("Payment term", "Délai de paiement", "Betaaltermijn"),
           .description = "30, 30E, 30E10, ...", .type = "C", .length = 5, .lookup = "PAYDELAY", .family = conditions});
    // The discount on the single lines, as the French label tells; the next field is the one on
    // the whole document. Their shape and legacy name are the same, so only the names keep them
    // apart.
    m.add({.name = "discountPc", .label = pick("Discount %", "% remise à la ligne", "% Korting"), .type = "F",
           .length = 5, .decimals = 2, .legacyFieldName = "DISCOUNT", .family = conditions});
    m.add({.name = "globalDiscountPc", .label = pick("Global discount %", "% remise globale", "Globale korting"),
           .type = "F", .length = 5, .decimals = 2, .legacyFieldName = "DISCOUNT", .family = conditions});
    // Another negative flag: false, the usual state, lets vouchers be generated. The description
    // limits it to the automatic generation and says nothing of vouchers made by hand.
    m.add({.name = "isNoPurchaseVoucher",
           .label = pick("No purchase voucher", "Pas de bon d'achat", "Geen aankoopbonnen"),
           .description = pick("Do not generate purchase vouchers (automatic generation)",
                               "Ne pas générer de bons d'achat (génération automatique)",
                               "Geen aankoopbonnen genereren (automatische generatie)"),
           .type = "L", .length = 1, .family = conditions});

    // Intrastat
    const std::string& intrastat = familyIntrastat();
    m.add({.name = "deliveryMode", .label = pick("Delivery mode", "Mode de livraison", "Leverwijze"),
           .description = "Delivery's mode", .type = "C", .length = 4, .lookup = "DLVMODE", .family = intrastat});
    // Unlike deliveryMode, this code has no lookup, so the definition offers no list to choose
    // from or to check against.
    m.add({.name = "transportMode", .label = pick("Transport mode", "Mode de transport", "Vervoerswijze"),
           .description = "Transportation mode", .type = "C", .length = 1, .family = intrastat});

    // Loyalty card
    const std::string& loyalty = familyLoyaltyCard();
    m.add({.name = "isLoyaltyCard", .label = pick("Loyalty card", "Carte de fidélité", "Klantenkaart"), .type = "L",
           .length = 1, .family = loyalty});
    // The percentage is kept apart from isLoyaltyCard, so a value can remain here for a company
    // without a card; test the flag before using it.
    m.add({.name = "loyaltyDiscountPc", .label = pick("Loyalty discount %", "% remise fidélité", "Klantenkaartkorting"),
           .type = "F", .length = 5, .decimals = 2, .legacyFieldName = "DISCOUNT", .family = loyalty});
    // The first name stands in the loyalty section while contactName is in Identity, so a form
    // that shows one section alone shows half of the contact's name.
    m.add({.name = "contactFirstName", .label = pick("Fist name", "Prénom", "Voornaam"), .type = "C", .length = 35,
           .family = loyalty, .subFamily = subFamilyFreedelity()});
    m.add({.name = "birthday", .label = pick("Birthday", "Date d'anniversaire", "Verjaardag"), .type = "D", .length = 8,
           .family = loyalty, .subFamily = subFamilyFreedelity()});

    // Invoicing
    m.add({.name = "deliveriesGroupingCode",
           .label = pick("Deliveries grouping mode", "Mode regroupement livraisons", "Groeperingswijze leveringen"),
           .description = pick("B.L. consolidation mode", "B.L. consolidation mode",
                               "Groeperingswijze van de leveringsbonnen"),
           .type = "C", .length = 10, .lookup = "CODEXPGRP", .family = familyInvoicing(),
           .subFamily = subFamilyBatch()});

    // Point of sale
    const std::string& pos = familyPointOfSale();
    m.add({.name = "isInvoicedImmediately",
           .label = pick("Invoice immediately", "Facturation immédiate", "Onmiddellijke facturering"),
           .description = pick("", "", "Onmiddellijke facturering voorstellen"), .type = "L", .length = 1,
           .family = pos});
    // Concerns who is invoiced, namely the counter sale customer in place of this company, while
    // isInvoicedImmediately concerns when. The two flags can be set independently.
    m.add({.name = "isToInvoiceToCounterSale",
           .label = pick("Invoice counter sale customer", "Facturer sur client comptoir", "Factureren op de kassaklant"),
           .type = "L", .length = 1, .family = pos});
    // Separate from isTemplate under Status: setting one does not set the other, so a search for
    // models must name the flag it means.
    m.add({.name = "isTemplatePos", .label = pick("Template for POS", "Fiche modèle POS", "Modelfiche POS"),
           .type = "L", .length = 1, .family = pos});
}

}  // namespace neska
