#include "base/services/folder_hooks.h"

#include <stdexcept>

namespace neska {

namespace {

// Written once at start-up, then only read.
FolderHooks::Readers& readers() {
    static FolderHooks::Readers r;
    return r;
}

template <typename F>
const F& need(const F& f, const char* name) {
    if (!f) throw std::logic_error(std::string("FolderHooks.") + name + ": the settings service is not installed");
    return f;
}

}  // namespace

void FolderHooks::install(Readers r) { readers() = std::move(r); }
bool FolderHooks::installed() { return static_cast<bool>(readers().setting); }

bool FolderHooks::isOpen() { return need(readers().isOpen, "isOpen")(); }
DynValue FolderHooks::setting(const std::string& key, bool returnString) {
    return need(readers().setting, "setting")(key, returnString);
}
DynValue FolderHooks::settingIsolate(const std::string& key, const DynValue& defaultValue) {
    return need(readers().settingIsolate, "settingIsolate")(key, defaultValue);
}
Result<DynValue> FolderHooks::readSettingIsolate(const std::string& key, const DynValue& defaultValue) {
    return need(readers().readSettingIsolate, "readSettingIsolate")(key, defaultValue);
}
std::string FolderHooks::saveSettingIsolate(const std::string& key, const DynValue& value) {
    return need(readers().saveSettingIsolate, "saveSettingIsolate")(key, value);
}
bool FolderHooks::use(const std::string& option) { return need(readers().use, "use")(option); }
int64_t FolderHooks::count(const std::string& key) { return need(readers().count, "count")(key); }
int FolderHooks::countSlot(const std::string& key) {
    const Readers& r = readers();
    return r.countSlot && r.countAt ? r.countSlot(key) : -1;
}
int64_t FolderHooks::countAt(int slot) { return need(readers().countAt, "countAt")(slot); }
int FolderHooks::fieldLength(const std::string& key) { return need(readers().fieldLength, "fieldLength")(key); }
int FolderHooks::fieldDecimals(const std::string& key) { return need(readers().fieldDecimals, "fieldDecimals")(key); }

}  // namespace neska
