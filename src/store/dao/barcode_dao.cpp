/*
 * Connects the Barcode record class to ServerTableEngine, which does the reading, importing,
 * posting and deleting. The public calls add no steps of their own: they pass their arguments on
 * with one shared descriptor, built at its first use, which holds the table accessor, the
 * dictionary factory and the lack of a server-side delete.
 */
#include "store/dao/barcode_dao.h"

#include "model/dictionary/tables/dic_barcode.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

using BarcodeEngine = ServerTableEngine<Barcode>;

const ServerTable& BarcodeDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Barcode::recordSchema());
    return table;
}

// Every call returns the same object, so a change made through the reference holds for all later
// barcode calls. C++ guards only the first construction against concurrent threads, not such
// changes.
ServerTableDescriptor<Barcode>& BarcodeDAO::descriptor() {
    static ServerTableDescriptor<Barcode> d = [] {
        ServerTableDescriptor<Barcode> x;
        x.table = &BarcodeDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicBarcode()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<Barcode>> BarcodeDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BarcodeEngine::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<Barcode>> BarcodeDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                        std::optional<std::string> where) {
    return BarcodeEngine::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> BarcodeDAO::importInStore(ImportArgs& args) {
    return BarcodeEngine::importInStore(descriptor(), args);
}

std::optional<std::vector<Barcode>> BarcodeDAO::postList(const ApiParam& apiParam, bool fix,
                                                         std::vector<Barcode> records, Synchronization& sync) {
    return BarcodeEngine::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

bool BarcodeDAO::deleteOne(const Barcode& record) { return BarcodeEngine::deleteOne(descriptor(), record); }

}  // namespace neska
