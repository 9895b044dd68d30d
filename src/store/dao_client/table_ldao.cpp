#include "store/dao_client/table_ldao.h"

#include "store/dao/base_dao.h"

namespace neska {

std::string objectDbUnavailable(const char* className, const char* operation) {
    const std::string text =
        std::string(className) + "." + operation + ": the object-database store is not available in this version";
    LogService::error(text);
    return text;
}

std::string serverTextLiteral(const std::string& value) {
    return "'" + StringTools::replaceAll(value, "'", "''") + "'";
}

}  // namespace neska
