/*
 * Builds the test's surroundings: the constructor makes the database file, makes its temporary
 * folder current and creates the global main window, and the destructor deletes that window and
 * restores the earlier directory.
 */
#include "LedgerFixture.h"

#include "TPursoForm.h"
#include "TestDatabase.h"

#include <QDir>

LedgerFixture::LedgerFixture(int userId, const QString &userName, bool addOnly)
    : m_previousDirectory(QDir::currentPath())
{
    TestDatabase::make(databasePath());
    QDir::setCurrent(m_dir.path());
    PursoForm = new TPursoForm;
    PursoForm->UserID = userId;
    PursoForm->UserName = userName;
    PursoForm->AddOnly = addOnly;
}

LedgerFixture::~LedgerFixture()
{
    delete PursoForm;
    PursoForm = nullptr;
    // Restored in the body, so it happens before the m_dir member is destroyed and its folder
    // removed.
    QDir::setCurrent(m_previousDirectory);
}

QString LedgerFixture::databasePath() const
{
    return m_dir.filePath(QStringLiteral("base.money2"));
}

std::unique_ptr<db::Connection> LedgerFixture::connect() const
{
    return TestDatabase::connect(databasePath());
}

TPursoForm *LedgerFixture::mainWindow() const
{
    return PursoForm;
}
