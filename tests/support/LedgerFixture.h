#pragma once

#include "Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TPursoForm;

/// A ledger program's surroundings for a window test: a fresh "base.money2" (the shipped
/// tables and rows) in a temporary folder that is the current directory, and the main window
/// `PursoForm` connected to it, logged in as the given user. Other windows are the test's own.
///
///     LedgerFixture ledger;                       // Admin, full rights
///     TInOutForm form;                            // uses PursoForm->MainADOConnection
///     auto check = ledger.connect();              // a second connection to look at the file
class LedgerFixture
{
public:
    explicit LedgerFixture(int userId = 1, const QString &userName = QStringLiteral("Admin"), bool addOnly = false);
    ~LedgerFixture();

    QString databasePath() const;
    QString folder() const { return m_dir.path(); }
    std::unique_ptr<db::Connection> connect() const;
    TPursoForm *mainWindow() const;

private:
    QTemporaryDir m_dir;
    QString m_previousDirectory;
};
