#pragma once

#include "store/dao_sqlite/process_sdao.h"
#include "store/objectdb_dao/process_idao.h"
#include "support/folder_test.h"

namespace neska::test {

// f(store) with the run records' store of the run's engine (the tests list and count the runs,
// which the data access does not).
template <typename F>
auto onProcessStore(F f) {
    if (runEngine() == Engine::objectDb) return f(ProcessIDAO());
    return f(ProcessSDAO());
}

}  // namespace neska::test
