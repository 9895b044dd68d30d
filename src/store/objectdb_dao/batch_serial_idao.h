#pragma once

#include "model/om_api/batch_serial.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<BatchSerial>;

// The batch and serial numbers of items in the object database: the twin of BatchSerialSDAO. The
// indexes batchSerialNumber (a number typed at the counter, any item) and itemId (the numbers of
// one item) serve the lookups; the searches of the lists fold the case as on SQLite.
class BatchSerialIDAO : public BaseIDAO<BatchSerial> {
public:
    BatchSerialIDAO();
};

}  // namespace neska
