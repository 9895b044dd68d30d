#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace neska {

// Base and registry of the screen classes, found by their table (screen) name.
// The registry is process-wide and guarded.
class GenListForm {
public:
    virtual ~GenListForm() = default;

    virtual std::string tableName() const = 0;
    // A folder-specific screen is dropped when the folder is closed.
    virtual bool isFolderSpecific() const { return true; }
    // The record class (as its schema names it) that this screen's cards edit; empty when the
    // screen edits no records.
    virtual std::string recordClassName() const { return {}; }

    static void registerForm(std::shared_ptr<GenListForm> form);
    static std::shared_ptr<GenListForm> getRegistered(const std::string& tableName);
    static std::vector<std::string> registeredNames();
    static void clearRegisteredAll();
    static void clearRegisteredFolderSpecific();
};

}  // namespace neska
