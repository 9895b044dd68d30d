/*
 * Turns whatever a generic page operation throws into an ordinary answer of the type its caller
 * expects. The operations that return a Task hand guarded two lambdas: one starts the UiGen
 * function of the same name, the other builds the answer for a failure. The three that return a
 * plain value catch for themselves. Both ways go through failureText, which words the exception
 * and logs it where needed. Save and delete also store the text in UiGen, since their 0 cannot
 * carry it.
 */
#include "screens/ui_gen/gen_controller_impl.h"

#include <exception>
#include <functional>

#include "base/services/log_service.h"
#include "screens/ui_gen/ui_gen.h"
#include "store/dao/base_dao.h"

namespace neska {

namespace {

// The text of what an operation threw, logged once: a data-access failure was logged where it
// happened.
std::string failureText(const std::string& tableName, const std::string& operation, std::exception_ptr thrown) {
    std::string what;
    bool logged = false;
    try {
        // Rethrowing is how the type behind an exception_ptr is found; the pointer must not be
        // null, as std::rethrow_exception requires an exception. The DaoException handler stands
        // first, because a broader handler above it could take the exception and the failure would
        // be logged a second time.
        std::rethrow_exception(thrown);
    } catch (const DaoException& e) {
        what = e.what();
        logged = true;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown error";
    }
    // For table "item", operation "genFormSave" and the message "disk full" this gives
    // "item.genFormSave: disk full".
    const std::string text = tableName + "." + operation + ": " + what;
    if (!logged) LogService::exception(text);
    return text;
}

// Runs one operation and answers its failure form for what it threw, at once or after a wait.
template <typename T>
Task<T> guarded(std::string tableName, std::string operation, std::function<Task<T>()> run,
                std::function<T(const std::string& tableName, const std::string& text)> onFailure) {
    // Keeps the exception beyond its handler. Success leaves by co_return, so the code after the
    // try is reached through the catch and the pointer is set when failureText rethrows it.
    std::exception_ptr thrown;
    try {
        // The call and the wait share one try: run() may throw before it has a task to return, and
        // the task may throw later, when it is resumed. The function object is a by-value
        // parameter, so it and its captures stay in this coroutine's frame during the wait.
        co_return co_await run();
    } catch (...) {
        thrown = std::current_exception();
    }
    const std::string text = failureText(tableName, operation, thrown);
    co_return onFailure(tableName, text);
}

}  // namespace

Task<std::string> GenControllerImpl::genListGetTitle(std::string tableName, GenRequest r) {
    // The lambda holds copies of the table name and the request, so it does not depend on this
    // function's parameters, which are gone once the task is returned.
    return guarded<std::string>(
        tableName, "genListGetTitle", [tableName, r] { return UiGen::genListGetTitle(tableName, r); },
        [](const std::string& tableName, const std::string&) {
        return tableName;
        });
}

Task<GenControls> GenControllerImpl::genListFirstControls(std::string tableName, GenRequest r) {
    return guarded<GenControls>(
        tableName, "genListFirstControls", [tableName, r] { return UiGen::genListFirstControls(tableName, r); },
        [](const std::string& tableName, const std::string& text) {
        return GenListForm(tableName).getErrorControls(text);
        });
}

Task<GenCards> GenControllerImpl::genListGetCards(std::string tableName, GenRequest r) {
    // The list view pages by 20, whatever its caller asks.
    r.count = 20;
    // The lambda copies r here, so the count has to be set before this point to reach UiGen.
    return guarded<GenCards>(
        tableName, "genListGetCards", [tableName, r] { return UiGen::genListGetCards(tableName, r); },
        [](const std::string& tableName, const std::string& text) {
        return GenListForm(tableName).getErrorCards(text);
        });
}

Task<GenCardPtr> GenControllerImpl::genListGetCard(std::string tableName, GenRequest r) {
    return guarded<GenCardPtr>(
        tableName, "genListGetCard", [tableName, r] { return UiGen::genListGetCard(tableName, r); },
        [](const std::string& tableName, const std::string& text) {
        return GenListForm(tableName).getErrorCard(text);
        });
}

Task<std::string> GenControllerImpl::genListNavigateBack(std::string tableName, GenRequest r) {
    return guarded<std::string>(
        tableName, "genListNavigateBack", [tableName, r] { return UiGen::genListNavigateBack(tableName, r); },
        [](const std::string&, const std::string& text) {
        return text;
        });
}

Task<std::string> GenControllerImpl::genFormGetTitle(std::string tableName, GenRequest r) {
    return guarded<std::string>(
        tableName, "genFormGetTitle", [tableName, r] { return UiGen::genFormGetTitle(tableName, r); },
        [](const std::string& tableName, const std::string&) {
        return tableName;
        });
}

Task<GenControls> GenControllerImpl::genFormGetControls(std::string tableName, GenRequest r) {
    return guarded<GenControls>(
        tableName, "genFormGetControls", [tableName, r] { return UiGen::genFormGetControls(tableName, r); },
        [](const std::string& tableName, const std::string& text) {
        return GenListForm(tableName).getErrorControls(text);
        });
}

Task<std::int64_t> GenControllerImpl::genFormSave(std::string tableName, GenRequest r) {
    return guarded<std::int64_t>(
        tableName, "genFormSave", [tableName, r] { return UiGen::genFormSave(tableName, r); },
        [](const std::string& tableName, const std::string& text) {
        // The text is stored before the 0 is returned, so a caller that sees 0 can ask for the
        // reason under the same table name.
        UiGen::setLastError(tableName, text);
        return std::int64_t{0};
        });
}

Task<std::int64_t> GenControllerImpl::genFormDelete(std::string tableName, GenRequest r) {
    return guarded<std::int64_t>(
        tableName, "genFormDelete", [tableName, r] { return UiGen::genFormDelete(tableName, r); },
        [](const std::string& tableName, const std::string& text) {
        UiGen::setLastError(tableName, text);
        return std::int64_t{0};
        });
}

Task<std::string> GenControllerImpl::genFormNavigateBack(std::string tableName, GenRequest r) {
    return guarded<std::string>(
        tableName, "genFormNavigateBack", [tableName, r] { return UiGen::genFormNavigateBack(tableName, r); },
        [](const std::string&, const std::string& text) {
        return text;
        });
}

Task<GenControls> GenControllerImpl::genPreviewGetControls(std::string tableName, GenRequest r) {
    return guarded<GenControls>(
        tableName, "genPreviewGetControls", [tableName, r] { return UiGen::genPreviewGetControls(tableName, r); },
        [](const std::string& tableName, const std::string& text) {
        return GenListForm(tableName).getErrorControls(text);
        });
}

Task<std::string> GenControllerImpl::genGetDropdownDisplay(std::string tableName, GenRequest r) {
    return guarded<std::string>(
        tableName, "genGetDropdownDisplay", [tableName, r] { return UiGen::genGetDropdownDisplay(tableName, r); },
        [](const std::string&, const std::string& text) {
        return text;
        });
}

Task<std::string> GenControllerImpl::genGetSearchCode(std::string tableName, GenRequest r) {
    return guarded<std::string>(
        tableName, "genGetSearchCode", [tableName, r] { return UiGen::genGetSearchCode(tableName, r); },
        [](const std::string&, const std::string& text) {
        return text;
        });
}

GenProperty GenControllerImpl::genGetProperty(const std::string& tableName) {
    try {
        return UiGen::genGetProperty(tableName);
    } catch (...) {
        // Called for its log entry; a GenProperty has to be returned, so the text is dropped and
        // the caller gets a default-constructed one.
        failureText(tableName, "genGetProperty", std::current_exception());
        return GenProperty{};
    }
}

std::vector<std::string> GenControllerImpl::genListTables(const std::string& tableName) {
    try {
        return UiGen::genListTables(tableName);
    } catch (...) {
        failureText(tableName, "genListTables", std::current_exception());
        return {};
    }
}

std::string GenControllerImpl::genLastError(const std::string& tableName) {
    try {
        return UiGen::genLastError(tableName);
    } catch (...) {
        // The answer is an error text anyway, so the failure of the lookup takes the place of the
        // stored text.
        return failureText(tableName, "genLastError", std::current_exception());
    }
}

}  // namespace neska
