/*
 * Stores plug-in sources as lookup codes whose key joins the plug-in code and the source name, and
 * converts between the two forms. Saving a source also saves its plug-in with a new time stamp,
 * through NeskaPluginLDAO and in the same unit of work; in the other direction, deleting a plug-in
 * calls getList here to see whether sources remain. The list is filtered and paged in memory
 * because the store's prefix search is looser than the match needed. As with plug-ins, the
 * caller's object is updated only after the store has accepted the write.
 */
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/record_id.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/lookup_code_view.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

namespace {

using V = LookupCodeView;

// Called as the last step of save and delete_, so that the caller's source carries the ids and
// record fields of the code just written.
void pluginSourceTakeStored(NeskaPluginSource& source, const LookupCode& code) {
    V::copyRecordFields(code, source, true);
    source.lookupCodeId = code.lookupCodeId;
    source.lookupTableId = code.lookupTableId;
    source.isToSynchronize = SessionService::isDbCloud() && code.isToSynchronize;
}

Result<int64_t> pluginSourceTableFor(const NeskaPluginSource& source, const std::string& operation) {
    // The joined text, not the bare plug-in code, identifies the source to the shared check.
    return V::tableForWrite("NeskaPluginSourceLDAO", NeskaPluginSourceLDAO::kTableName, source.lookupTableId,
                            NeskaPluginSourceLDAO::codeText(source), operation);
}

}  // namespace

// --- Conversions ---

NeskaPluginSource NeskaPluginSourceLDAO::fromLookupCode(const LookupCode& code) {
    // Code and name are passed empty because setFromCodeText fills them from the joined text
    // below. A code with fewer than two flags gives an inactive source.
    NeskaPluginSource s(code.valueBooleans.size() > 1 && code.valueBooleans[1], "", code.valueComment.value_or(""), "");
    // Alpha 0 is preferred, and the code itself is used when that column is missing or empty.
    // toLookupCode writes the same text to both.
    const std::string& text = !code.valueAlphas.empty() && !code.valueAlphas[0].empty() ? code.valueAlphas[0] : code.code;
    s.setFromCodeText(text);
    V::copyRecordFields(code, s, true);
    s.isToSynchronize = code.isToSynchronize;
    s.lookupCodeId = code.lookupCodeId;
    s.lookupTableId = code.lookupTableId;
    return s;
}

// The key of a source in its table: code "SHOP" and name "main" give "SHOP/main". getByCode
// expects this same text, and getList relies on the "/" so that "SHOP" does not also match the
// sources of "SHOP2".
std::string NeskaPluginSourceLDAO::codeText(const NeskaPluginSource& source) { return source.code + "/" + source.name; }

LookupCode NeskaPluginSourceLDAO::toLookupCode(const NeskaPluginSource& source) {
    LookupCode c = LookupCodeLDAO::create();
    // Kept aside before the record fields are copied, since a source without identifiers would
    // otherwise blank those of the new code.
    const std::string freshId = c.lookupCodeId;
    const std::string freshUId = c.sysUId;
    V::copyRecordFields(source, c, true);
    if (c.sysUId.empty()) c.sysUId = freshUId;
    // The business id stays with the source even when its name, and so its code text, has changed.
    c.lookupCodeId = source.lookupCodeId.empty() ? freshId : source.lookupCodeId;
    c.lookupTableId = source.lookupTableId;
    c.code = codeText(source);
    V::set(c.valueAlphas, 0, c.code);
    V::set(c.valueBooleans, 0, false);  // a source, not a plug-in header
    V::set(c.valueBooleans, 1, source.isActive);
    c.valueComment = source.memo;
    return c;
}

// --- Readers ---

Result<NeskaPluginSource> NeskaPluginSourceLDAO::create() {
    Result<int64_t> tableId = LookupTableLDAO::getTableId(kTableName);
    if (!tableId.ok()) return failure(tableId.error());
    LookupCode c = LookupCodeLDAO::create();
    c.lookupTableId = tableId.value();
    V::set(c.valueBooleans, 0, false);
    return fromLookupCode(c);
}

Result<NeskaPluginSource> NeskaPluginSourceLDAO::get(int64_t id) {
    Result<LookupCode> code = V::getById(id);
    if (!code.ok()) return failure(code.error());
    return fromLookupCode(code.value());
}

Result<std::optional<NeskaPluginSource>> NeskaPluginSourceLDAO::getByCode(const std::string& code) {
    Result<std::optional<LookupCode>> found = V::findInTable(kTableName, code);
    if (!found.ok()) return failure(found.error());
    // An unknown source is a successful but empty result; only a failed read is an error.
    if (!found.value()) return std::optional<NeskaPluginSource>{};
    return std::optional<NeskaPluginSource>(fromLookupCode(*found.value()));
}

