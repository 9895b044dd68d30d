#include "model/om_api/admin_company.h"

#include "model/om_api/admin_record.h"
#include "model/om_api/record_fields.h"
#include "model/om_api/record_json.h"

namespace neska {

const RecordSchema& AdminCompany::recordSchema() {
    using C = AdminCompany;
    static const RecordSchema s("AdminCompany", "myadmincompany",
                                adminFields<C>({
                                    field<&C::code>("code", "code"),
                                    field<&C::name>("name", "name"),
                                    field<&C::resellerId>("resellerId", "reseller_Id"),
                                    field<&C::address>("address", "address"),
                                    field<&C::phone>("phone", "phone"),
                                    field<&C::vatCountry>("vatCountry", "vatCountry"),
                                    field<&C::vatNumber>("vatNumber", "vatNumber"),
                                    field<&C::contact>("contact", "contact"),
                                    field<&C::email>("email", "email"),
                                    field<&C::language>("language", "language"),
                                    field<&C::serialNumber>("serialNumber", "serialNumber"),
                                    field<&C::comment>("comment", "comment"),
                                    field<&C::cloudStorageProvider>("cloudStorageProvider", "cloudStorageProvider"),
                                    field<&C::cloudStorageJson>("cloudStorageJson", "cloudStorageJson"),
                                    field<&C::emailProvider>("emailProvider", "emailProvider"),
                                    field<&C::emailJson>("emailJson", "emailJson"),
                                    field<&C::emailProvidersJson>("emailProvidersJson", "emailProvidersJson"),
                                    field<&C::peppolStart>("peppolStart", "peppolStart"),
                                    field<&C::peppolStartUserId>("peppolStartUserId", "peppolStartUser_Id"),
                                    field<&C::peppolIBANs>("peppolIBANs", "peppolIBANs"),
                                    field<&C::peppolVatId>("peppolVatId", "peppolVatId"),
                                    field<&C::peppolNameId>("peppolNameId", "peppolNameId"),
                                    field<&C::peppolIBANIds>("peppolIBANIds", "peppolIBANIds"),
                                    field<&C::peppolHistory>("peppolHistory", "peppolHistory"),
                                    field<&C::peppolReasonBlocked>("peppolReasonBlocked", "peppolReasonBlocked"),
                                }), false);
    return s;
}

std::string AdminCompany::toString(bool) const {
    static const std::vector<std::string> labels = {"code", "name"};
    return RecordFields::describe(*this, labels);
}

}  // namespace neska
