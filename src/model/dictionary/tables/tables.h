#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/dictionary/dic_table.h"

namespace neska {

// One dictionary of every stored table of a company folder, in the registry's order, so that
// code which treats all tables alike (the database schema, the table browser) can walk them.
// Constructing it constructs every dictionary, which also completes their field maps once the
// folder's database is ready.
class Tables {
public:
    Tables();

    // In the order of tableNames(), holding the tables whose dictionaries are registered.
    const std::vector<std::unique_ptr<DicTable>>& tables() const { return tables_; }
    const DicTable* find(std::string_view name) const;

    // Every stored table of a folder, in the registry's order (alphabetical by name).
    static const std::vector<std::string>& tableNames();

    // Drops this thread's dictionary field maps, the cached counts and field sizes and the option
    // flags, so that the next use rebuilds them from the open folder and the current language. Called
    // at login (once the folder's database is open), at logout and after a change of language.
    static void clearCaches();

private:
    std::vector<std::unique_ptr<DicTable>> tables_;
};

}  // namespace neska
