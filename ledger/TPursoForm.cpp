#include "TPursoForm.h"

#include "Connection.h"
#include "DatabaseSettings.h"
#include "Query.h"

TPursoForm *PursoForm = nullptr;

TPursoForm::TPursoForm(QWidget *parent)
    : QWidget(parent)
{
    MainADOConnection = new db::Connection(this);
    MainADOConnection->setConnectionString(db::DatabaseSettings::connectionString());
    MainADOConnection->open();
    SummaryQuery = new db::Query(this);
    SummaryQuery->setConnection(MainADOConnection);
}

TPursoForm::~TPursoForm() = default;

void TPursoForm::UpdateBalans()
{
}
