#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

/// The application's default error handler: an error that leaves an event handler is shown in
/// an error box captioned with the application title, the rest of the handler is skipped, and
/// the program goes on.
///
/// Wrap each handler when connecting it:
///
///     connect(ui->AddBtn, &QAbstractButton::clicked, this, ErrorHandler::guard(this, &TInOutForm::AddBtnClick));
///     connect(box, &QComboBox::currentIndexChanged, this, ErrorHandler::guard([this] { FilterClick(); }));
///
/// The handler receives the signal's arguments when it accepts them, or none. Event handlers
/// (overrides that Qt calls) run their bodies under run(). Qt does not carry exceptions
/// through its event dispatch; Application (the QApplication of the program) catches what
/// would still get there, as a last resort.
class ErrorHandler
{
public:
    /// The caption of the error box; QGuiApplication::applicationDisplayName() until set.
    static void setApplicationTitle(const QString &title);
    static QString applicationTitle();

    /// Shows the error's text (the message of a db::DbError, else what()) in an error box
    /// owned by the active window.
    static void showException(const std::exception &error);
    static void showMessage(const QString &text);

    /// Runs `handler`; an exception it throws is shown and goes no further.
    template <typename Handler>
    static void run(Handler &&handler) noexcept
    {
        run([&] {
            std::forward<Handler>(handler)();
            return true;
        }, false);
    }

    /// run() for a handler with a result: the handler's, or `fallback` when it throws. For
    /// event handlers and filters, which Qt calls and no exception may leave:
    ///
    ///     return ErrorHandler::run([&]() -> bool { ... }, false);
    template <typename Handler, typename Result>
    static Result run(Handler &&handler, Result fallback) noexcept
    {
        try {
            return std::forward<Handler>(handler)();
        } catch (const std::exception &error) {
            showException(error);
        } catch (...) {
            showUnknown();
        }
        return fallback;
    }

    /// A slot that runs `handler` (a member function of `object`) under run().
    template <typename Object, typename Handler>
    static auto guard(Object *object, Handler handler)
    {
        return [object, handler](auto &&...args) {
            run([&] {
                if constexpr (std::is_invocable_v<Handler, Object *, decltype(args)...>)
                    std::invoke(handler, object, std::forward<decltype(args)>(args)...);
                else
                    std::invoke(handler, object);
            });
        };
    }

    /// A slot that runs any callable under run().
    template <typename Handler>
    static auto guard(Handler handler)
    {
        return [handler](auto &&...args) mutable {
            run([&] {
                if constexpr (std::is_invocable_v<Handler &, decltype(args)...>)
                    std::invoke(handler, std::forward<decltype(args)>(args)...);
                else
                    std::invoke(handler);
            });
        };
    }

private:
    static void showUnknown();
};
