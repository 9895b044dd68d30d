#pragma once

#include <string>

namespace neska {

// One entry of a menu: opens the list page or the form page of a screen.
struct GenMenuItem {
    enum class Kind { List, Form };

    Kind kind = Kind::Form;
    std::string tableName;
    std::string label;

    static GenMenuItem list(const std::string& tableName, const std::string& label) {
        return GenMenuItem{Kind::List, tableName, label};
    }
    static GenMenuItem form(const std::string& tableName, const std::string& label) {
        return GenMenuItem{Kind::Form, tableName, label};
    }
};

}  // namespace neska
