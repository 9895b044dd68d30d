#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// How many documents, rows, items and third parties the folder holds and how many still wait for
// the server, the size of the folder's object-database file, and backup, reset and restore of that
// database (DbTools, on the window's thread, which holds the database it acts on). While no
// object database is open (the usual case: the folder runs on SQLite) the form says so and every
// button answers "Error " and the not-open text, changing nothing, settings included.
class UiGenDbBackupRestore : public GenListForm {
public:
    UiGenDbBackupRestore();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // The path of the folder's object-database file.
    static std::string dbFilePath(const std::string& dbName);
    // The buttons; "" or the text to show.
    static Task<std::string> backup(PageRef context);
    static Task<std::string> reset(std::int64_t unsynchronised, PageRef context);
    static Task<std::string> restore(GenControls controls, std::int64_t unsynchronised, PageRef context);
    // The reset's question for that many unsent elements (381, or 380 for none).
    static std::string resetQuestion(std::int64_t unsynchronised);
    // The restore's question (375, or 374 for none).
    static std::string restoreQuestion(std::int64_t unsynchronised);
};

}  // namespace neska
