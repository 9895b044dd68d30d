/*
 * Stores plug-ins as codes of a lookup table, translating between NeskaPlugin and the generic
 * columns of a LookupCode. Readers fetch a code through LookupCodeLDAO and convert it with
 * fromLookupCode. Writers first settle the table with pluginTableFor, convert with toLookupCode,
 * let LookupCodeLDAO write, and only then copy the stored ids and stamps back into the caller's
 * plug-in. The column positions used by the two conversions must stay mirrored, since nothing else
 * ties a field to its column.
 */
#include "dao_client/lookup_codes/neska_plugin_ldao.h"

#include <cmath>

#include "dao_client/lookup_code_ldao.h"
#include "dao_client/lookup_codes/neska_plugin_source_ldao.h"
#include "dao_client/lookup_table_ldao.h"
#include "services/base/session_service.h"
#include "services/base/translation_service.h"

namespace neska {

namespace {

// The fields that a plug-in shares with its code, both ways.
void pluginCopyBase(const BaseOM& from, BaseOM& to) {
    // isToSynchronize is not among these fields: fromLookupCode copies it separately,
    // pluginTakeStored masks it, and toLookupCode keeps the value that create() gave.
    to.id = from.id;
    to.externalIntId = from.externalIntId;
    to.deleted = from.deleted;
    to.options = from.options;
    to.customs = from.customs;
    to.sysCreationDateTime = from.sysCreationDateTime;
    to.sysCreationUserId = from.sysCreationUserId;
    to.sysModificationDateTime = from.sysModificationDateTime;
    to.sysModificationUserId = from.sysModificationUserId;
    to.sysUId = from.sysUId;
}

// The column lists may be shorter than n; a missing column reads as empty text, so a code with few
// columns still converts.
std::string pluginAlpha(const LookupCode& code, size_t n) {
    return n < code.valueAlphas.size() ? code.valueAlphas[n] : std::string();
}

int64_t pluginWhole(const LookupCode& code, size_t n) {
    if (n >= code.valueNumerics.size()) return 0;
    const double v = code.valueNumerics[n];
    // A stored real that is no whole number in range reads as 0 rather than as an undefined cast.
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return 0;
    // Rounds to the nearest whole number, so a stored 2.9999999 gives 3. The bound tested above
    // lies just under the int64 maximum of about 9.22e18, which keeps the result representable.
    return std::llround(v);
}

bool pluginFlag(const LookupCode& code, size_t n) { return n < code.valueBooleans.size() && code.valueBooleans[n]; }

// Grows the list when needed and fills the gap with default values: setting column 3 of an empty
// list leaves four entries, the first three empty. T is deduced from both the list and the value,
// so the value must have exactly the element type; hence the casts to double in toLookupCode.
template <typename T>
void pluginSet(std::vector<T>& list, size_t n, T value) {
    if (list.size() <= n) list.resize(n + 1);
    list[n] = std::move(value);
}

// The id of table "PLUGIN" (created when missing) that a plug-in must belong to; the text of why
// not when it names another table, so that a code of another table is never overwritten.
Result<int64_t> pluginTableFor(const NeskaPlugin& plugin, const std::string& operation) {
    Result<int64_t> tableId = LookupTableLDAO::getTableId(NeskaPluginLDAO::kTableName);
    if (!tableId.ok()) return failure(tableId.error());
    // Table id 0 means that the plug-in names no table yet; it is accepted, and the callers put
    // the returned id on the code they write.
    if (plugin.lookupTableId != 0 && plugin.lookupTableId != tableId.value())
        return failure("NeskaPluginLDAO." + operation + "('" + plugin.code + "'): lookup table " +
                       std::to_string(plugin.lookupTableId) + " is not table " + NeskaPluginLDAO::kTableName + " (" +
                       std::to_string(tableId.value()) + ")");
    return tableId;
}

// After a save or delete: what the store gave the code.
void pluginTakeStored(NeskaPlugin& plugin, const LookupCode& code) {
    pluginCopyBase(code, plugin);
    plugin.lookupCodeId = code.lookupCodeId;
    plugin.lookupTableId = code.lookupTableId;
    // Unless the database is a cloud one the flag ends up false, whatever the code carries.
    plugin.isToSynchronize = SessionService::isDbCloud() && code.isToSynchronize;
}

}  // namespace

// --- Conversions ---

NeskaPlugin NeskaPluginLDAO::fromLookupCode(const LookupCode& code) {
    // The code's own field supplies the plug-in code; alpha column 0, where toLookupCode writes a
    // copy of it, is not read back. Neither is boolean column 0, the header mark.
    NeskaPlugin p(pluginAlpha(code, 2), code.code, pluginAlpha(code, 1), pluginFlag(code, 1),
                  code.valueComment.value_or(""), pluginWhole(code, 0), pluginWhole(code, 1), pluginAlpha(code, 3));
    pluginCopyBase(code, p);
    p.isToSynchronize = code.isToSynchronize;
    p.lookupCodeId = code.lookupCodeId;
    p.lookupTableId = code.lookupTableId;
    return p;
}

LookupCode NeskaPluginLDAO::toLookupCode(const NeskaPlugin& plugin) {
    LookupCode c = LookupCodeLDAO::create();
    // Kept aside because pluginCopyBase overwrites sysUId, with empty text for a plug-in that has
    // none yet. The fresh values then fill in whatever the plug-in lacks, while a stored plug-in
    // keeps its own ids.
    const std::string freshId = c.lookupCodeId;
    const std::string freshUId = c.sysUId;
    pluginCopyBase(plugin, c);
    if (c.sysUId.empty()) c.sysUId = freshUId;
    c.lookupCodeId = plugin.lookupCodeId.empty() ? freshId : plugin.lookupCodeId;
    c.lookupTableId = plugin.lookupTableId;
    c.code = plugin.code;
    pluginSet(c.valueAlphas, 0, plugin.code);
    pluginSet(c.valueAlphas, 1, plugin.description);
    pluginSet(c.valueAlphas, 2, plugin.author);
    pluginSet(c.valueAlphas, 3, plugin.version);
    pluginSet(c.valueNumerics, 0, static_cast<double>(plugin.resellerId));
    pluginSet(c.valueNumerics, 1, static_cast<double>(plugin.type));
    pluginSet(c.valueBooleans, 0, true);  // a plug-in header, not a source
    pluginSet(c.valueBooleans, 1, plugin.isActive);
    c.valueComment = plugin.memo;
    return c;
}

// --- Readers ---

Result<NeskaPlugin> NeskaPluginLDAO::create() {
    Result<int64_t> tableId = LookupTableLDAO::getTableId(kTableName);
    if (!tableId.ok()) return failure(tableId.error());
    // Going through a fresh LookupCode gives the new plug-in its lookupCodeId and sysUId before
    // any save. The code itself is not stored here.
    LookupCode c = LookupCodeLDAO::create();
    c.lookupTableId = tableId.value();
    pluginSet(c.valueBooleans, 0, true);
    return fromLookupCode(c);
}

Result<NeskaPlugin> NeskaPluginLDAO::get(int64_t id) {
    Result<std::optional<LookupCode>> code = LookupCodeLDAO::get(id);
    if (!code.ok()) return failure(code.error());
    // An unknown id is a failure here, whereas getByCode answers an unknown code with an empty
    // result.
    if (!code.value()) return failure("LookupCode with id " + std::to_string(id) + " not found");
    return fromLookupCode(*code.value());
}

Result<std::optional<NeskaPlugin>> NeskaPluginLDAO::getByCode(const std::string& code) {
    if (code.empty()) return std::optional<NeskaPlugin>{};
    // A look never creates the table: without it there is no plug-in.
    Result<int64_t> tableId = LookupTableLDAO::getTableIdSync(kTableName, false);
    if (!tableId.ok()) return failure(tableId.error());
    // With creation switched off, id 0 stands for a missing table.
    if (tableId.value() == 0) return std::optional<NeskaPlugin>{};
    Result<std::optional<LookupCode>> found = LookupCodeLDAO::getByTableIdCodeSyncStatic(tableId.value(), code);
    if (!found.ok()) return failure(found.error());
    if (!found.value()) return std::optional<NeskaPlugin>{};
    return std::optional<NeskaPlugin>(fromLookupCode(*found.value()));
}

Result<std::vector<NeskaPlugin>> NeskaPluginLDAO::getList(int64_t count, const std::string& filter, int64_t offset) {
    Result<std::optional<LookupTable>> table = LookupTableLDAO::getByNameSync(kTableName, false);
    if (!table.ok()) return failure(table.error());
    if (!table.value()) return std::vector<NeskaPlugin>{};
    LookupCodeLDAO::ListOptions options;
    options.count = count;
    options.filter = filter;
    options.offset = offset;
    Result<std::vector<LookupCode>> codes = LookupCodeLDAO(kTableName, false).getList(options);
    if (!codes.ok()) return failure(codes.error());
    std::vector<NeskaPlugin> out;
    out.reserve(codes.value().size());
    for (const LookupCode& c : codes.value()) out.push_back(fromLookupCode(c));
    return out;
}

// --- Writers ---

std::string NeskaPluginLDAO::save(NeskaPlugin& plugin, bool isToSynchronize) {
    Result<int64_t> tableId = pluginTableFor(plugin, "save");
    if (!tableId.ok()) return tableId.error();
    // The save works on a converted copy, so a failed save leaves the caller's plug-in as it was.
    LookupCode code = toLookupCode(plugin);
    // Needed for a new plug-in, whose own lookupTableId may still be 0.
    code.lookupTableId = tableId.value();
    if (std::string e = LookupCodeLDAO::saveStatic(code, true, isToSynchronize); !e.empty()) return e;
    pluginTakeStored(plugin, code);
    return "";
}

std::string NeskaPluginLDAO::delete_(NeskaPlugin& plugin) {
    if (plugin.id == BaseOM::kNeverStoredId)
        return "NeskaPluginLDAO.delete('" + plugin.code + "'): the plug-in was never saved";
    Result<int64_t> tableId = pluginTableFor(plugin, "delete");
    if (!tableId.ok()) return tableId.error();
    // A code that is gone (or of another table) is not written back as a deleted one.
    Result<std::optional<LookupCode>> stored = LookupCodeLDAO::getSync(plugin.id);
    if (!stored.ok()) return stored.error();
    if (!stored.value() || stored.value()->lookupTableId != tableId.value())
        return "LookupCode with id " + std::to_string(plugin.id) + " not found";

    // Sources are looked up by the plug-in's code, and one source is enough to refuse the delete.
    // A failed look-up refuses it too, instead of passing for an empty list.
    Result<std::vector<NeskaPluginSource>> sources = NeskaPluginSourceLDAO::getList(plugin.code);
    if (!sources.ok()) return sources.error();
    if (!sources.value().empty())
        return TS::lArgs("1336^Cannot delete plugin '{0}' because it has source code.\nPlease delete the sources first.",
                         {plugin.code});

    // Built from the caller's plug-in; the stored row read above served only to check that the
    // code exists in this table.
    LookupCode code = toLookupCode(plugin);
    code.lookupTableId = tableId.value();
    if (std::string e = LookupCodeLDAO::delete_(code); !e.empty()) return e;
    pluginTakeStored(plugin, code);
    return "";
}

}  // namespace neska
