/*
 * Builds the table that ties the members of Contact to the server's keys for "pers". The schema()
 * override in the header returns the same object, so code that holds a record through its base
 * class reaches these entries without knowing the concrete type.
 */
#include "model/om_api/contact.h"

namespace neska {

const RecordSchema& Contact::recordSchema() {
    // The lambda runs at the first call and its result is kept for later ones. The language makes
    // this initialisation thread-safe, and if building throws, the next call tries again.
    static const RecordSchema s = [] {
        using C = Contact;
        // An entry holds the member, its label and the server's key, and the last two often
        // differ: isHidden goes with "insleep", comment with "memo". The compiler checks the
        // member pointer but not the strings, so a mistyped key still compiles.
        RecordSchema r("Contact", "pers",
                       {
                           field<&C::contactId>("contactId", "persid"),
                           field<&C::thirdPartyId>("thirdPartyId", "custid"),
                           field<&C::firstname>("firstname", "firstname"),
                           field<&C::name>("name", "name"),
                           field<&C::prefix>("prefix", "prefix"),
                           field<&C::language>("language", "language"),
                           field<&C::function>("function", "function"),
                           field<&C::email>("email", "email"),
                           field<&C::gsm>("gsm", "gsm"),
                           field<&C::phone>("phone", "phone"),
                           field<&C::fax>("fax", "fax"),
                           field<&C::addrStreet>("addrStreet", "adrstreet"),
                           field<&C::addrStreet2>("addrStreet2", "adrstreet2"),
                           field<&C::addrCountryCode>("addrCountryCode", "adrcountry"),
                           field<&C::addrZip>("addrZip", "adrzip"),
                           field<&C::addrCity>("addrCity", "adrcity"),
                           field<&C::ismainAddress>("ismainAddress", "ismain"),
                           field<&C::isDeliveryAddress>("isDeliveryAddress", "isdlv"),
                           field<&C::isDeliveryMainAddress>("isDeliveryMainAddress", "isdlvmain"),
                           field<&C::isInvoiceAddress>("isInvoiceAddress", "isinv"),
                           field<&C::isAccountingAddress>("isAccountingAddress", "isacc"),
                           field<&C::isOkMailing>("isOkMailing", "mailingok"),
                           field<&C::company>("company", "company"),
                           field<&C::vatCountryCode>("vatCountryCode", "vatcountry"),
                           field<&C::vat>("vat", "vat"),
                           field<&C::isVatValid>("isVatValid", "vatvalid"),
                           field<&C::userId>("userId", "userid"),
                           field<&C::description>("description", "descript"),
                           field<&C::title>("title", "title"),
                           field<&C::comment>("comment", "memo"),
                           field<&C::isHidden>("isHidden", "insleep"),
                       });
        // Here a column gives the server's key first and the label of the same field last, so
        // "persid" stands with "contactId". Renaming a label above means renaming it here and in
        // toStringLabels too.
        r.rowColumns = {{"persid", 10, nullptr, "contactId"},
                        {"custid", 10, nullptr, "thirdPartyId"},
                        {"name", 20, nullptr, "name"}};
        r.toStringLabels = {"contactId", "thirdPartyId", "name"};
        return r;
    }();
    return s;
}

}  // namespace neska
