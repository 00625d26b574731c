#pragma once

#include <functional>

class TLoginForm;

/// The program's main block: creates the six windows, starts the check of the records and
/// shows the login window meanwhile; when the login succeeds, runs the message loop, which
/// shows the main window. The application object must exist before.
///
///     Application app(argc, argv);
///     return StartUp::run();
namespace StartUp {

/// Runs the program and returns its exit code: 0 after the message loop or a refused login,
/// 1 when a window cannot be created (a missing, damaged or foreign database file, one of the
/// former version, a wrong database password) or when the records check finds the file damaged
/// before anyone has logged in, after one error box that says so.
/// `beforeLogin`, when given, is called with the login window just before it is shown
/// modally (a test answers the window from there).
int run(const std::function<void(TLoginForm *)> &beforeLogin = {});

} // namespace StartUp
