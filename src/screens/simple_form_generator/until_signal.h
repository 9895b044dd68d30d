#pragma once

#include <utility>

#include <qcoro/qcorosignal.h>

#include "screens/simple_form_generator/task.h"

namespace neska {

// A flow's wait for a signal of obj (a dialog's answer, a picker's choice), answering what
// qCoro(obj, signal) answers; like the flow's other waits, it first ends the store's read scopes
// of the thread (detail::beforeFlowWait), so that no read transaction stays open while the
// user answers. A flow waits for a signal only through here.
template <typename T, typename Signal>
auto untilSignal(T* obj, Signal&& signal) {
    detail::beforeFlowWait("a flow's wait for a signal");
    return qCoro(obj, std::forward<Signal>(signal));
}

}  // namespace neska
