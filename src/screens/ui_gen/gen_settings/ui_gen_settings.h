#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// What every settings page shares: its flags, its title, the marks of a folder kept in step with
// the logistics back office, the save of its controls and the show-and-hide validators.
//
// A page's save is one transaction: its controls, then what the page stores besides them, all
// kept or none. Controls shown read-only (owned by the back office) are not written back, so that
// what the back office stored meanwhile stays. The export run starts only once everything is in.
class UiGenSettings {
public:
    static constexpr const char* kUpdateControls = "{CMD:UPDATE_CONTROLS}";

    // The flags of every settings page (a form of object id 0, never deleted).
    static void setStandardFlags(GenListForm& page);
    // The open folder is kept in step with the logistics back office.
    static bool isKeptInStep();

    // An option's label and explanation as the pages show them; where the option table has none,
    // the pages' own.
    static std::string optionLabel(const std::string& useKey);
    static std::string optionExplanation(const std::string& useKey);

    // Stores every control that is not read-only by its field name, then runs more, all in one
    // transaction of the folder; "" or the first failure (nothing kept then, the caches of what
    // was refused dropped).
    [[nodiscard]] static std::string store(const GenControls& controls, const std::function<std::string()>& more = {});
    // Starts the export run of a cloud folder (nothing elsewhere); "" or why it could not start.
    [[nodiscard]] static std::string startExport();
    // The page's answer to a save: 1 for "" and 0 otherwise, the text kept in lastError.
    static std::int64_t answer(GenListForm& page, std::string error);
    // The common save: store (with more), then the export run; the page's answer.
    static std::int64_t commonSave(GenListForm& page, const GenControls& controls,
                                   const std::function<std::string()>& more = {});
    // The save of a page that stores only its option switch, without an export run.
    static std::int64_t optionOnlySave(GenListForm& page, const GenControls& controls, const std::string& useKey);

    // A validator that applies the rule to the page's list and has the page redrawn.
    static GenValidate showHide(std::function<void(const GenControls&)> rule);
    // The switch's value becomes the visibility of the named controls.
    static void switchShows(const GenControls& controls, const std::string& switchName,
                            const std::vector<std::string>& shown);

    // A list setting: stored with a carriage return between codes, shown with ", ".
    static std::string listShown(const std::string& stored);
    static std::string listStored(const std::string& shown);
};

// The base of the settings pages: a title (a numbered text), controls built afresh on each
// opening (a failure while building shows as a text, never an empty page), and the common save.
class UiGenSettingsPage : public GenListForm {
public:
    UiGenSettingsPage(std::string formName, std::string title);

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;

protected:
    virtual GenControls buildControls(const GenRequest& r) = 0;
    // The page's save; base: the common save.
    virtual std::int64_t save(const GenControls& controls);

    std::string title_;
};

}  // namespace neska
