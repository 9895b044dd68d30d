#pragma once

#include <string>
#include <vector>

namespace neska {

// One built-in invoice layout.
struct InvoiceTemplate {
    std::string name;
    std::string label;  // translated when the list is made
};

class InvoiceTemplates {
public:
    // The built-in layouts in display order; the address layouts and the receipt are not offered
    // in a local-only or DBF-bridged folder. A new list at each call.
    static std::vector<InvoiceTemplate> templates();
    // The name of the first layout of that list.
    static std::string getTemplateName();
};

}  // namespace neska
