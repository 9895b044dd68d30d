#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"

namespace neska::test {

// The inputs a screen received, shortly: p<parentId> o<objectId> up (parentTableName) f (filter)
// n<offset>/<count> s (subForm) a (args) c<controls> sc (searchControls) b (fromSaveButton)
// sel (isSelect) ctx (a live calling page); inputs left at their defaults are not named.
inline std::string inputsOf(const GenRequest& r) {
    std::vector<std::string> f;
    if (r.parentId) f.push_back("p" + std::to_string(r.parentId));
    if (r.objectId) f.push_back("o" + std::to_string(r.objectId));
    if (!r.parentTableName.empty()) f.push_back("up");
    if (!r.filter.empty()) f.push_back("f");
    if (r.offset || r.count) f.push_back("n" + std::to_string(r.offset) + "/" + std::to_string(r.count));
    if (!r.subForm.empty()) f.push_back("s");
    if (r.args) f.push_back("a");
    if (!r.controls.empty()) f.push_back("c" + std::to_string(r.controls.size()));
    if (r.searchControls) f.push_back("sc");
    if (r.fromSaveButton) f.push_back("b");
    if (r.isSelect) f.push_back("sel");
    if (r.context.get()) f.push_back("ctx");
    std::string text;
    for (const std::string& part : f) text += (text.empty() ? "" : " ") + part;
    return text;
}

// A screen that answers every operation with its label and the inputs it received, so that an
// answer tells who served a request and with what. Saves and deletes answer 0 with that text as
// the last error; the search code is "code:" and the text.
class StandInScreen : public GenListForm {
public:
    StandInScreen(std::string tableName, std::string label) : GenListForm(std::move(tableName)), label(std::move(label)) {}

    std::string label;
    std::vector<std::string> calls;

    std::string echo(const char* operation, const GenRequest& r) {
        calls.push_back(operation);
        return label + "(" + inputsOf(r) + ")";
    }
    GenControls controlsOf(const std::string& text) const { return {GenControl::text(text)}; }
    GenCardPtr cardOf(const std::string& text) const {
        return GenCard::make({GenCardColumn(controlsOf(text), 100, WidthType::variablePercentage)}, 1);
    }

    Task<std::string> genListGetTitle(GenRequest r) override { co_return echo("genListGetTitle", r); }
    Task<GenControls> genListFirstControls(GenRequest r) override {
        co_return controlsOf(echo("genListFirstControls", r));
    }
    Task<GenCards> genListGetCards(GenRequest r) override { co_return GenCards{cardOf(echo("genListGetCards", r))}; }
    Task<GenCardPtr> genListGetCard(GenRequest r) override { co_return cardOf(echo("genListGetCard", r)); }
    Task<std::string> genListNavigateBack(GenRequest r) override { co_return echo("genListNavigateBack", r); }
    Task<std::string> genFormGetTitle(GenRequest r) override { co_return echo("genFormGetTitle", r); }
    Task<GenControls> genFormGetControls(GenRequest r) override { co_return controlsOf(echo("genFormGetControls", r)); }
    Task<std::int64_t> genFormSave(GenRequest r) override {
        lastError = echo("genFormSave", r);
        co_return 0;
    }
    Task<std::int64_t> genFormDelete(GenRequest r) override {
        lastError = echo("genFormDelete", r);
        co_return 0;
    }
    Task<std::string> genFormNavigateBack(GenRequest r) override { co_return echo("genFormNavigateBack", r); }
    Task<GenControls> genPreviewGetControls(GenRequest r) override {
        co_return controlsOf(echo("genPreviewGetControls", r));
    }
    Task<std::string> genGetDropdownDisplay(GenRequest r) override { co_return echo("genGetDropdownDisplay", r); }
    Task<std::string> genGetSearchCode(GenRequest r) override { co_return "code:" + echo("genGetSearchCode", r); }
};

// The labels of the controls, joined by "|"; "[]" for none.
inline std::string labelsOf(const GenControls& controls) {
    if (controls.empty()) return "[]";
    std::string text;
    for (const GenControlPtr& c : controls) text += (text.empty() ? "" : "|") + (c ? c->label : "null");
    return text;
}
inline std::string labelsOf(const GenCardPtr& card) {
    if (!card) return "null";
    std::string text;
    for (const GenCardColumn& column : card->columns) text += (text.empty() ? "" : ";") + labelsOf(column.controls);
    return text;
}
inline std::string labelsOf(const GenCards& cards) {
    if (cards.empty()) return "[]";
    std::string text;
    for (const GenCardPtr& card : cards) text += (text.empty() ? "" : "#") + labelsOf(card);
    return text;
}

// The answer of a task that may wait, once it ended; what it threw fails the test.
template <typename T>
struct EndedTask {
    std::optional<T> value;
    std::string error;
};
// Shared with the flow, which may end after the caller has gone.
template <typename T>
Task<void> storeInto(Task<T> task, std::shared_ptr<EndedTask<T>> seen) {
    seen->value = co_await std::move(task);
}
template <typename T>
std::shared_ptr<EndedTask<T>> startTask(Task<T> task) {
    auto seen = std::make_shared<EndedTask<T>>();
    spawn(storeInto(std::move(task), seen), [seen](const std::string& text) { seen->error = text; });
    return seen;
}

// The answer of a task that does not wait.
template <typename T>
T answerNow(Task<T> task) {
    std::shared_ptr<EndedTask<T>> seen = startTask(std::move(task));
    EXPECT_EQ(seen->error, "");
    EXPECT_TRUE(seen->value.has_value()) << "the task did not end at once";
    return seen->value ? std::move(*seen->value) : T{};
}

}  // namespace neska::test