Result<std::vector<NeskaPluginSource>> NeskaPluginSourceLDAO::getList(const std::string& pluginCode, int64_t count,
                                                                      const std::string& filter, int64_t offset) {
    Result<std::optional<LookupTable>> table = LookupTableLDAO::getByNameSync(kTableName, false);
    if (!table.ok()) return failure(table.error());
    if (!table.value()) return std::vector<NeskaPluginSource>{};
    // The store's starts-with ignores the case of ASCII letters: "shop/" would also list the
    // sources of "SHOP". All candidates are read and compared exactly, then paged here.
    const std::string prefix = pluginCode + "/";
    LookupCodeLDAO::ListOptions options;
    options.codeStartsWith = prefix;
    // The filter goes to the store, but count and offset are held back: paging there would also
    // count the candidates rejected below and return short or shifted pages.
    options.filter = filter;
    Result<std::vector<LookupCode>> codes = LookupCodeLDAO(kTableName, false).getList(options);
    if (!codes.ok()) return failure(codes.error());
    std::vector<NeskaPluginSource> out;
    int64_t skipped = 0;
    for (const LookupCode& c : codes.value()) {
        // Case-sensitive, unlike the store: with the prefix "shop/", the candidate "SHOP/main" is
        // dropped here.
        if (c.code.compare(0, prefix.size(), prefix) != 0) continue;
        // The offset counts exact matches. With matches a, b, c and d, offset 1 and count 2 skip
        // a, return b and c, and stop on reaching d.
        if (skipped < offset) {
            ++skipped;
            continue;
        }
        // Tested before adding, so the list does not grow beyond count; a count of 0 or less means
        // no limit.
        if (count > 0 && static_cast<int64_t>(out.size()) >= count) break;
        out.push_back(fromLookupCode(c));
    }
    return out;
}

// --- Writers ---

std::string NeskaPluginSourceLDAO::save(NeskaPluginSource& source) {
    if (source.code.empty()) return TS::l("1357^Plugin code cannot be empty");
    // The owner is needed below as well as for this check, because it is saved together with the
    // source.
    Result<std::optional<NeskaPlugin>> plugin = NeskaPluginLDAO::getByCode(source.code);
    if (!plugin.ok()) return plugin.error();
    if (!plugin.value()) return TS::lArgs("1358^Plugin with code '{0}' does not exist", {source.code});
    if (source.name.empty()) return TS::l("1359^Plugin source name cannot be empty");
    Result<int64_t> tableId = pluginSourceTableFor(source, "save");
    if (!tableId.ok()) return tableId.error();

    // Every change of a source gives its plug-in a newer modification date. The touch is not
    // exported by itself, but a plug-in still waiting for its export keeps its mark.
    // Both in one transaction: a refused source leaves its plug-in untouched.
    NeskaPlugin owner = *plugin.value();
    // Built outside the lambda, which captures it by reference, so that what the store fills in
    // during the save can still be copied to the source afterwards.
    LookupCode code = toLookupCode(source);
    code.lookupTableId = tableId.value();
    // An empty string means success; a message from either save ends the work and is returned to
    // the caller. The plug-in goes first, so if it is refused the source is not attempted.
    std::string error = UnitOfWork::run([&]() -> std::string {
        // The new time stamp goes into the local copy, so a NeskaPlugin object the caller already
        // holds for this plug-in keeps its old date until it is read again.
        SessionService::updateTimeStamp(owner, false);
        if (std::string e = NeskaPluginLDAO::save(owner, owner.isToSynchronize); !e.empty()) return e;
        return LookupCodeLDAO::saveStatic(code);
    });
    if (!error.empty()) return error;
    // Done after the unit of work has succeeded; a source whose transaction failed must not look
    // stored.
    pluginSourceTakeStored(source, code);
    return "";
}

std::string NeskaPluginSourceLDAO::delete_(NeskaPluginSource& source) {
    if (isNewRecordId(source.id))
        return "NeskaPluginSourceLDAO.delete('" + codeText(source) + "'): the source was never saved";
    Result<int64_t> tableId = pluginSourceTableFor(source, "delete");
    if (!tableId.ok()) return tableId.error();
    // Confirms the stored record before the delete call, which would otherwise write a code
    // rebuilt from memory.
    if (std::string e = V::checkStored(source.id, tableId.value()); !e.empty()) return e;
    LookupCode code = toLookupCode(source);
    code.lookupTableId = tableId.value();
    if (std::string e = LookupCodeLDAO::delete_(code); !e.empty()) return e;
    pluginSourceTakeStored(source, code);
    return "";
}

}  // namespace neska
