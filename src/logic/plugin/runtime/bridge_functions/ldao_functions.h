#pragma once

#include <string>

namespace neska {

// The two record look-ups of the plug-ins; each writes a failure to the plug-in console and answers "".
class LdaoFunctions {
public:
    // The code of the item with that local id; "" when there is none.
    static std::string getItemIdById(int64_t id);
    // The JSON text of the list of the document rows that use the item.
    static std::string getDocRowsByItemId(const std::string& itemId);
};

}  // namespace neska
