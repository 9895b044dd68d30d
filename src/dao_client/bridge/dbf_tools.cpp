#include "dao_client/bridge/dbf_tools.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dao_client/access_point_hooks.h"
#include "dao_client/action_ldao.h"
#include "dao_client/doc_ldao.h"
#include "dao_extend/doc_x_dao.h"
#include "om_api/action.h"
#include "om_api/doc.h"
#include "om_api/record_json.h"
#include "services/base/dbf_package.h"
#include "services/base/file_tools.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "tools/pause.h"
#include "tools/string_tools.h"

namespace neska {

namespace {

std::optional<int64_t> toInteger(const std::string& text) {
    int64_t v = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return v;
}

enum class ArgumentKind { text, journal, number };

struct HeadlessArgument {
    const char* name;
    const char* placeholder;
    const char* expected;
    ArgumentKind kind;
};

// In the order of the command line.
constexpr HeadlessArgument kHeadlessArguments[] = {
    {"folder", "FOLDER", "the company folder, as named in the folder list", ArgumentKind::text},
    {"user", "USER", "the user who sends", ArgumentKind::text},
    {"jnl", "JOURNAL", "the journal of the documents, without a double quote", ArgumentKind::journal},
    {"numberFrom", "N", "the first document number, a whole number above 0", ArgumentKind::number},
    {"numberTo", "N", "the last document number, a whole number above 0", ArgumentKind::number},
};

bool isRight(ArgumentKind kind, const std::string& value) {
    switch (kind) {
        case ArgumentKind::text: return true;
        // The journal goes between double quotes in the queries of the DBF files.
        case ArgumentKind::journal: return !StringTools::contains(value, "\"");
        case ArgumentKind::number: {
            const std::optional<int64_t> n = toInteger(value);
            return n && *n >= 1;
        }
    }
    return false;
}

// The lines of headlessArgumentErrors for the arguments the sending reads.
std::vector<std::string> readArgumentErrors(const std::map<std::string, std::string>& args) {
    std::vector<std::string> errors;
    for (const HeadlessArgument& a : kHeadlessArguments) {
        auto it = args.find(a.name);
        const std::string value = it == args.end() ? std::string() : StringTools::trim(it->second);
        std::string problem;
        if (it == args.end()) problem = "is missing";
        else if (value.empty()) problem = "is empty";
        else if (!isRight(a.kind, value)) problem = "'" + value + "' is wrong";
        if (!problem.empty()) errors.push_back(std::string("--") + a.name + " " + problem + ": expected " + a.expected);
    }
    return errors;
}

}  // namespace

namespace {

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string csvValue(const Json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return csvField(value.get<std::string>());
    return csvField(value.dump());
}

}  // namespace

std::string DbfTools::addToWriteInDbf(const std::vector<const BaseOM*>& records, const std::string& tableName,
                                      const std::string& keyName, const std::string& fields) {
    if (!SessionService::isDbDbf() || records.empty()) return "";
    if (!FileTools::isPlainName(tableName) || !FileTools::isPlainName(keyName))
        return "DBF: bad file name '" + tableName + "_" + keyName + "'";
    const std::string dataPath = getDbfPackageDataPath();
    if (dataPath.empty()) return "DBF: the data folder of the DBF package is not known";
    const std::filesystem::path file = std::filesystem::path(dataPath) / (tableName + "_" + keyName + ".csv");
    std::vector<std::string> keys;
    if (!fields.empty()) keys = StringTools::split(fields, ",");
    std::string lines;
    const bool isNew = !std::filesystem::exists(file);
    for (const BaseOM* record : records) {
        const Json object = recordToJson(*record);
        if (keys.empty())
            for (const auto& [key, value] : object.items()) keys.push_back(key);
        if (isNew && lines.empty()) {
            std::string header;
            for (const std::string& key : keys) header += (header.empty() ? "" : ",") + csvField(key);
            lines += header + "\n";
        }
        std::string line;
        bool first = true;
        for (const std::string& key : keys) {
            if (!first) line += ",";
            first = false;
            auto it = object.find(key);
            if (it != object.end()) line += csvValue(*it);
        }
        lines += line + "\n";
    }
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << lines;
    out.flush();
    if (!out) return "DBF: cannot write '" + file.string() + "'";
    return "";
}

std::string DbfTools::writeAllInDbf() {
    if (!SessionService::isDbDbf()) return "";
    // The DBF server program of the legacy package is not part of this installation.
    return "DBF: the DBF server program is not available";
}

std::string DbfTools::iniBaseName(const std::string& packageName) { return DbfPackage::iniBaseName(packageName); }
std::string DbfTools::getDbfPackageName() { return DbfPackage::detect(); }
bool DbfTools::isDbfPackage() { return DbfPackage::isPackage(); }
std::string DbfTools::getDbfPackageDataPath() { return DbfPackage::dataPath(); }

std::vector<std::string> DbfTools::headlessArgumentErrors(const std::map<std::string, std::string>& args) {
    std::vector<std::string> errors = readArgumentErrors(args);
    for (const auto& [name, value] : args) {
        bool known = false;
        for (const HeadlessArgument& a : kHeadlessArguments) known = known || name == a.name;
        if (!known) errors.push_back("--" + name + " is not an argument of the headless sending");
    }
    return errors;
}

std::string DbfTools::headlessUsage() {
    std::string text = "neska";
    for (const HeadlessArgument& a : kHeadlessArguments) text += std::string(" --") + a.name + "=" + a.placeholder;
    text += "\n";
    for (const HeadlessArgument& a : kHeadlessArguments)
        text += std::string("  --") + a.name + std::string(12 - std::string_view(a.name).size(), ' ') + a.expected +
                "\n";
    return text;
}

std::string DbfTools::sendDocsToPeppolWithoutUI(const std::map<std::string, std::string>& args) {
    if (!readArgumentErrors(args).empty()) {
        const std::string error = "sendDocsToPeppolWithoutUI: missing parameters.";
        LogService::error(error);
        return error;
    }
    auto arg = [&](const char* name) { return StringTools::trim(args.at(name)); };
    const std::string jnl = arg("jnl");
    const int64_t first = toInteger(arg("numberFrom")).value_or(0);
    const int64_t last = toInteger(arg("numberTo")).value_or(0);
    LogService::info("sendDocsToPeppolWithoutUI: start sending documents from " + arg("folder") + " for user " +
                     arg("user") + ", journal " + jnl + ", numbers from " + std::to_string(first) + " to " +
                     std::to_string(last) + ".");
    auto failed = [](const std::string& text) {
        LogService::error(text);
        return text;
    };

    // Every number of the range must have its document before anything goes out.
    std::vector<Doc> candidates;
    for (int64_t number = first; number <= last; ++number) {
        Result<std::optional<Doc>> doc = DocLDAO::getByJournalIdNumberSync(jnl, number);
        if (!doc.ok()) return failed("sendDocsToPeppolWithoutUI: document " + jnl + " " + std::to_string(number) +
                                     " cannot be read: " + doc.error());
        if (!doc.value())
            return failed("sendDocsToPeppolWithoutUI: no document " + jnl + " " + std::to_string(number) +
                          ": nothing sent.");
        if (!DocXDAO::isToSendToPeppolWithoutDate(*doc.value())) continue;
        Result<std::optional<Action>> action = ActionLDAO::getLastPeppolActionByDocSync(*doc.value());
        if (!action.ok())
            return failed("sendDocsToPeppolWithoutUI: the Peppol action of document " + jnl + " " +
                          std::to_string(number) + " cannot be read: " + action.error() + ": nothing sent.");
        if (action.value() && !AccessPointHooks::isTechnicalStatusRejected(action.value()->peppolTechnicalStatus()))
            continue;
        candidates.push_back(std::move(*doc.value()));
    }

    std::vector<std::string> notSent;
    for (Doc& doc : candidates) {
        const std::string result = AccessPointHooks::sendDoc(doc, false);
        if (result.empty()) continue;
        LogService::error("sendDocsToPeppolWithoutUI: sending document " + jnl + " " + std::to_string(doc.number) +
                          " failed: " + result);
        notSent.push_back(jnl + " " + std::to_string(doc.number));
    }
    // The access point's time to take the documents in before their statuses are asked.
    Pause::forMs(10000);
    for (Doc& doc : candidates) {
        if (std::string e = ActionLDAO::updatePeppolStatus(doc); !e.empty())
            LogService::error("sendDocsToPeppolWithoutUI: updating Peppol status for document " + jnl + " " +
                              std::to_string(doc.number) + " failed: " + e);
    }
    if (std::string e = writeAllInDbf(); !e.empty()) LogService::error("sendDocsToPeppolWithoutUI: DBF write failed: " + e);

    if (notSent.empty()) return "";
    std::string list;
    for (const std::string& name : notSent) list += (list.empty() ? "" : ", ") + name;
    return "sendDocsToPeppolWithoutUI: " + std::to_string(notSent.size()) + " of " + std::to_string(candidates.size()) +
           " documents not sent: " + list + ".";
}

std::string DbfTools::getPdfFromDbf(const Doc& /*doc*/) { return ""; }

std::vector<Attachment> DbfTools::getDocAttachmentsToSend(const Doc& /*doc*/) { return {}; }

}  // namespace neska
