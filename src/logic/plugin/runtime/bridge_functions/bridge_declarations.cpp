/*
 * Holds the single table of host function signatures, built on the first call and handed out by
 * reference afterwards. The compiler checks plug-in calls against it, and readEvc gets the same
 * table when a compiled file is loaded.
 */
#include "logic/plugin/runtime/bridge_functions/bridge_declarations.h"

#include <vector>

namespace neska {

const std::vector<plugin_lang::HostFunction>& addBridgeFunctions() {
    using K = plugin_lang::HostValueKind;
    // The place of a parameter is a contract: the bound functions read their arguments by index,
    // so "getArgs" of navigateToList, the seventh, is read there as v[6]. A third value of true
    // marks a parameter that may be left out.
    static const std::vector<plugin_lang::HostFunction> functions = {
        {"httpRequest", {{"function", K::Text}, {"url", K::Text}, {"body", K::Text}, {"header", K::Map}}},
        {"testBridgeLDAO", {}},
        {"getDocRowsByItemId", {{"itemId", K::Text}}},
        {"getItemIdById", {{"Id", K::Text}}},
        // control and getArgs may be left out, as the declaration says.
        {"navigateToList",
         {{"tableName", K::Text}, {"parentTableName", K::Text}, {"parentId", K::Integer}, {"isSelect", K::Boolean, true},
          {"hideMenu", K::Boolean, true}, {"control", K::Text, true}, {"getArgs", K::Text, true}}},
        {"navigateToForm",
         {{"objectId", K::Integer}, {"tableName", K::Text}, {"parentTableName", K::Text}, {"parentId", K::Integer},
          {"title", K::Text}, {"subForm", K::Text}, {"subFormControl", K::Text, true}, {"getArgs", K::Text, true},
          {"isSelect", K::Boolean}}},
        {"navigateToMenu", {{"title", K::Text}, {"childTableName", K::Text}}},
        {"getListFilter",
         {{"omClassName", K::Text}, {"whereProperty", K::Text, true}, {"whereValue", K::Text, true}, {"filters", K::Map, true},
          {"sortProperties", K::List, true}, {"offset", K::Integer, true}, {"count", K::Integer, true}}},
        {"pluginPrint", {{"message", K::Text}, {"stackTrace", K::Text, true}}},
    };
    return functions;
}

}  // namespace neska
