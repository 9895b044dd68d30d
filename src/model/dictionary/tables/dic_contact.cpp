#include "model/dictionary/tables/dic_contact.h"

#include "model/om_api/contact.h"

namespace neska {

DicContact::DicContact()
    : DicTable(Contact::recordSchema(), "the_contact person", "the_contact persons",
               pick("Contact persons", "Personnes de contact", "Contactpersonen"), TableGroup::thirdParty) {
    attachFields(&DicContact::buildFields);
}

#define NESKA_SECTION(fn, text)                 \
    const std::string& DicContact::fn() {       \
        static const std::string value = text;  \
        return value;                           \
    }
NESKA_SECTION(familyIdentity, "Identity")
NESKA_SECTION(familyCommunication, "Communication")
NESKA_SECTION(familyAddress, "Address")
NESKA_SECTION(subFamilyAddressUsage, "Address usage")
NESKA_SECTION(familyCompany, "Company")
NESKA_SECTION(familyMiscellaneous, "Miscellaneous")
#undef NESKA_SECTION

void DicContact::buildFields(DicFieldMap& m) {
    m.add({.name = "contactId", .label = "ID", .description = "Reference", .type = "C", .length = 10, .isKey = true,
           .order = 1});
    m.add({.name = "thirdPartyId", .label = pick("Third party", "Société", "Bedrijf"), .description = "Company",
           .type = "C", .length = 10, .order = 2, .lookup = "ThirdParty"});

    const std::string& identity = familyIdentity();
    m.add({.name = "firstname", .label = pick("First name", "Prénom", "Voornaam"), .description = "First name",
           .type = "C", .length = 15, .family = identity});
    m.add({.name = "name", .label = pick("Name", "Nom", "Naam"), .description = "Name", .type = "C", .length = 25,
           .order = 3, .family = identity});
    m.add({.name = "prefix",
           .label = pick("Prefix (MR., MRS., ...)", "Préfix (M., MME., ...)", "Voorvoegsel (MEVR., MR., ...)"),
           .description = "Prefix", .type = "C", .length = 15, .family = identity});
    m.add({.name = "language", .label = pick("Language", "Langue", "Taal"), .description = "Language", .type = "C",
           .length = 1, .lookup = "LANGUAGE", .family = identity});
    m.add({.name = "function", .label = pick("Function", "Fonction", "Functie"), .description = "Function", .type = "C",
           .length = 35, .family = identity});

    const std::string& communication = familyCommunication();
    m.add({.name = "email", .label = pick("Email", "E-Mail", "E-mail"), .description = "E-Mail", .type = "C",
           .length = 65, .family = communication});
    m.add({.name = "gsm", .label = pick("Mobile", "GSM", "GSM"), .description = "GSM", .type = "C", .length = 20,
           .family = communication});
    m.add({.name = "phone", .label = pick("Phone", "Téléphone", "Tel"), .description = "Phone", .type = "C",
           .length = 20, .family = communication});
    m.add({.name = "fax", .label = pick("Phone 2", "Téléphone 2", "Tel 2"), .description = "Fax", .type = "C",
           .length = 20, .family = communication});

    const std::string& address = familyAddress();
    const std::string& usage = subFamilyAddressUsage();
    m.add({.name = "addrStreet", .label = pick("Address", "Adresse", "Adres"), .description = "Address", .type = "C",
           .length = 40, .legacyFieldName = "STREET", .family = address});
    m.add({.name = "addrStreet2", .label = pick("Address 2", "Complément adresse", "Aanvulling adres"),
           .description = "Supplemental address", .type = "C", .length = 40, .legacyFieldName = "STREET",
           .family = address});
    m.add({.name = "addrCountryCode", .label = pick("Country", "Pays", "Land"), .description = "Country", .type = "C",
           .length = 2, .lookup = "COUNTRY", .family = address});
    m.add({.name = "addrZip", .label = pick("Zip", "Code postal", "Postcode"), .description = "Postal code",
           .type = "C", .length = 10, .family = address});
    m.add({.name = "addrCity", .label = pick("City", "Localité", "Plaats"), .description = "Town/city", .type = "C",
           .length = 40, .family = address});
    m.add({.name = "ismainAddress",
           .label = pick("Is main address", "Adresse principale", "Hoofdadres"),
           .description = pick("The address is the principal one", "The address is the principal one",
                               "Het adres is dat van het hoofdadres"),
           .type = "L", .length = 1, .family = address, .subFamily = usage});
    m.add({.name = "isDeliveryAddress", .label = pick("Is for delivery", "Adresse livraison", "Leveringsadres"),
           .description = "Delivery address", .type = "L", .length = 1, .family = address, .subFamily = usage});
    m.add({.name = "isDeliveryMainAddress",
           .label = pick("Is main delivery", "Adresse livraison principale", "Hoofdadres levering"),
           .description = "Main shipping address", .type = "L", .length = 1, .family = address, .subFamily = usage});
    m.add({.name = "isInvoiceAddress", .label = pick("Is for invoice", "Adresse facturation", "Facturatieadres"),
           .description = "Invoicing address", .type = "L", .length = 1, .family = address, .subFamily = usage});
    m.add({.name = "isAccountingAddress",
           .label = pick("Is for accounting", "Adresse comptabilité", "Adres boekhouding"),
           .description = "Accounting address", .type = "L", .length = 1, .family = address, .subFamily = usage});
    m.add({.name = "isOkMailing",
           .label = pick("Is for mailing", "Inclure dans les mailings", "Opnemen in de mailings"),
           .description = "Include in mailings", .type = "L", .length = 1, .family = address, .subFamily = usage});

    const std::string& company = familyCompany();
    m.add({.name = "company", .label = pick("Company name", "Nom société", "Bedrijfnaam"), .description = "Company",
           .type = "C", .length = 40, .family = company});
    m.add({.name = "vatCountryCode", .label = pick("VAT country", "Code pays TVA", "Landcode BTW"),
           .description = "VAT country code", .type = "C", .length = 2, .family = company});
    m.add({.name = "vat", .label = pick("VAT number", "N° TVA", "BTW-nummer"), .description = "VAT", .type = "C",
           .length = 20, .family = company});
    m.add({.name = "isVatValid", .label = pick("Is VAT number valid", "N° TVA valide", "Geldige BTW-nummer"),
           .description = "Valid VAT code", .type = "L", .length = 1, .family = company});

    const std::string& miscellaneous = familyMiscellaneous();
    m.add({.name = "userId", .label = pick("User linked to this person", "Utilisateur", "Gebruiker"),
           .description = "Persons", .type = "C", .length = 8, .lookup = "User", .family = miscellaneous});
    m.add({.name = "description", .label = pick("Description", "Libellé", "Omschrijving"), .description = "Description",
           .type = "C", .length = 40, .family = miscellaneous});
    m.add({.name = "title", .label = pick("Title", "Titre", "Titel"), .description = "Title", .type = "C", .length = 20,
           .family = miscellaneous});
    m.add({.name = "comment", .label = pick("Comment", "Note", "Notitie"), .description = "Note", .type = "M",
           .length = 4, .family = miscellaneous});
    m.add({.name = "isHidden", .label = pick("Hidden", "En sommeil", "Slapend"), .description = "Dormant", .type = "L",
           .length = 1, .family = miscellaneous});
}

}  // namespace neska
