#include "store/objectdb_dao/barcode_idao.h"

#include <exception>
#include <memory>

#include "base/services/log_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/record_id.h"
#include "model/dictionary/tables/dic_barcode.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/object_db_filter.h"

namespace neska {

template class BaseIDAO<Barcode>;

BarcodeIDAO::BarcodeIDAO() : BaseIDAO(std::make_shared<DicBarcode>()) {}

namespace {

// The barcodes the SQLite unique index holds: live, and their text their own number above 1.
bool barcodeIsNumbered(const Barcode& b) {
    return !b.deleted && b.number > 1 && b.barcode == std::to_string(b.number);
}

}  // namespace

std::string BarcodeIDAO::numberTaken(const Barcode& record) const {
    if (!barcodeIsNumbered(record)) return "";
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("number", {DynValue(record.number)}));
    std::vector<ObjectDbFilter> all{ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true}),
                                    ObjectDbFilter::where({"barcode", ObjectDbOp::equal,
                                                           DynValue(std::to_string(record.number)), true})};
    if (!isNewRecordId(record.id)) all.push_back(otherThan(record.id));
    q.filter = ObjectDbFilter::andGroup(std::move(all));
    q.limit = 1;
    if (db().ids(collection(), q).empty()) return "";
    return "UNIQUE constraint failed: Barcode.number (" + record.barcode + ")";
}

std::string BarcodeIDAO::justSaveSync(Barcode& record, bool updateObjectId) const {
    try {
        return db().write([&]() -> std::string {
            if (std::string taken = numberTaken(record); !taken.empty()) {
                LogService::error("Error saving object in " + collection() + "\n" + taken);
                return taken;
            }
            return saveRecord(record, updateObjectId);
        });
    } catch (const std::exception& e) {
        LogService::error("Error saving object in " + collection() + "\n" + e.what());
        return e.what();
    }
}

std::string BarcodeIDAO::justSaveAllSync(std::vector<Barcode>& records) const {
    try {
        return db().write([&]() -> std::string {
            for (Barcode& record : records) {
                if (std::string taken = numberTaken(record); !taken.empty()) {
                    LogService::error("Error saving object in " + collection() + "\n" + taken);
                    return taken;
                }
                // Each put joins this transaction, so the next record is checked against it.
                if (std::string e = saveRecords(1, [&record](size_t) -> BaseConvert& { return record; }); !e.empty())
                    return e;
            }
            return "";
        });
    } catch (const std::exception& e) {
        LogService::error("Error saving object in " + collection() + "\n" + e.what());
        return e.what();
    }
}

Result<std::optional<int64_t>> BarcodeIDAO::getLastUsedNumber(int64_t from, int64_t to) const {
    return attempt<std::optional<int64_t>>("getLastUsedNumber", [&]() -> std::optional<int64_t> {
        if (from > to) return std::nullopt;
        ObjectDbQuery q =
            ObjectDbQuery::walk(IndexRange::equalTo("number").lower(DynValue(from)).upper(DynValue(to)).downwards());
        q.limit = 1;
        const std::vector<FieldValue> top = db().values(collection(), q, "number");
        if (top.empty()) return std::nullopt;
        const int64_t* n = std::get_if<int64_t>(&top.front());
        if (!n) return std::nullopt;
        return *n;
    });
}

Result<std::optional<Barcode>> BarcodeIDAO::getFirstAfterSync(const std::string& text) const {
    Result<std::vector<std::unique_ptr<BaseConvert>>> found =
        attempt<std::vector<std::unique_ptr<BaseConvert>>>("getFirstAfterSync", [&] {
            ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("barcode").lower(DynValue(text), false));
            q.filter = ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true});
            q.limit = 1;
            return db().find(collection(), q);
        });
    if (!found.ok()) return failure(found.error());
    if (found->empty()) return std::nullopt;
    Barcode b = std::move(static_cast<Barcode&>(*found->front()));
    if (std::string e = fitLists(b); !e.empty()) return failure(e);
    return b;
}

}  // namespace neska
