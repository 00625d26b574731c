#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class Localizer;

namespace db {
class Connection;
class Currency;
class Query;
}

namespace Ui {
class TPursoForm;
}

/// The program's version text, from which the application title and the about window's
/// version label are built.
inline constexpr char16_t AppVersion[] = u"2.0";

/// Stores `value` into the debt sum when `isDebt` is set, otherwise into the other sum,
/// replacing what the sum held.
void PutGroupSum(db::Currency &debtSum, db::Currency &otherSum, bool isDebt, db::Currency value);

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

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectHandlers();
    void setPictures();
    void applyReviewWindowRights(bool fullRights);
    QString shownUserName() const;

    std::unique_ptr<Ui::TPursoForm> ui;
    bool m_centred = false;
};

extern TPursoForm *PursoForm;
