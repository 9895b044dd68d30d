#include "base/services/shared_pref.h"

#include <sys/stat.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "base/services/cache_service.h"
#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/tools/ignore_error.h"
#include "base/tools/json_depth.h"
#include "base/tools/user_files.h"

namespace neska {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

std::string jsonProblem(const std::string& text, Json& out) {
    if (std::string refused = jsonDepthError(text, "it"); !refused.empty()) return refused;
    try {
        out = Json::parse(text);
    } catch (const Json::parse_error& e) {
        return "invalid JSON at byte " + std::to_string(e.byte);
    }
    if (!out.is_object()) return std::string("it holds a JSON ") + out.type_name() + ", not an object";
    return "";
}

// The preferences file: its path and its decoded object, rewritten whole at each change.
class FilePreferencesImpl {
public:
    std::string load(const std::string& path) {
        path_ = path;
        map_ = Json::object();
        if (!FileTools::fileExists(path_)) return "";
        auto [text, err] = FileTools::fileToString(path_);
        if (!err.empty()) return "Cannot read the preferences file " + path_ + ": " + err;
        Json j;
        if (auto problem = jsonProblem(text, j); !problem.empty())
            return "The preferences file " + path_ + " is not a JSON object (" + problem + ")";
        map_ = std::move(j);
        return "";
    }

    std::optional<std::string> text(const std::string& key) const {
        auto it = map_.find(key);
        if (it == map_.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    }

    std::string put(const std::string& key, const std::string& value) {
        map_[key] = value;
        unsigned mode = 0644;
        struct stat st {};
        if (stat(path_.c_str(), &st) == 0) mode = st.st_mode & 0777;
        return UserFiles::writeAtomic(path_, map_.dump(), mode);
    }

private:
    std::string path_;
    Json map_ = Json::object();
};

// The platform's preference store, read for one key only.
class SharedPreferencesImpl {
public:
    void load(const fs::path& path) {
        lastDb_.clear();
        if (!FileTools::fileExists(path.string())) return;
        auto [text, err] = FileTools::fileToString(path.string());
        Json j;
        if (err.empty()) err = jsonProblem(text, j);
        if (!err.empty()) {
            // Only a fallback: the program starts without it.
            LogService::error("SharedPref: platform preferences " + path.string() + " ignored: " + err);
            return;
        }
        auto it = j.find(std::string(SharedPref::kPrefix) + "lastDb");
        if (it != j.end() && it->is_string()) lastDb_ = it->get<std::string>();
    }
    const std::string& lastDb() const { return lastDb_; }

private:
    std::string lastDb_;
};

struct Prefs {
    std::mutex mutex;
    bool ready = false;
    FilePreferencesImpl file;
    SharedPreferencesImpl platform;
};

Prefs& prefs() {
    static Prefs p;
    return p;
}

}  // namespace

std::string SharedPref::filePath() { return fs::current_path().string() + "/" + kFileName; }

fs::path SharedPref::platformStorePath() { return UserFiles::configDir() / "preferences.json"; }

std::string SharedPref::init() {
    Prefs& p = prefs();
    std::lock_guard lock(p.mutex);
    CacheService::removeSettingsWithPrefix(kPrefix);
    p.ready = false;
    p.platform.load(platformStorePath());
    std::string err = p.file.load(filePath());
    if (!err.empty()) {
        LogService::error("SharedPref.init(): " + err);
        return err;
    }
    p.ready = true;
    return "";
}

std::optional<std::string> SharedPref::get(const std::string& name) {
    const std::string key = kPrefix + name;
    if (auto cached = CacheService::getSetting(key); cached && cached->isString()) {
        if (cached->asString().empty()) return std::nullopt;
        return cached->asString();
    }
    Prefs& p = prefs();
    std::lock_guard lock(p.mutex);
    std::optional<std::string> value = p.file.text(key);
    if (!value || value->empty()) {
        value.reset();
        if (name == "lastDb" && !p.platform.lastDb().empty()) value = p.platform.lastDb();
    }
    if (value) CacheService::putSetting(key, *value);
    return value;
}

std::string SharedPref::set(const std::string& name, const std::string& value) {
    const std::string key = kPrefix + name;
    Prefs& p = prefs();
    std::lock_guard lock(p.mutex);
    if (!p.ready) return "SharedPref.set(" + name + "): the preferences file was not loaded";
    CacheService::putSetting(key, value);
    std::string err = p.file.put(key, value);
    if (!err.empty()) LogService::error("SharedPref.set(" + name + "): " + err);
    return err;
}

bool SharedPref::isDeveloperMode() { return get("isDeveloperMode").value_or("false") == "true"; }

bool SharedPref::isAutoUpdate() {
    std::optional<std::string> value = get("autoUpdate");
    if (!value) {
        // Logged by set; the default holds for this run either way.
        ignoreError(set("autoUpdate", "true"));
        value = "true";
    }
    return *value == "true";
}

void SharedPref::setAutoUpdate(bool autoUpdate) {
    // Logged by set; the caller has no one to tell.
    ignoreError(set("autoUpdate", autoUpdate ? "true" : "false"));
}

}  // namespace neska
