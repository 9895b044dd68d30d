#include "store/objectdb_dao/batch_serial_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_batch_serial.h"

namespace neska {

template class BaseIDAO<BatchSerial>;

BatchSerialIDAO::BatchSerialIDAO() : BaseIDAO(std::make_shared<DicBatchSerial>()) {}

}  // namespace neska
