#pragma once

// The local side of a server table, made from its local data access class: every ...LDAO that
// serves a server table offers these operations under these names.

#include <functional>
#include <string>
#include <vector>

#include "base/services/open_records.h"
#include "store/dao/server_table_engine.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

template <typename R, typename L>
LocalTableOps<R> localOpsOf() {
    LocalTableOps<R> ops;
    ops.countAll = [] { return L::countAll(); };
    ops.getLastExternalIntId = [] { return L::getLastExternalIntId(); };
    ops.getLocalObject = [](const R& imported) { return L::getLocalObject(imported); };
    ops.justSaveSync = [](R& record) { return L::justSaveSync(record); };
    if constexpr (requires { L::getSync(int64_t{}); })
        ops.getStored = [](int64_t id) { return L::getSync(id); };
    else if constexpr (requires { L::get(int64_t{}); })
        ops.getStored = [](int64_t id) { return L::get(id); };
    ops.justSaveAllSync = [](std::vector<R>& records) { return L::justSaveAllSync(records); };
    // A table that is only imported (rows and payments travel with their document, stock is
    // never sent) has no records of its own to send.
    if constexpr (requires { L::getToSynchronize(); })
        ops.getToSynchronize = [] { return L::getToSynchronize(); };
    else
        ops.getToSynchronize = [] { return Result<std::vector<R>>(std::vector<R>{}); };
    ops.isOpenForEdit = [](const R& record) { return OpenRecords::isOpen(record.schema().className, record.id); };
    ops.inTransaction = [](const std::function<std::string()>& work) { return UnitOfWork::run(work); };
    return ops;
}

}  // namespace neska
