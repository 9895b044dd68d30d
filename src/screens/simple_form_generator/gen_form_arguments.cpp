#include "screens/simple_form_generator/gen_form_arguments.h"

namespace neska {

std::string GenListArguments::toString() const {
    return "tableName: " + tableName + ", parentTableName: " + parentTableName +
           ", parentId: " + std::to_string(parentId);
}

std::string GenMenuArguments::toString() const { return "title: " + title + ", childTableName: " + childTableName; }

}  // namespace neska
