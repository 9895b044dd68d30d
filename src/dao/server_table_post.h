/*
 * Template bodies for the calls that change server data; a delete takes its table from the
 * descriptor and its parameters from the session.
 */
#pragma once

// The posting, write-back and deletion half of the server-table engine.

#include <stdexcept>

#include "dao/server_table_engine.h"
#include "services/base/session_service.h"

namespace neska {

template <typename R>
std::optional<std::vector<R>> ServerTableEngine<R>::postList(const Descriptor&, const ApiParam&, bool, std::vector<R>,
                                                             Synchronization&) {
    throw std::logic_error("postList is not built yet");
}

template <typename R>
std::vector<R> ServerTableEngine<R>::_updateListInStore(const Descriptor&, std::vector<R>&, const std::string&,
                                                        Synchronization&, Perf&, int64_t) {
    throw std::logic_error("not built yet");
}

template <typename R>
void ServerTableEngine<R>::_logList(const Descriptor&, const std::vector<R>&, const std::string&) {}

// The result is true whenever BaseDAO::deleteOne returns normally, which includes a record without
// server id, for which nothing is sent. A failure leaves as an exception, never as false.
template <typename R>
bool ServerTableEngine<R>::deleteOne(const Descriptor& d, const R& record) {
    BaseDAO::deleteOne(SessionService::apiParam(), d.table(), record);
    return true;
}

}  // namespace neska
