#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/date_time.h"
#include "model/dictionary/dic_field.h"

namespace neska {

class BaseConvert;
struct BaseOM;
struct RecordSchema;

enum class TableGroup { admin, code, common, crm, dictionary, document, item, local, pos, settings, stock, thirdParty };

// "TableGroup." and the value's name, e.g. "TableGroup.thirdParty".
std::string toString(TableGroup group);

// The fields of one table in declaration order (the order of columns, forms and checks), found
// by name. Every field added is bound to its record property unless it brings its own accessors.
class DicFieldMap {
public:
    DicFieldMap(std::string tableName, const RecordSchema& schema);

    // Gives the field the server key of its record property (none for a table of the local
    // database, or a computed field). Throws std::logic_error for a second field of the same
    // name, a server key given that is not the property's, or a field that does not fit its
    // record property (see bindStandardAccessors).
    void add(DicField field);

    const DicField* find(std::string_view name) const;
    DicField* find(std::string_view name);
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    size_t size() const { return fields_.size(); }
    bool empty() const { return fields_.empty(); }
    const DicField& operator[](size_t i) const { return fields_[i]; }

    std::vector<DicField>::const_iterator begin() const { return fields_.begin(); }
    std::vector<DicField>::const_iterator end() const { return fields_.end(); }
    std::vector<DicField>::iterator begin() { return fields_.begin(); }
    std::vector<DicField>::iterator end() { return fields_.end(); }

    const std::string& tableName() const { return tableName_; }
    const RecordSchema& schema() const { return *schema_; }

private:
    std::string tableName_;
    const RecordSchema* schema_;
    std::vector<DicField> fields_;
    std::map<std::string, size_t, std::less<>> index_;
};

// The base of every table dictionary: a stored table, how it is shown, and its fields.
//
// A table dictionary derives from it, passes its record schema and its table-level values to the
// constructor, then calls attachFields with the function that lists its fields:
//
//   DicUser::DicUser()
//       : DicTable(User::recordSchema(), "the_user", "the_users", pick("User", "Utilisateur", "Gebruiker"),
//                  TableGroup::settings) {
//       attachFields(&DicUser::buildFields);
//   }
//
// The record schema is the one description of the table: the table's name is the record class,
// its server code the schema's server table, and each field's server key that of its property.
//
// The field map is built once per thread at the first construction, in the UI language of that
// moment, and shared by every later instance on that thread. It is completed (user field sizes)
// by the first construction once the folder's database is ready. clearFieldCaches drops every
// map so that the next construction rebuilds it: login, logout and a change of language call it
// through Tables::clearCaches, so one folder's sizes and labels never carry into the next.
class DicTable {
public:
    std::string name;     // the record class name; key in Tables
    std::string apiName;  // server table code; empty for a table of the local database only
    std::string singularKey;
    std::string pluralKey;
    std::string displayName;
    TableGroup tableGroup = TableGroup::common;

    DicTable(const DicTable&) = default;
    DicTable& operator=(const DicTable&) = default;
    virtual ~DicTable() = default;

    const DicFieldMap& fields() const;
    // The field table of the table's records (that of the field map for a table of no record class).
    const RecordSchema& recordSchema() const;
    const DicField* field(std::string_view fieldName) const { return fields().find(fieldName); }

    // true at once when alreadyDone; false, changing nothing, while the database is not ready;
    // else applies the user sizes to every field with a size key (decimals too for type "N"),
    // appends the table's computed fields and answers true. A size key that the user sizes do
    // not know throws, leaving the map partly adjusted: the next construction tries again.
    bool initFields(DicFieldMap& fields, bool alreadyDone) const;
    // Whether this thread's field map of the table has been completed.
    bool fieldsReady() const;

    // Gives every list field (but those of repeat key "0") the length that counts gives for its
    // key, else the configured count. Empty text, or the first failure (the lists before it are
    // resized, the failing one is left as it was).
    [[nodiscard]] std::string resize(BaseConvert& record, const CountMap& counts = {}) const;
    // Same data field by field (a longer list may only add empty elements) and the same common
    // record fields; the local id and the synchronisation error are not compared.
    bool isSame(const BaseConvert& first, const BaseConvert& second) const;
    // Equal to the second (both absent counts as equal).
    static bool sameTime(const std::optional<DateTime>& first, const std::optional<DateTime>& second);
    // The translated message that a field must be filled, logged at information level; for a
    // field the table lacks, the not-found message, logged as an error.
    std::string required(const std::string& fieldName, const std::optional<std::string>& label = std::nullopt) const;
    // The field whose apiName equals the argument in lower case; none for the empty text.
    const DicField* getDicFieldByApiName(std::string_view apiName) const;
    std::string getSingular(bool withoutArticle = false) const;
    std::string getPlural() const;

    // The interface language of this thread ("E", "F" or "N").
    static std::string uiLanguage();
    // The French text for "F", the Dutch one for "N", else the English one.
    static std::string pick(std::string_view english, std::string_view french, std::string_view dutch);

    // Drops this thread's field maps (and their ready flags) of every table, or of one.
    static void clearFieldCaches();
    static void clearFieldCache(const std::string& tableName);
    // How many times this thread's field maps were dropped (either call above): what holds a
    // table dictionary across calls makes it again once the number has moved.
    static uint64_t fieldCacheGeneration();

protected:
    // A table of the records that `schema` describes: name and server code are the schema's.
    DicTable(const RecordSchema& schema, std::string singularKey, std::string pluralKey, std::string displayName,
             TableGroup group);
    // A table that no record class stores (the invoice words): it names itself, and has only
    // its own field map (attachOwnFields).
    DicTable(std::string name, std::string apiName, std::string singularKey, std::string pluralKey,
             std::string displayName, TableGroup group);

    using BuildFields = void (*)(DicFieldMap&);
    // Takes this thread's field map of the table, building it with `build` over the record
    // schema at first use, and completes it with initFields, keeping the answer as the table's
    // ready flag. A failure of initFields is logged and leaves the flag false.
    void attachFields(BuildFields build);
    // A map of this instance alone, for a table that is neither shared nor completed by initFields.
    void attachOwnFields(std::shared_ptr<DicFieldMap> fields) { fields_ = std::move(fields); }
    // The computed fields that initFields appends; only documents and document rows have any.
    virtual void appendComputedFields(DicFieldMap& fields) const;

private:
    const RecordSchema* schema_ = nullptr;
    std::shared_ptr<DicFieldMap> fields_;
};

}  // namespace neska
