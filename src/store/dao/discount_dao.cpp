/*
 * Reads, imports, posts and deletes Discount records through the generic engine and its shared
 * descriptor. Posting differs from the rest: it works on a private copy of the descriptor whose
 * save function first puts the stored custom fields back on the record. That step relies on a hook
 * that is installed from outside.
 */
#include "store/dao/discount_dao.h"

#include "base/tools/record_id.h"
#include "model/dictionary/tables/dic_discount.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& DiscountDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Discount::recordSchema());
    return table;
}

ServerTableDescriptor<Discount>& DiscountDAO::descriptor() {
    static ServerTableDescriptor<Discount> d = [] {
        ServerTableDescriptor<Discount> x;
        x.table = &DiscountDAO::serverTable;
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicDiscount()); };
        return x;
    }();
    return d;
}

std::function<Result<std::optional<std::string>>(int64_t)>& DiscountDAO::storedCustoms() {
    // Empty until a function is assigned through the returned reference; postList tests it before
    // calling it.
    static std::function<Result<std::optional<std::string>>(int64_t)> hook;
    return hook;
}

std::optional<std::vector<Discount>> DiscountDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<Discount>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<Discount>> DiscountDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                          std::optional<std::string> where) {
    return ServerTableEngine<Discount>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> DiscountDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<Discount>::importInStore(descriptor(), args);
}

std::optional<std::vector<Discount>> DiscountDAO::postList(const ApiParam& apiParam, bool fix,
                                                           std::vector<Discount> records, Synchronization& sync) {
    // The export may send copies without their custom fields: every write-back takes the stored
    // record's own, so that an export never empties them locally.
    ServerTableDescriptor<Discount> d = descriptor();
    // The original save function is captured by value and wrapped on the copy only. Wrapping the
    // shared descriptor would add another layer with each post.
    d.local.justSaveSync = [save = descriptor().local.justSaveSync](Discount& discount) -> std::string {
        if (!save) return "discount: no local store";
        // A record that still has the new-record id has no stored version to read the fields from.
        if (discount.id != kNewRecordId && storedCustoms()) {
            Result<std::optional<std::string>> customs = storedCustoms()(discount.id);
            if (!customs.ok()) return customs.error();
            // When nothing is stored under the id, the record keeps the custom fields it came
            // with.
            if (customs.value()) discount.customs = *customs.value();
        }
        return save(discount);
    };
    return ServerTableEngine<Discount>::postList(d, apiParam, fix, std::move(records), sync);
}

bool DiscountDAO::deleteOne(const Discount& discount) {
    return ServerTableEngine<Discount>::deleteOne(descriptor(), discount);
}

}  // namespace neska
