/*
 * Keeps one setting, dbfPath, as JSON in the folder named by the session's current database name.
 * Both load() and save() first ask getFilePath(), where an empty path means that the name was
 * refused. A failed load() is only logged and leaves dbfPath as it was, while save() logs its
 * error and also returns it.
 */
#include "base/services/init_file.h"

#include <nlohmann/json.hpp>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/user_files.h"

namespace neska {

using Json = nlohmann::ordered_json;

// Worked out at each call, so the path follows the session when another folder is opened.
std::string InitFile::getFilePath() const {
    std::string dbName = SessionService::dbName();
    // The folder name comes from the server's access list: it must stay one folder below the root.
    if (!FileTools::isPlainName(dbName)) return "";
    return (FileTools::getRootDir() / dbName / "neska.ini").string();
}

void InitFile::load() {
    std::string path = getFilePath();
    if (path.empty()) {
        LogService::error("InitFile.load(): no ini file for the folder name '" + SessionService::dbName() + "'");
        return;
    }
    if (!FileTools::fileExists(path)) return;
    auto [text, err] = FileTools::fileToString(path);
    if (!err.empty()) {
        LogService::error("InitFile.load() error reading " + path + ": " + err);
        return;
    }
    Json j;
    try {
        j = parseJson<Json>(text, path);
    } catch (const JsonTooDeep& e) {
        LogService::error(std::string("InitFile.load() error reading: ") + e.what());
        return;
    } catch (const Json::parse_error& e) {
        // Only the byte position is logged, because the library's own message would quote text
        // from the file.
        LogService::error("InitFile.load() error reading " + path + ": invalid JSON at byte " + std::to_string(e.byte));
        return;
    }
    if (!j.is_object()) {
        LogService::error("InitFile.load() error reading " + path + ": not a JSON object");
        return;
    }
    // A missing or null key clears the setting, but a value of another type keeps the one in
    // memory.
    auto it = j.find("dbfPath");
    if (it == j.end() || it->is_null()) {
        dbfPath.clear();
    } else if (it->is_string()) {
        dbfPath = it->get<std::string>();
    } else {
        LogService::error("InitFile.load() error reading " + path + ": \"dbfPath\" is not a text");
    }
}

std::string InitFile::save() const {
    std::string path = getFilePath();
    if (path.empty()) {
        const std::string e = "InitFile.save(): no ini file for the folder name '" + SessionService::dbName() + "'";
        LogService::error(e);
        return e;
    }
    std::error_code ec;
    // The error_code form does not throw, and a folder that already exists is no error.
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The object starts empty, so other keys in an existing file do not survive a save.
    Json j = Json::object();
    j["dbfPath"] = dbfPath;
    std::string err;
    // dump() throws when dbfPath is not valid UTF-8; the catch turns that into the returned error
    // text.
    try {
        err = UserFiles::writeAtomic(path, j.dump(), 0644);
    } catch (const Json::exception& e) {
        err = "cannot write " + path + ": " + e.what();
    }
    if (!err.empty()) LogService::error("InitFile.save(): " + err);
    return err;
}

}  // namespace neska
