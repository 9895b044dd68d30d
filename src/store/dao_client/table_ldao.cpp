/*
 * Quotes text for the server's conditions: O'Neil becomes 'O''Neil'.
 */
#include "store/dao_client/table_ldao.h"

#include "store/dao/base_dao.h"

namespace neska {

std::string serverTextLiteral(const std::string& value) {
    return "'" + StringTools::replaceAll(value, "'", "''") + "'";
}

}  // namespace neska
