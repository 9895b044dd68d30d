#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_menu_item.h"

namespace neska {

// Pieces shared by the menu builders: option entries, task entries, icons, and readings of the
// options and counts that never throw (a key the tables do not know counts as off, logged).
class UiMenuTools {
public:
    static constexpr ArgbColor kBlue = 0xFF1967D2;
    static constexpr ArgbColor kGreen = 0xFF388E3C;
    static constexpr ArgbColor kRed = 0xFFD32F2F;

    // A form entry titled with the option's label whose icon shows the option's state: a green
    // switch on, a red switch off.
    static GenMenuItem use(const std::string& formName, const std::string& optionKey, const std::string& argument = {});
    // The same on the form "SettingsToggle", the option key as argument.
    static GenMenuItem useToggle(const std::string& optionKey);

    // The task launcher's entry of a task, titled with the task's label or, without one, its code.
    static GenMenuItem task(std::optional<GenIcon> icon, const std::string& taskCode);
    static std::string taskTitle(const std::string& taskCode);

    // The import of the documents that the Peppol access point holds for the company: the task,
    // whether the main company receives documents over Peppol, and the launcher's entry.
    static constexpr const char* kImportPeppol = "process.ImportPeppol";
    static bool isPeppolReceiver();
    static std::string importPeppolTitle();
    static GenMenuItem importPeppol();

    static GenIcon icon(const std::string& name, std::optional<ArgbColor> color = std::nullopt);
    static bool isOn(const std::string& optionKey);
    static int64_t count(const std::string& countKey);
};

}  // namespace neska
