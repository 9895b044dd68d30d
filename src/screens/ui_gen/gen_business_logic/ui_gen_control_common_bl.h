#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "screens/simple_form_generator/gen_control.h"

namespace neska {

// The parameter controls that several tasks share. A control starts with the value remembered
// for that task ("task_" + task code + "_" + field name); an empty task code reads and writes
// nothing, so the defaults are used.
class UiGenControlCommonBL {
public:
    using Choices = std::vector<std::pair<std::string, std::string>>;  // ordered: key, label

    static std::string settingKey(const std::string& taskCode, const std::string& fieldName);

    static GenControlPtr controlBoolean(const std::string& fieldName, const std::string& label,
                                        const std::string& taskCode);
    // "itemIdStartsWith", at most 100 characters.
    static GenControlPtr controlTextField(const std::string& label, const std::string& taskCode);
    // "first_column" over mapColumn, showing the labels; default the first document choice.
    static GenControlPtr controlColumn(const std::string& label, const std::string& taskCode);
    static GenControlPtr controlDate(const std::string& fieldName, const std::string& label,
                                     const std::string& taskCode);
    // The pop-up "journals" of one switch per journal of those types; its value the chosen codes
    // joined by ", ".
    static GenControls controlsJournals(const std::string& taskCode, const std::vector<std::string>& journalTypes);

    // The first-column choices: the document ones, then the item ones.
    static Choices mapColumnDocument();
    static Choices mapColumnItem();
    static Choices mapColumn();
    // The label of a choice, "" for a key that is none.
    static std::string columnLabel(const std::string& key);

    // Remembers the values of the task's parameter controls: "base." controls and the switches
    // inside a pop-up are skipped; a pop-up keeps its joined value. "" or the first failure.
    [[nodiscard]] static std::string saveValueControls(const GenControls& controls, const std::string& taskCode);
};

}  // namespace neska
