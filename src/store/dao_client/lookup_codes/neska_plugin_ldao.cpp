/*
 * Presents plug-ins as typed objects over the generic lookup codes of one table. Readers fetch
 * codes and turn them into plug-ins with fromLookupCode; writers build a complete code with
 * toLookupCode, hand it to LookupCodeLDAO and then copy the resulting ids and record fields back
 * into the caller's object. Both writers first resolve the table id through pluginTableFor and
 * stop at the first error, so a refused write leaves the caller's plug-in unchanged. Deleting also
 * reads the plug-in's sources from their own table.
 */
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/record_id.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/lookup_code_view.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"

namespace neska {

namespace {

using V = LookupCodeView;

// After a save or delete: what the store gave the code.
void pluginTakeStored(NeskaPlugin& plugin, const LookupCode& code) {
    V::copyRecordFields(code, plugin, true);
    plugin.lookupCodeId = code.lookupCodeId;
    plugin.lookupTableId = code.lookupTableId;
    // Without a cloud database the plug-in's mark becomes false here, whatever the stored code
    // carries.
    plugin.isToSynchronize = SessionService::isDbCloud() && code.isToSynchronize;
}

// Shared by save and delete_. The id it returns, not plugin.lookupTableId, is the one the writers
// put in the code.
Result<int64_t> pluginTableFor(const NeskaPlugin& plugin, const std::string& operation) {
    return V::tableForWrite("NeskaPluginLDAO", NeskaPluginLDAO::kTableName, plugin.lookupTableId, plugin.code,
                            operation);
}

}  // namespace

// --- Conversions ---

NeskaPlugin NeskaPluginLDAO::fromLookupCode(const LookupCode& code) {
    // The constructor's order is not the column order: alpha 2 is the author, alpha 1 the
    // description and alpha 3 the version, while numerics 0 and 1 are the reseller id and the
    // type. These positions must stay the mirror of toLookupCode, or a read followed by a save
    // would mix up the columns. Alpha 0 repeats the code and is not read back.
    NeskaPlugin p(V::alpha(code, 2), code.code, V::alpha(code, 1), V::flag(code, 1),
                  code.valueComment.value_or(""), V::whole(code, 0), V::whole(code, 1), V::alpha(code, 3));
    V::copyRecordFields(code, p, true);
    // The mark is taken as stored, without the cloud test of pluginTakeStored, so a pending export
    // stays visible to whoever reads the plug-in.
    p.isToSynchronize = code.isToSynchronize;
    p.lookupCodeId = code.lookupCodeId;
    p.lookupTableId = code.lookupTableId;
    return p;
}

LookupCode NeskaPluginLDAO::toLookupCode(const NeskaPlugin& plugin) {
    LookupCode c = LookupCodeLDAO::create();
    // The new code's own identifiers are kept aside, because the lines below replace them with the
    // plug-in's, which are empty for a plug-in that has none yet.
    const std::string freshId = c.lookupCodeId;
    const std::string freshUId = c.sysUId;
    V::copyRecordFields(plugin, c, true);
    if (c.sysUId.empty()) c.sysUId = freshUId;
    // A plug-in that already has a business id keeps it; one with an empty id gets freshId.
    c.lookupCodeId = plugin.lookupCodeId.empty() ? freshId : plugin.lookupCodeId;
    c.lookupTableId = plugin.lookupTableId;
    c.code = plugin.code;
    V::set(c.valueAlphas, 0, plugin.code);
    V::set(c.valueAlphas, 1, plugin.description);
    V::set(c.valueAlphas, 2, plugin.author);
    V::set(c.valueAlphas, 3, plugin.version);
    // Numeric columns hold doubles, which represent whole numbers exactly up to 2^53.
    V::set(c.valueNumerics, 0, static_cast<double>(plugin.resellerId));
    V::set(c.valueNumerics, 1, static_cast<double>(plugin.type));
    V::set(c.valueBooleans, 0, true);  // a plug-in header, not a source
    V::set(c.valueBooleans, 1, plugin.isActive);
    c.valueComment = plugin.memo;
    return c;
}

// --- Readers ---

Result<NeskaPlugin> NeskaPluginLDAO::create() {
    Result<int64_t> tableId = LookupTableLDAO::getTableId(kTableName);
    if (!tableId.ok()) return failure(tableId.error());
    LookupCode c = LookupCodeLDAO::create();
    c.lookupTableId = tableId.value();
    V::set(c.valueBooleans, 0, true);
    return fromLookupCode(c);
}

Result<NeskaPlugin> NeskaPluginLDAO::get(int64_t id) {
    Result<LookupCode> code = V::getById(id);
    if (!code.ok()) return failure(code.error());
    return fromLookupCode(code.value());
}

Result<std::optional<NeskaPlugin>> NeskaPluginLDAO::getByCode(const std::string& code) {
    Result<std::optional<LookupCode>> found = V::findInTable(kTableName, code);
    if (!found.ok()) return failure(found.error());
    // Callers have three outcomes to tell apart: a failed read is an error, an unknown code is a
    // successful result holding an empty optional, and a match holds the plug-in.
    if (!found.value()) return std::optional<NeskaPlugin>{};
    return std::optional<NeskaPlugin>(fromLookupCode(*found.value()));
}

Result<std::vector<NeskaPlugin>> NeskaPluginLDAO::getList(int64_t count, const std::string& filter, int64_t offset) {
    Result<std::optional<LookupTable>> table = LookupTableLDAO::getByNameSync(kTableName, false);
    if (!table.ok()) return failure(table.error());
    // A table that does not exist yet is a normal state and gives an empty list, not an error.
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
    LookupCode code = toLookupCode(plugin);
    // Replaces the table id copied from the plug-in with the resolved one.
    code.lookupTableId = tableId.value();
    if (std::string e = LookupCodeLDAO::saveStatic(code, true, isToSynchronize); !e.empty()) return e;
    // Reached after a successful store call, so on an error the caller's object keeps its previous
    // ids and dates.
    pluginTakeStored(plugin, code);
    return "";
}

std::string NeskaPluginLDAO::delete_(NeskaPlugin& plugin) {
    if (isNewRecordId(plugin.id))
        return "NeskaPluginLDAO.delete('" + plugin.code + "'): the plug-in was never saved";
    Result<int64_t> tableId = pluginTableFor(plugin, "delete");
    if (!tableId.ok()) return tableId.error();
    // A code that is gone (or of another table) is not written back as a deleted one.
    if (std::string e = V::checkStored(plugin.id, tableId.value()); !e.empty()) return e;

    // Looked up by the plug-in code, with no limit or filter. This has to come before the delete:
    // sources refer to their plug-in through the code text alone, and would otherwise be left
    // behind without it.
    Result<std::vector<NeskaPluginSource>> sources = NeskaPluginSourceLDAO::getList(plugin.code);
    if (!sources.ok()) return sources.error();
    if (!sources.value().empty())
        return TS::lArgs("1336^Cannot delete plugin '{0}' because it has source code.\nPlease delete the sources first.",
                         {plugin.code});

    LookupCode code = toLookupCode(plugin);
    code.lookupTableId = tableId.value();
    if (std::string e = LookupCodeLDAO::delete_(code); !e.empty()) return e;
    pluginTakeStored(plugin, code);
    return "";
}

}  // namespace neska
