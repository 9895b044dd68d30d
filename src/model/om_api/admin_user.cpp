#include "model/om_api/admin_user.h"

#include "model/om_api/admin_record.h"
#include "model/om_api/record_fields.h"
#include "model/om_api/record_json.h"

namespace neska {

const RecordSchema& AdminUser::recordSchema() {
    using C = AdminUser;
    static const RecordSchema s("AdminUser", "myadminuser",
                                adminFields<C>({
                                    field<&C::login>("login", "login"),
                                    field<&C::password>("password", "password"),
                                    field<&C::email>("email", "email"),
                                    field<&C::language>("language", "language"),
                                    field<&C::companyId>("companyId", "company_Id"),
                                    field<&C::resellerId>("resellerId", "reseller_Id"),
                                    field<&C::logisticsUserid>("logisticsUserid", "logisticsUserid"),
                                    field<&C::mobile>("mobile", "mobile"),
                                    field<&C::firstName>("firstName", "firstName"),
                                    field<&C::lastName>("lastName", "lastName"),
                                    field<&C::role>("role", "role"),
                                    field<&C::comment>("comment", "comment"),
                                    field<&C::start>("start", "start"),
                                    field<&C::stop>("stop", "stop"),
                                }), false);
    return s;
}

std::string AdminUser::toString(bool) const {
    static const std::vector<std::string> labels = {"login"};
    return RecordFields::describe(*this, labels);
}

}  // namespace neska
