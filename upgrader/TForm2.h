#pragma once

#include "Connection.h"
#include "Query.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class EarlierFile;

namespace Ui {
class TForm2;
}

/// The upgrader's one window: a short instruction and a button that turns the former
/// version's "base.money" beside the program into a current "base.money2".
class TForm2 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    /// The folder that holds "base.money" and receives "base.money2": the executable's
    /// folder unless set otherwise.
    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void Button1Click();

    /// The columns of a former table and a digest of its rows, which the upgrade keeps.
    struct TableRows
    {
        QStringList columns;
        QByteArray digest;
    };
    using FormerRows = QMap<QString, TableRows>;

    void fitInstructionText();
    QString formerFileFault(const QString &formerPath, FormerRows *rows);
    QString buildAndReplace(const QString &formerPath, const FormerRows &former, const QString &copyPath,
                            QStringList *kept);
    static QString earlierFileRefusal(const EarlierFile &earlier);
    static QString copyFailure(int error);
    QString upgradeCopy(const QString &copyPath, const FormerRows &former);
    void runStatements();
    void showError(const QString &text);

    std::unique_ptr<Ui::TForm2> ui;
    db::Connection Connection;
    db::Query Query;
    QString m_folder;
};
