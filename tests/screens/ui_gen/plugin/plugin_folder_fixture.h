#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/log_service.h"
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/plugin/runtime/plugin_loader.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska::plugin_fixture {

inline void ensurePluginApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "plugin_folder_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// The answer of a flow that may wait on a worker (a plug-in call); the loop runs until it ends.
// A flow that fails, or does not end, throws its text (a failure of the test).
template <typename T>
T pluginAnswer(Task<T> task) {
    ensurePluginApp();
    test::SharedAnswer<T> out;
    test::SharedAnswer<std::string> failed;
    spawn(test::keepAnswer(std::move(task), out), [failed](const std::string& e) { failed.emplace(e); });
    QElapsedTimer timer;
    timer.start();
    while (!out && !failed && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (failed) throw std::runtime_error("the flow failed: " + *failed);
    if (!out) throw std::runtime_error("the flow did not end");
    return std::move(*out);
}

// A registration as the registration screen writes it: a hook of one of the six events.
inline nlohmann::ordered_json hookEntry(const std::string& event, const std::string& tableName, const std::string& uiType,
                                        const std::string& fieldName, const std::string& methodName,
                                        std::optional<bool> isBefore = std::nullopt) {
    nlohmann::ordered_json e;
    e["event"] = event;
    e["tableName"] = tableName;
    e["description"] = event + " of " + tableName;
    e["parentId"] = 1;
    e["uiType"] = uiType;
    e["fieldName"] = fieldName;
    e["methodName"] = methodName;
    e["isActive"] = true;
    if (isBefore) e["isBefore"] = *isBefore;
    return e;
}

// A ListForm registration as the registration screen writes it, widths as floating numbers.
inline nlohmann::ordered_json listFormEntry(const std::string& tableName, const std::string& className) {
    nlohmann::ordered_json e;
    e["event"] = "ListForm";
    e["tableName"] = tableName;
    e["description"] = "the list " + tableName;
    e["parentId"] = 1;
    e["className"] = className;
    e["listSearch"] = true;
    e["listPreview"] = true;
    e["listAdd"] = true;
    e["listForm"] = true;
    e["listMaxWidth"] = 1000.0;
    e["formDelete"] = true;
    e["formSave"] = true;
    e["formMaxWidth"] = 800.0;
    e["backgroundColors"] = nlohmann::ordered_json::array({"#ffffff", "#f5f5f5", "#e3f2fd"});
    e["isActive"] = true;
    return e;
}

inline std::string memoOf(const std::vector<nlohmann::ordered_json>& entries) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& e : entries) list.push_back(e);
    return list.dump();
}

// A company folder with the program's screens registered and no plug-in loaded; each test adds
// its plug-in records and loads them.
class PluginFolderTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        noAutomaticExport();
        ensurePluginApp();
        PluginLoader::unload();
        GenListForm::clearRegisteredAll();
        RegisterGenListForm::common();
        RegisterGenListForm::folder();
    }
    void TearDown() override {
        PluginLoader::unload();
        GenListForm::clearRegisteredAll();
        test::FolderTest::TearDown();
    }

    // An interpreted plug-in record with the registrations as its memo; its sources are stored
    // and, unless compile is false, compiled into PLUGINS.
    static void addPlugin(const std::string& code, const std::vector<std::string>& sources, const std::string& memo,
                          bool active = true, bool compile = true) {
        NeskaPlugin p = test::must(NeskaPluginLDAO::create());
        p.code = code;
        p.description = code;
        p.type = 2;
        p.isActive = active;
        p.memo = memo;
        ASSERT_EQ(NeskaPluginLDAO::save(p), "");
        for (std::size_t i = 0; i < sources.size(); ++i) {
            NeskaPluginSource s = test::must(NeskaPluginSourceLDAO::create());
            s.code = code;
            s.name = "src" + std::to_string(i + 1);
            s.isActive = true;
            s.memo = sources[i];
            ASSERT_EQ(NeskaPluginSourceLDAO::save(s), "");
        }
        if (compile && !sources.empty())
            ASSERT_EQ(PluginCompilation::compileAndSaveSourceCodes(code, sources), "OK") << code;
    }

    static std::string consoleText() {
        std::ifstream in(std::filesystem::path(LogService::dailyLogFilePath()).parent_path() / "pluginConsole.log");
        std::stringstream lines;
        lines << in.rdbuf();
        return lines.str();
    }
    static std::string joined(const std::vector<std::string>& texts) {
        std::string j;
        for (const auto& t : texts) j += t + "\n";
        return j;
    }
};

}  // namespace neska::plugin_fixture
