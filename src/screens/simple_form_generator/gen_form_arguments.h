#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/tools/dyn_value.h"

namespace neska {

struct GenControl;

// The named arguments a caller hands through to every screen operation of a page.
using GenArgs = std::map<std::string, DynValue>;

// The arguments of the list route "/gen_list".
struct GenListArguments {
    std::string tableName;
    std::string parentTableName;
    std::int64_t parentId = 0;
    // Opened to choose a record: choosing a card closes the list with the record's id.
    bool isSelect = false;
    bool hideMenu = false;
    std::string searchText;
    // The drop-down or text field that opened the list.
    std::shared_ptr<GenControl> control;
    std::optional<GenArgs> getArgs;

    // "tableName: T, parentTableName: P, parentId: N".
    std::string toString() const;
    bool operator==(const GenListArguments&) const = default;
};

// The arguments of the form route "/gen_form" and of the two start routes.
struct GenFormArguments {
    std::int64_t objectId = 0;
    std::string title;
    std::string tableName;
    std::string parentTableName;
    std::int64_t parentId = 0;
    std::optional<std::string> subForm;
    std::shared_ptr<GenControl> subFormControl;
    // The header controls of the list that opened the form; absent: the form page asks for them.
    std::optional<std::vector<std::shared_ptr<GenControl>>> searchControls;
    bool isSelect = false;
    bool hasTitleBar = false;
    std::optional<GenArgs> getArgs;
    // Where the form writes the id of the record it saved, for the list that opened it ("+"), so
    // that the list previews that record; null when nobody asks.
    std::shared_ptr<std::int64_t> savedId;

    // The same arguments for another record.
    GenFormArguments withObjectId(std::int64_t id) const {
        GenFormArguments a = *this;
        a.objectId = id;
        return a;
    }
    // Controls compare by identity.
    bool operator==(const GenFormArguments&) const = default;
};

// The arguments of the menu route "/gen_menu".
struct GenMenuArguments {
    std::string title;
    std::string childTableName;

    // "title: T, childTableName: M".
    std::string toString() const;
    bool operator==(const GenMenuArguments&) const = default;
};

// What a route carries: nothing, or the arguments of one of the three generic pages.
using RouteArguments = std::variant<std::monostate, GenListArguments, GenFormArguments, GenMenuArguments>;

}  // namespace neska
