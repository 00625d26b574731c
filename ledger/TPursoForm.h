#pragma once

#include "BalanceSums.h"
#include "Connection.h"
#include "Currency.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Localizer;
class RecordsCheck;

namespace db {
class DataSet;
class Query;
}

namespace Ui {
class TPursoForm;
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
    /// Connects MainADOConnection to "base.money2" in the current directory and checks that
    /// the file holds the tables and columns of this version. Then sets the application title,
    /// the localiser, the working size and opens SummaryQuery. Throws db::DbError when any of
    /// that fails (a missing, damaged or foreign file, a wrong database password).
    explicit TPursoForm(QWidget *parent = nullptr);
    ~TPursoForm() override;

    /// Requeries the balance and rewrites the status line. The first time, it takes the sums
    /// that the records check has read meanwhile, if the file has not changed since.
    void UpdateBalans();

    /// Starts the check of the records on a thread of its own (RecordsCheck); start-up does so
    /// as the login window shows. Damage found before the main window has shown ends start-up
    /// (damagedBeforeLogin); found after, it is shown, and the connection takes no more writes.
    void startRecordsCheck();
    RecordsCheck *recordsCheck() const { return m_recordsCheck.get(); }

    // Login state, set once by the login window.
    int UserID = 0;
    QString UserName;
    bool AddOnly = false;

    int InitWidth = 0;
    int InitHeight = 0;

    db::Connection *MainADOConnection = nullptr;
    db::Query *SummaryQuery = nullptr;
    Localizer *cxLocalizer1 = nullptr;

    /// Where the screen's width comes from when the window is restored; the primary screen's
    /// width unless replaced (a test can pretend a screen of any size).
    std::function<int()> screenWidth;

    // Handlers.
    void FormCreate();
    void FormShow();
    void CloseBtnClick();
    void MinBtnClick();
    void MaximizeBtnClick();
    void AboutClick();
    void IncomeOutcomeBtnClick(QObject *sender);
    void OptionsBtnClick();
    void FilterBtnClick();
    void PursoLabelTopMouseMove();
    void PursoLabelTopMouseLeave();

    void setVisible(bool visible) override;

Q_SIGNALS:
    /// The records check found the file damaged while no one had logged in yet.
    void damagedBeforeLogin(const QString &message);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectHandlers();
    void setPictures();
    void applyReviewWindowRights(bool fullRights);
    QString shownUserName() const;
    BalanceSums balanceSums();
    void takeFirstBalance(qint64 debtUnits, qint64 otherUnits);
    void recordsDamaged(const QString &message);

    std::unique_ptr<Ui::TPursoForm> ui;
    bool m_shown = false;
    bool m_centred = false;
    std::unique_ptr<RecordsCheck> m_recordsCheck;
    // The first balance, read by the records check while the user logged in.
    bool m_awaitingFirstBalance = false;
    std::optional<BalanceSums> m_firstBalance;
    db::Connection::Version m_versionAtCheck;
};

extern TPursoForm *PursoForm;
