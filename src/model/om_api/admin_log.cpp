#include "model/om_api/admin_log.h"

#include "model/om_api/admin_record.h"
#include "model/om_api/record_fields.h"
#include "model/om_api/record_json.h"

namespace neska {

const RecordSchema& AdminLog::recordSchema() {
    using C = AdminLog;
    static const RecordSchema s("AdminLog", "AdminLog",
                                adminFields<C>({
                                    field<&C::source>("source", "source"),
                                    field<&C::resellerId>("resellerId", "reseller_Id"),
                                    field<&C::databaseTokenId>("databaseTokenId", "databaseToken_Id"),
                                    field<&C::databaseId>("databaseId", "database_Id"),
                                    field<&C::level>("level", "level"),
                                    field<&C::message>("message", "message"),
                                    field<&C::stackTrace>("stackTrace", "stackTrace"),
                                    field<&C::count>("count", "count"),
                                }), false);
    return s;
}

std::string AdminLog::toString(bool) const { return ""; }

}  // namespace neska
