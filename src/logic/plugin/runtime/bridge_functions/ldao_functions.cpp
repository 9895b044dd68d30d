/*
 * Looks up records through the local data access classes and hands plug-ins plain text. Both error
 * results and exceptions end here, so neither reaches the interpreter.
 */
#include "logic/plugin/runtime/bridge_functions/ldao_functions.h"

#include <exception>
#include <string>

#include "base/services/log_service.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"

namespace neska {

std::string LdaoFunctions::getItemIdById(int64_t id) {
    try {
        auto item = ItemLDAO::get(id);
        if (!item.ok()) {
            LogService::pluginPrint("getItemIdById: " + item.error());
            return "";
        }
        // A missing item gives "" like a failure does, but without a line in the console.
        return item.value() ? item.value()->itemId : "";
    } catch (const std::exception& e) {
        LogService::pluginPrint(std::string("getItemIdById: ") + e.what());
        return "";
    }
}

std::string LdaoFunctions::getDocRowsByItemId(const std::string& itemId) {
    try {
        auto rows = DocRowLDAO::getDocRowsByItemId(itemId);
        if (!rows.ok()) {
            LogService::pluginPrint("getDocRowsByItemId: " + rows.error());
            return "";
        }
        // The array is joined by hand from each row's own JSON text. No rows give "[]", which a
        // plug-in can tell from the "" of a failure.
        std::string out = "[";
        for (size_t k = 0; k < rows.value().size(); ++k) {
            if (k) out += ",";
            out += rows.value()[k].toJsonText();
        }
        return out + "]";
    } catch (const std::exception& e) {
        LogService::pluginPrint(std::string("getDocRowsByItemId: ") + e.what());
        return "";
    }
}

}  // namespace neska
