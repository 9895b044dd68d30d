#pragma once

#include <string>

namespace neska {

struct BaseOM;

// The attachments of records. Every table's delete asks canDelete, and the server same-key
// messages are built with _add.
class AttachmentLDAO {
public:
    // The rights check of every delete: "" when allowed, else the refusal.
    static std::string canDelete(const BaseOM& record);
    // The text with one more line "- label = value" when the local and server values agree,
    // else the text unchanged.
    static std::string _add(const std::string& text, const std::string& localValue, const std::string& serverValue,
                            const std::string& label);
};

}  // namespace neska
