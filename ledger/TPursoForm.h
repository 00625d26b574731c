#pragma once

#include <QString>
#include <QWidget>

namespace db {
class Connection;
class Query;
}

/// The program's version text, from which the application title and the about window's
/// version label are built.
inline constexpr char16_t AppVersion[] = u"2.0";

/// The main window: a small borderless strip that owns the program's one database connection,
/// holds the login state, shows the balance line and opens the other windows.
class TPursoForm : public QWidget
{
    Q_OBJECT
public:
    /// Connects MainADOConnection to "base.money2" in the current directory; throws
    /// db::DbError when the file is missing or the database password is wrong.
    explicit TPursoForm(QWidget *parent = nullptr);
    ~TPursoForm() override;

    /// Requeries the balance and rewrites the status line.
    void UpdateBalans();

    // Login state, set once by the login window.
    int UserID = 0;
    QString UserName;
    bool AddOnly = false;

    int InitWidth = 0;
    int InitHeight = 0;

    db::Connection *MainADOConnection = nullptr;
    db::Query *SummaryQuery = nullptr;
};

extern TPursoForm *PursoForm;
