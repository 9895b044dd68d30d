#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The page's single entry for commands: the record id (none for the commands that carry no id, so
// that a form never mistakes -1 for its record), the command text (none when the call only tells
// the page its record) and the control that issued it (null when none). A page accepts a second
// command before the first one ended: commands of one text start without waiting for each other.
using GenCommandHandler = std::function<Task<void>(std::optional<std::int64_t> objectId,
                                                   std::optional<std::string> command, GenControlPtr control)>;

// One field of a form, as it registers under its name.
struct GenFormField {
    // The field's rules on its current value: the first failing rule's message, none when valid.
    // Empty: the field has no rules.
    std::function<std::optional<std::string>()> validate;
    // Runs when the form saves, before any field is validated (a field shows its state there).
    std::function<void()> onSaved;
    // Takes the keyboard focus: the first field that failed a save.
    std::function<void()> focus;
};

// The fields of a form page, reached through its form key: each field registers under its name
// (a later field of the same name takes the name), validates its input and hands its value to its
// control. Window thread only.
class GenFormFields : public std::enable_shared_from_this<GenFormFields> {
public:
    // Ends its field's registration when dropped (unless another field took the name since).
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration();
        void reset();

    private:
        friend class GenFormFields;
        Registration(std::weak_ptr<GenFormFields> form, std::uint64_t id) : form_(std::move(form)), id_(id) {}
        std::weak_ptr<GenFormFields> form_;
        std::uint64_t id_ = 0;
    };

    virtual ~GenFormFields() = default;

    // The form must be held by a shared_ptr.
    [[nodiscard]] Registration registerField(std::string name, GenFormField field);
    bool hasField(const std::string& name) const;
    // None when no field has the name; else the field's message, "" when its input is valid.
    std::optional<std::string> validateField(const std::string& name) const;
    // The names in the order the fields registered.
    std::vector<std::string> fieldNames() const;

    // Runs every field's save hook, then every field's rules; when one fails, the first failing
    // field takes the focus and the answer is false (each field shows its own message).
    virtual bool validateAndSave();

private:
    struct Entry {
        std::uint64_t id = 0;
        std::string name;
        GenFormField field;
    };
    void unregister(std::uint64_t id);
    const Entry* find(const std::string& name) const;

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 0;
};

// A form key: the form of the page, or none (a list page, a card column).
using GenFormKey = std::weak_ptr<GenFormFields>;

}  // namespace neska
