#pragma once

#include <functional>
#include <optional>
#include <type_traits>

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "base/services/log_service.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

namespace widget_from_future_detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
Task<void> fill(QPointer<QWidget> box, Task<T> future, std::function<QWidget*(const T&)> builder) {
    T value = co_await std::move(future);
    // The box may have gone with its page while the value was on its way.
    if (!box) co_return;
    if constexpr (IsOptional<T>::value) {
        if (!value.has_value()) co_return;
    }
    if (QWidget* shown = builder(value)) box->layout()->addWidget(shown);
}

}  // namespace widget_from_future_detail

// A view of a value still on its way: an empty box while the task has no answer (and when it
// answers an empty optional), then the builder's view of the answer.
template <typename T>
QWidget* widgetFromFuture(Task<T> future, std::function<QWidget*(const T&)> builder, QWidget* parent = nullptr) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    spawn(widget_from_future_detail::fill<T>(QPointer<QWidget>(box), std::move(future), std::move(builder)),
          [](const std::string& text) { LogService::error("A view's value could not be had: " + text); });
    return box;
}

}  // namespace neska
