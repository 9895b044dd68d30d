/*
 * The engine's methods are templates over the record type, so their bodies stand in a header,
 * where code that instantiates them can see them. Reads go straight to BaseDAO with the table that
 * the descriptor supplies.
 */
#pragma once

// The reading and importing half of the server-table engine.

#include <stdexcept>

#include "dao/server_table_engine.h"

namespace neska {

// Both optional arguments have a neutral default: no version becomes 0 and no where text becomes
// "". A call with version 25 and no where text thus reaches BaseDAO as 25 and "".
template <typename R>
std::optional<std::vector<R>> ServerTableEngine<R>::getList(const Descriptor& d, const ApiParam& apiParam,
                                                            std::optional<int64_t> ctVersion,
                                                            std::optional<std::string> where) {
    return BaseDAO::getList<R>(apiParam, d.table(), ctVersion.value_or(0), where.value_or(""));
}

template <typename R>
std::optional<DateTime> ServerTableEngine<R>::importInStore(const Descriptor&, ImportArgs&) {
    throw std::logic_error("importInStore is not built yet");
}

template <typename R>
std::optional<DateTime> ServerTableEngine<R>::_importChangedInStore(const Descriptor&, ImportArgs&) {
    throw std::logic_error("not built yet");
}

template <typename R>
std::optional<DateTime> ServerTableEngine<R>::_importAllInStore(const Descriptor&, ImportArgs&) {
    throw std::logic_error("not built yet");
}

template <typename R>
std::optional<DateTime> ServerTableEngine<R>::_insertInStore(const Descriptor&, ImportArgs&, std::vector<R>&,
                                                             std::optional<DateTime>, bool) {
    throw std::logic_error("not built yet");
}

}  // namespace neska
