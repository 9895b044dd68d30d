/*
 * Supplies a record type, two table dictionaries over it and a fixture for the tests of the
 * dictionary framework. The schema ties each member to a field name, and the map builder describes
 * fields under those same names, so a new member has to be entered in both places under one
 * spelling. Both dictionaries attach the same builder and differ in their schema, names and table
 * group.
 */
#pragma once

// A small record class and its table dictionary, so that the framework is tested over every
// field kind without depending on the fields of the real tables.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "model/dictionary/dic_table.h"
#include "model/om_api/base_om.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"

namespace neska::test {

struct SampleRecord : BaseOM {
    std::string sampleId;
    std::string name;
    std::optional<std::string> note;
    // Starts as a present but empty text while note starts with no value, so a new record shows
    // both states of an optional text.
    std::optional<std::string> comment = std::string();
    int64_t qty = 0;
    double price = 0;
    double rate = 0;
    bool active = false;
    std::optional<DateTime> when;
    std::vector<std::string> tags;
    std::vector<double> amounts;
    // std::vector<bool> packs its elements and hands out proxies instead of bool references, so
    // this list exercises a path that tags and amounts do not.
    std::vector<bool> flags;
    std::string paymentId;
    std::string localNote;

    const RecordSchema& schema() const override { return recordSchema(); }
    // Static, so that a dictionary can get the schema without a record, as the DicSample
    // constructor does. The schema is built on the first call and lives until the program ends,
    // which keeps the returned reference valid.
    static const RecordSchema& recordSchema() {
        static const RecordSchema s = [] {
            RecordSchema r("Sample", "smp",
                           {
                               field<&SampleRecord::sampleId>("sampleId", "smpid"),
                               field<&SampleRecord::name>("name", "name"),
                               field<&SampleRecord::note>("note", "note"),
                               field<&SampleRecord::comment>("comment", "comment"),
                               field<&SampleRecord::qty>("qty", "qty"),
                               field<&SampleRecord::price>("price", "price"),
                               field<&SampleRecord::rate>("rate", "rate"),
                               field<&SampleRecord::active>("active", "active"),
                               field<&SampleRecord::when>("when", "when"),
                               field<&SampleRecord::tags>("tags", "tags"),
                               field<&SampleRecord::amounts>("amounts", "amounts"),
                               field<&SampleRecord::flags>("flags", "flags"),
                               field<&SampleRecord::paymentId>("paymentId", "payid"),
                               field<&SampleRecord::localNote>("localNote", ""),
                           });
            r.toStringLabels = {"sampleId"};
            return r;
        }();
        return s;
    }
};

// The same record under a table whose name starts with "Admin".
struct AdminSampleRecord : SampleRecord {
    // Reuses the field list of SampleRecord, whose member pointers also apply to a derived record.
    // Only the table name, the empty second name and the separate static object differ.
    const RecordSchema& schema() const override {
        static const RecordSchema s = [] {
            RecordSchema r("AdminSample", "", SampleRecord::recordSchema().fields);
            r.toStringLabels = {"sampleId"};
            return r;
        }();
        return s;
    }
};

// The pick calls run each time this builder runs, so translated labels are chosen at that moment
// and not once for the program. Labels given as plain text are the same in every language.
inline void buildSampleFields(DicFieldMap& m) {
    m.add({.name = "sampleId", .label = DicTable::pick("Id", "Identifiant", "Id"), .type = "C", .length = 8,
           .isKey = true, .order = 1});
    m.add({.name = "name", .label = DicTable::pick("Name", "Nom", "Naam"), .type = "C", .length = 10, .order = 2});
    m.add({.name = "note", .label = "Note", .type = "M", .length = 4});
    m.add({.name = "comment", .label = "Comment", .type = "C", .length = 20});
    m.add({.name = "qty", .label = "Qty", .type = "I", .length = 6});
    m.add({.name = "price", .label = "Price", .type = "N", .length = 10, .decimals = 4, .legacyFieldName = "PRICE"});
    // The legacy name is QTY although another field is called qty and has no legacy name. A lookup
    // that mixes up the two kinds of name would therefore land on the wrong field. In the same way
    // price and rate differ in type, "N" against "F", with the same four decimals.
    m.add({.name = "rate", .label = "Rate", .type = "F", .length = 9, .decimals = 4, .legacyFieldName = "QTY"});
    m.add({.name = "active", .label = "Active", .type = "L", .length = 1});
    m.add({.name = "when", .label = "When", .type = "T", .length = 19});
    // The three vector members, tags, amounts and flags, are the fields with a repeatCountKey,
    // each with a different key. This one also has a legacy name that ends in "#".
    m.add({.name = "tags", .label = "Tags", .type = "C", .length = 8, .repeatCountKey = "CUST_ANA",
           .legacyFieldName = "CUST_ANA#"});
    m.add({.name = "amounts", .label = "Amounts", .type = "N", .length = 10, .decimals = 2, .repeatCountKey = "VAT"});
    m.add({.name = "flags", .label = "Flags", .type = "L", .length = 1, .repeatCountKey = "0"});
    m.add({.name = "paymentId", .label = "Payment", .type = "C", .length = 6});
    // Marked local here, and its entry in the schema has an empty second name, unlike the other
    // fields.
    m.add({.name = "localNote", .label = "Local note", .type = "C", .length = 5, .isLocal = true});
}

class DicSample : public DicTable {
public:
    DicSample()
        : DicTable(SampleRecord::recordSchema(), "the_sample", "the_samples", pick("Sample", "Exemple", "Voorbeeld"),
                   TableGroup::common) {
        // Hands over the builder function itself, not a filled map.
        attachFields(&buildSampleFields);
    }
};

class DicAdminSample : public DicTable {
public:
    // The temporary record dies at the end of the base initializer, but schema() returns a
    // reference to a function static, so the base class may keep that reference.
    DicAdminSample() : DicTable(AdminSampleRecord().schema(), "the_log", "the_logs", "Log", TableGroup::admin) {
        attachFields(&buildSampleFields);
    }
};

// Each test starts on a thread with no field maps, no open database and English labels; the
// log lines of the checks go to a temporary folder.
class DictionaryTest : public ::testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse, so the sandbox home is in
    // place before state_ is made and is removed after it. Swapping the two would break that.
    SandboxHome home_;
    FolderState state_;
};

}  // namespace neska::test
