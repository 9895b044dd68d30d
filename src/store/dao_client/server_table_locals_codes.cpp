// The local side of the code tables, the custom tables and fields and the analytic tables,
// installed when the library loads (before any worker starts).

#include "store/dao/analytics_dao.h"
#include "store/dao/analytics_structure_dao.h"
#include "store/dao/custom_field_dao.h"
#include "store/dao/custom_table_dao.h"
#include "store/dao/lookup_code_dao.h"
#include "store/dao/lookup_table_dao.h"
#include "store/dao/status_dao.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/custom_field_ldao.h"
#include "store/dao_client/custom_table_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/server_table_locals.h"
#include "store/dao_client/status_ldao.h"

namespace neska {
namespace {

[[maybe_unused]] const bool installedCodes = [] {
    LookupTableDAO::descriptor().local = localOpsOf<LookupTable, LookupTableLDAO>();
    LookupCodeDAO::descriptor().local = localOpsOf<LookupCode, LookupCodeLDAO>();
    StatusDAO::descriptor().local = localOpsOf<Status, StatusLDAO>();
    CustomTableDAO::descriptor().local = localOpsOf<CustomTable, CustomTableLDAO>();
    CustomFieldDAO::descriptor().local = localOpsOf<CustomField, CustomFieldLDAO>();
    AnalyticsDAO::descriptor().local = localOpsOf<Analytics, AnalyticsLDAO>();
    AnalyticsStructureDAO::descriptor().local = localOpsOf<AnalyticsStructure, AnalyticsStructureLDAO>();
    return true;
}();

}  // namespace
}  // namespace neska
