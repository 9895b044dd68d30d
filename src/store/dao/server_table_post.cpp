#include "store/dao/server_table_post.h"

#include "base/services/folder_hooks.h"
#include "base/tools/string_tools.h"

namespace neska::table_post {

namespace {

bool isTrue(const DynValue& v) {
    if (v.isBool()) return v.asBool();
    if (v.isInt()) return v.asInt() != 0;
    if (v.isString()) return v.asString() == "true" || v.asString() == "1";
    return false;
}

}  // namespace

std::string postUrl(const ApiParam& apiParam, std::string_view code, bool safe, std::optional<bool> transaction) {
    Result<std::string> base = BaseDAO::safeBaseUrl(apiParam);
    if (!base.ok()) throw PostFailure(base.error());
    std::string url = BaseDAO::tableUrl(base.value(), code) + "/list?";
    if (transaction) url += std::string("transaction=") + (*transaction ? "true" : "false") + "&";
    return url + "safe=" + (safe ? "true" : "false");
}

std::string logUrl(const std::string& url) { return HttpClient::urlForLog(url); }

bool settingTrue(const std::string& key) {
    try {
        return isTrue(FolderHooks::setting(key));
    } catch (...) {
        return false;
    }
}

std::string unconfirmedKey(std::string_view code) { return "post_unconfirmed_" + std::string(code); }

Result<bool> isUnconfirmed(std::string_view code) {
    Result<DynValue> v = FolderHooks::readSettingIsolate(unconfirmedKey(code), DynValue(false));
    if (!v.ok()) return failure(v.error());
    return isTrue(v.value());
}

std::string setUnconfirmed(std::string_view code, bool value) {
    return FolderHooks::saveSettingIsolate(unconfirmedKey(code), DynValue(value));
}

std::vector<std::string> uuidWheres(const ApiParam& apiParam, std::string_view code,
                                    const std::vector<std::string>& uuids) {
    Result<std::string> base = BaseDAO::safeBaseUrl(apiParam);
    if (!base.ok()) throw PostFailure(base.error());
    auto fits = [&](const std::string& where) {
        return BaseDAO::readUrl(base.value(), code, std::nullopt, where).size() <= kMaxReadAddress;
    };
    std::vector<std::string> wheres;
    std::string where;
    for (const std::string& u : uuids) {
        const std::string term = "[uuid] = '" + StringTools::replaceAll(u, "'", "''") + "'";
        const std::string longer = where.empty() ? term : where + " OR " + term;
        if (where.empty() || fits(longer)) {
            where = longer;
            continue;
        }
        wheres.push_back(where);
        where = term;
    }
    if (!where.empty()) wheres.push_back(where);
    return wheres;
}

namespace {

// A stamp as the store keeps it: milliseconds since the epoch.
std::optional<int64_t> storedStamp(const std::optional<DateTime>& stamp) {
    if (!stamp) return std::nullopt;
    return stamp->millisecondsSinceEpoch();
}

}  // namespace

bool unchangedSince(const BaseOM& read, const BaseOM& stored) {
    return storedStamp(read.sysModificationDateTime) == storedStamp(stored.sysModificationDateTime) &&
           read.sysModificationUserId == stored.sysModificationUserId && read.deleted == stored.deleted;
}

bool copyRepairs(const BaseOM& before, const BaseOM& after, BaseOM& target) {
    bool copied = false;
    for (const FieldInfo& f : after.schema().fields) {
        if (!f.get || !f.set) continue;
        FieldValue repaired = f.get(after);
        if (f.get(before) == repaired) continue;
        f.set(target, std::move(repaired));
        copied = true;
    }
    return copied;
}

std::string readableJsonError(const std::exception& e) {
    // The parser's own text quotes the bytes it read: only the position goes on.
    if (const auto* parse = dynamic_cast<const Json::parse_error*>(&e))
        return "The server's answer is not valid JSON (byte " + std::to_string(parse->byte) + ")";
    if (dynamic_cast<const Json::exception*>(&e)) return "The server's answer cannot be read";
    return e.what();
}

std::string postFailureText(const std::exception& e, const std::string& url, int64_t elapsedMs) {
    const std::string error = readableJsonError(e);
    if (dynamic_cast<const DaoException*>(&e)) return error;
    return InternetService::exceptionErrorMessage(error, url, elapsedMs);
}

void RecordCheck::add(const CheckDataResult& checked) {
    allOk = allOk && checked.ok;
    fixable = fixable || checked.fixable;
    reports += checked.report;
}

bool RecordCheck::passed() const {
    if (allOk) return true;
    if (fixable) {
        std::string saved = FolderHooks::saveSettingIsolate("synchronization_are_fixable_issues", true);
        if (!saved.empty()) LogService::error(saved);
    }
    LogService::error(reports);
    return false;
}

std::optional<std::string> recoverUnconfirmed(std::string_view code, const std::function<void()>& recover) {
    Result<bool> unconfirmed = isUnconfirmed(code);
    if (!unconfirmed.ok()) {
        LogService::error(unconfirmed.error());
        return unconfirmed.error();
    }
    if (!unconfirmed.value()) return std::nullopt;
    try {
        recover();
    } catch (const DaoException& e) {
        // Logged by the read; sending now could store twice.
        return e.what();
    }
    return std::nullopt;
}

}  // namespace neska::table_post
