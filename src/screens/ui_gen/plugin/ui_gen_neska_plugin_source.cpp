/*
 * Lists the sources of the plug-in given by parentId and edits a single source in a form. The list
 * and the Compile button first look the plug-in up, then select sources by its code rather than
 * its id. Compile and Verify both end in testCompile and differ in input: the stored active
 * sources against the unsaved text on the form. Saving and deleting report failure as id 0 with
 * the reason in lastError, so a new failure path has to set both. Button handlers answer with a
 * text that is either a message or a {CMD:...} command.
 */
#include "screens/ui_gen/plugin/ui_gen_neska_plugin_source.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "logic/plugin/plugin_examples.h"
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"
#include "model/om_client/neska_plugin.h"
#include "model/om_client/neska_plugin_source.h"
#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"

namespace neska {

namespace {

// A test compile off the window thread; it writes nothing.
Task<std::string> testCompile(PageRef context, std::vector<std::string> texts) {
    // The closure holds its own copy of the texts, so the background work shares no strings with
    // this coroutine.
    co_return co_await context.background<std::string>(
        [texts] { return PluginCompilation::compileSourceCode(texts); });
}

// Reads at most 99999 sources in one go, starting at offset 0, and passes on the memo of the
// active ones. A source switched off therefore cannot make the compile fail. A failed lookup is
// returned as the message, before any compile starts.
Task<std::string> compileAll(PageRef context, int64_t parentId) {
    Result<NeskaPlugin> plugin = NeskaPluginLDAO::get(parentId);
    if (!plugin.ok()) co_return plugin.error();
    Result<std::vector<NeskaPluginSource>> sources = NeskaPluginSourceLDAO::getList(plugin->code, 99999, "", 0);
    if (!sources.ok()) co_return sources.error();
    std::vector<std::string> texts;
    for (const NeskaPluginSource& s : sources.value())
        if (s.isActive) texts.push_back(s.memo);
    // The compiler's answer is compared with the exact text OK; anything else is taken as the
    // reason and shown behind "ERROR: ".
    const std::string answer = co_await testCompile(std::move(context), std::move(texts));
    co_return answer == "OK" ? std::string("code compiled successfully") : "ERROR: " + answer;
}

// The text is taken by value because a coroutine keeps its parameters in its own frame: a
// reference to the caller's string could dangle while the compile is awaited.
Task<std::string> verify(PageRef context, std::string text) {
    if (text.empty()) co_return std::string("ERROR: source code is empty");
    const std::string answer = co_await testCompile(std::move(context), {std::move(text)});
    co_return answer == "OK" ? std::string("source code verified successfully") : "ERROR: " + answer;
}

// Wraps the synchronous updateExampleCode in a Task, the form the icon handlers need. Type and
// controls come by value for the coroutine to own.
Task<std::string> exampleInto(std::string type, GenControls controls) {
    co_return UiGenNeskaPluginSource::updateExampleCode(type, controls);
}

}  // namespace

UiGenNeskaPluginSource::UiGenNeskaPluginSource() : GenListForm(GenListForms::neskaPluginSource) {
    // With the built-in search off, filtering rests on the kFilter field that genListFirstControls
    // adds and genListGetCards reads.
    listSearch = false;
    listPreview = false;
    listMaxWidth = 1000;
    formMaxWidth = 2000;
}

Task<std::string> UiGenNeskaPluginSource::genListGetTitle(GenRequest r) {
    Result<NeskaPlugin> plugin = NeskaPluginLDAO::get(r.parentId);
    if (!plugin.ok()) co_return plugin.error();
    co_return TS::lArgs("153^Code for plugin '{0}'", {DynValue(plugin->code)});
}

Task<GenControls> UiGenNeskaPluginSource::genListFirstControls(GenRequest r) {
    GenControls controls;
    GenControlPtr search = Field::stringControl(kFilter, TS::l("126^Search"), 40, "");
    // The handler filters nothing itself. It asks for a list refresh, and genListGetCards then
    // reads the new filter text from the controls.
    search->onChanged = [](GenControls, PageRef) -> Task<std::optional<std::string>> {
        co_return std::optional<std::string>("{CMD:REFRESH_LIST}");
    };
    controls.push_back(std::move(search));
    // Copied out of the request because the button can be pressed long after this coroutine and
    // its r are gone.
    const int64_t parentId = r.parentId;
    controls.push_back(GenControl::buttonFunction(
        TS::l("154^Compile"), [parentId](GenControls, PageRef context) { return compileAll(std::move(context), parentId); },
        {.fieldName = "btnCompile", .showLoadingForValidate = true}));
    co_return controls;
}

GenCardPtr UiGenNeskaPluginSource::_getGenCard(const NeskaPluginSource& source) {
    // An active source gets an opaque black title, an inactive one a grey title, which shows at a
    // glance what Compile leaves out.
    TextStyle title{.color = source.isActive ? 0xFF000000 : 0xFF9E9E9E, .fontSize = 16, .fontWeight = 700};
    return Field::card(source, source.name, {.titleStyle = title});
}

Task<GenCards> UiGenNeskaPluginSource::genListGetCards(GenRequest r) {
    Result<NeskaPlugin> plugin = NeskaPluginLDAO::get(r.parentId);
    if (!plugin.ok()) co_return getErrorCards(plugin.error());
    // Filter, count and offset all go into the query, so the filter applies to the whole list and
    // not just to the page already shown.
    Result<std::vector<NeskaPluginSource>> page =
        NeskaPluginSourceLDAO::getList(plugin->code, r.count, Field::stringGet(r.controls, kFilter), r.offset);
    if (!page.ok()) co_return getErrorCards(page.error());
    GenCards cards;
    for (const NeskaPluginSource& s : page.value()) cards.push_back(_getGenCard(s));
    co_return cards;
}

Task<GenCardPtr> UiGenNeskaPluginSource::genListGetCard(GenRequest r) {
    Result<NeskaPluginSource> source = NeskaPluginSourceLDAO::get(r.objectId);
    if (!source.ok()) co_return getErrorCard(source.error());
    co_return _getGenCard(source.value());
}

Task<std::string> UiGenNeskaPluginSource::genFormGetTitle(GenRequest r) {
    co_return r.objectId == 0 ? TS::l("43^add") : TS::l("44^modify") + " " + TS::l("45^plugin");
}

int UiGenNeskaPluginSource::_getMaxLines(double screenHeight) {
    // The height loses its fraction first, and the division result is cut, not rounded: 1000 gives
    // 720 / 17 = 42.35, so 42 lines. A height of 0 gives -16, which the minimum lifts to 10.
    const int lines = static_cast<int>((static_cast<int>(screenHeight) - 280) / 17.0);
    return std::max(lines, 10);
}

// The type is checked before the field, so an unknown type is reported even when the field holds
// text. Existing source is never overwritten; the user has to empty the field first. On success
// the command makes the form show the text set here.
std::string UiGenNeskaPluginSource::updateExampleCode(const std::string& functionType, const GenControls& controls) {
    const PluginExample* example = pluginExample(functionType);
    if (!example) return "ERROR: functionType " + functionType + " not found";
    if (!Field::stringGet(controls, kSourceCode).empty())
        return TS::l("2903^Empty the source code before to inject the example of code");
    Field::stringSet(controls, example->source, kSourceCode);
    return "{CMD:UPDATE_CONTROLS}";
}

Task<GenControls> UiGenNeskaPluginSource::genFormGetControls(GenRequest r) {
    lastError.clear();
    NeskaPluginSource source;
    if (r.objectId != 0) {
        Result<NeskaPluginSource> read = NeskaPluginSourceLDAO::get(r.objectId);
        if (!read.ok()) co_return getErrorControls(read.error());
        source = std::move(read).value();
    } else {
        // A new source takes its code from the parent plug-in, so without a parent there is
        // nothing to attach it to. An existing source carries its own code and needs no parentId
        // here.
        if (r.parentId == 0)
            co_return UiTools::genFormError(
                "UiGenNeskaPluginSource.genFormGetControls: parentId cannot be 0 when objectId is 0");
        Result<NeskaPlugin> plugin = NeskaPluginLDAO::get(r.parentId);
        if (!plugin.ok()) co_return getErrorControls(plugin.error());
        Result<NeskaPluginSource> fresh = NeskaPluginSourceLDAO::create();
        if (!fresh.ok()) co_return getErrorControls(fresh.error());
        source = std::move(fresh).value();
        // Set on the fresh record so that the read-only pluginCode field shows it; genFormSave
        // reads the code back from that field.
        source.code = plugin->code;
    }

    GenControls controls;
    Field::beginStick(controls);
    GenControlPtr code = Field::stringControl("pluginCode", TS::l("155^Plugin code"), 20, source.code);
    code->isReadOnly = true;
    controls.push_back(std::move(code));
    GenControlPtr name = Field::stringControl("sourceName", TS::l("156^Source name (max 19 chars)"), 19, source.name);
    // The name can be typed only while the source is new. genFormSave relies on this: it looks for
    // a duplicate name only when adding.
    name->isReadOnly = r.objectId != 0;
    controls.push_back(std::move(name));
    Field::finishStick(controls);

    GenControlPtr text = Field::stringControl(kSourceCode, TS::l("76^Source code"), 100000, source.memo);
    text->isMultiline = true;
    // Screen metrics may be absent; height 0 then leads to the minimum of 10 lines.
    const std::optional<ScreenMetrics> screen = currentScreenMetrics();
    text->maxLines = _getMaxLines(screen ? screen->height : 0);
    text->textStyle = TextStyle{.color = 0xFF000000, .fontSize = 12, .fontFamily = std::string(kFixedFontFamily)};
    controls.push_back(std::move(text));

    // The button's own handler does nothing and returns an empty text; the work is done by the
    // icons it expands into, one per kind of example.
    GenControlPtr examples = GenControl::buttonFunction(
        TS::l("2902^Example Source Code"), [](GenControls, PageRef) -> Task<std::string> { co_return std::string(); },
        {.fieldName = "btnExampleSourceCode", .widthPercentage = 30});
    examples->expand = true;
    struct Kind {
        const char* label;
        const char* key;
        const char* icon;
        const char* type;
    };
    // key names the icon and its control, while type is what pluginExample looks up. The two can
    // differ: "menuItem" asks for the example "buildMenu".
    for (const Kind& k : {Kind{"71^Validate", "validateField", "check", "validate"},
                          Kind{"72^After Build", "afterBuildForm", "edit_document", "afterBuildUI"},
                          Kind{"73^Menu Item", "menuItem", "menu", "buildMenu"},
                          Kind{"2895^Can Save", "canSave", "help", "canSave"},
                          Kind{"2896^Before Save", "beforeSave", "save", "beforeSave"},
                          Kind{"1219^Function", "function", "functions", "function"},
                          Kind{"74^List/Form", "listForm", "list", "ListForm"}}) {
        std::string type = k.type;
        examples->expandIcons.emplace_back(
            GenIcon{k.icon, std::nullopt}, k.key, TS::l(k.label),
            [type](GenControls controls, PageRef) { return exampleInto(type, std::move(controls)); },
            std::string("btnExampleSourceCode_") + k.key);
    }
    controls.push_back(std::move(examples));

    // A deleted source gets the delete button under the label Undelete and nothing else to press:
    // returning here leaves out Verify and Save.
    if (source.deleted) {
        GenControlPtr undelete = GenControl::buttonDelete({.isIcon = false});
        undelete->label = TS::l("75^Undelete");
        controls.push_back(std::move(undelete));
        co_return controls;
    }
    Field::beginRow(controls);
    // The handler reads the controls passed at the moment of the press, so it checks the text as
    // edited, saved or not.
    controls.push_back(GenControl::buttonFunction(
        TS::l("157^Verify"),
        [](GenControls shown, PageRef context) { return verify(std::move(context), Field::stringGet(shown, kSourceCode)); },
        {.fieldName = "btnVerify", .showLoadingForValidate = true}));
    controls.push_back(GenControl::buttonSave({.isIcon = false}));
    controls.push_back(GenControl::buttonDelete({.isIcon = false}));
    Field::finishRow(controls);
    co_return controls;
}

Task<std::int64_t> UiGenNeskaPluginSource::genFormSave(GenRequest r) {
    lastError.clear();
    // An existing record is read again and only the form's fields are replaced, which keeps its
    // other stored values.
    Result<NeskaPluginSource> read =
        r.objectId != 0 ? NeskaPluginSourceLDAO::get(r.objectId) : NeskaPluginSourceLDAO::create();
    if (!read.ok()) {
        lastError = read.error();
        co_return 0;
    }
    NeskaPluginSource source = std::move(read).value();
    source.code = Field::stringGet(r.controls, "pluginCode");
    source.name = Field::stringGet(r.controls, "sourceName");
    source.memo = Field::stringGet(r.controls, kSourceCode);
    // The form has no active switch: saving an inactive source makes it active again, and Compile
    // then includes it.
    source.isActive = true;
    // The outer Result tells a failed read from a finished one, the inner optional tells whether a
    // record was found. Both cases refuse the save, with different messages.
    if (r.objectId == 0) {
        Result<std::optional<NeskaPluginSource>> same =
            NeskaPluginSourceLDAO::getByCode(NeskaPluginSourceLDAO::codeText(source));
        if (!same.ok()) {
            lastError = same.error();
            co_return 0;
        }
        if (same.value()) {
            lastError = TS::l("158^A source code with the same name already exists");
            co_return 0;
        }
    }
    // save answers with an empty text on success, so lastError doubles as the success flag for the
    // returned id.
    lastError = NeskaPluginSourceLDAO::save(source);
    co_return lastError.empty() ? source.id : 0;
}

Task<std::int64_t> UiGenNeskaPluginSource::genFormDelete(GenRequest r) {
    lastError.clear();
    if (r.objectId == 0) {
        lastError = "ERROR: UiGenNeskaPluginSource.genFormDelete requires objectId != 0";
        LogService::error(lastError);
        co_return 0;
    }
    Result<NeskaPluginSource> read = NeskaPluginSourceLDAO::get(r.objectId);
    if (!read.ok()) {
        lastError = read.error();
        co_return 0;
    }
    // delete_ works on the full record, hence the read before it; its answer is handled like that
    // of save.
    NeskaPluginSource source = std::move(read).value();
    lastError = NeskaPluginSourceLDAO::delete_(source);
    co_return lastError.empty() ? source.id : 0;
}

}  // namespace neska
