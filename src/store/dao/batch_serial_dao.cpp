/*
 * Ties the BatchSerial record class to the generic server table engine, so reading, importing,
 * posting and deleting share the engine's code. Every operation goes through one process-wide
 * descriptor that names the table and the dictionary. The descriptor is handed out as a mutable
 * reference, so whatever is installed on it later applies to all calls that follow.
 */
#include "store/dao/batch_serial_dao.h"

#include "model/dictionary/tables/dic_batch_serial.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

using BatchSerialEngine = ServerTableEngine<BatchSerial>;

const ServerTable& BatchSerialDAO::serverTable() {
    // Built from the record schema on the first call and kept until the program ends, so the
    // returned reference can be held.
    static const ServerTable table = ServerTable::of(BatchSerial::recordSchema());
    return table;
}

ServerTableDescriptor<BatchSerial>& BatchSerialDAO::descriptor() {
    // The lambda runs once, before the first caller gets the reference, so later calls never reset
    // what was installed.
    static ServerTableDescriptor<BatchSerial> d = [] {
        ServerTableDescriptor<BatchSerial> x;
        x.table = &BatchSerialDAO::serverTable;
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicBatchSerial()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<BatchSerial>> BatchSerialDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BatchSerialEngine::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<BatchSerial>> BatchSerialDAO::getList(const ApiParam& apiParam,
                                                                std::optional<int64_t> ctVersion,
                                                                std::optional<std::string> where) {
    return BatchSerialEngine::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> BatchSerialDAO::importInStore(ImportArgs& args) {
    return BatchSerialEngine::importInStore(descriptor(), args);
}

std::optional<std::vector<BatchSerial>> BatchSerialDAO::postList(const ApiParam& apiParam, bool fix,
                                                                 std::vector<BatchSerial> records,
                                                                 Synchronization& sync) {
    return BatchSerialEngine::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

bool BatchSerialDAO::deleteOne(const BatchSerial& record) { return BatchSerialEngine::deleteOne(descriptor(), record); }

}  // namespace neska
