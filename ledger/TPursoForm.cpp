#include "TPursoForm.h"
#include "ui_TPursoForm.h"

#include "Connection.h"
#include "DataGrid.h"
#include "DatabaseCheck.h"
#include "DbNavigator.h"
#include "DatabaseSettings.h"
#include "ErrorHandler.h"
#include "FormDialog.h"
#include "LinkLabel.h"
#include "Localizer.h"
#include "NavigatorButton.h"
#include "Query.h"
#include "RecordsCheck.h"
#include "ServiceUnit.h"
#include "TAboutForm.h"
#include "TFilterForm.h"
#include "TInOutForm.h"
#include "TOptionsForm.h"
#include "TitleButton.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>

#include <utility>

using namespace Qt::StringLiterals;

TPursoForm *PursoForm = nullptr;

// The resources of a static library are linked in only when named.
static void initLedgerResources()
{
    Q_INIT_RESOURCE(ledger);
}

TPursoForm::TPursoForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , screenWidth([] { return QGuiApplication::primaryScreen()->geometry().width(); })
    , ui(std::make_unique<Ui::TPursoForm>())
{
    initLedgerResources();
    ui->setupUi(this);
    ui->Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    setPictures();

    MainADOConnection = new db::Connection(this);
    MainADOConnection->setConnectionString(db::DatabaseSettings::connectionString());
    MainADOConnection->open();
    DatabaseCheck::verify(*MainADOConnection);
    SummaryQuery = new db::Query(this);
    SummaryQuery->setConnection(MainADOConnection);
    SummaryQuery->setSql(balanceQueryLines());
    cxLocalizer1 = new Localizer(this);

    connectHandlers();
    // Unlike the show handler's, an error here leaves the constructor: start-up ends with it.
    FormCreate();
}

// The check's thread ends before the windows and the connection go.
TPursoForm::~TPursoForm() = default;

void TPursoForm::setPictures()
{
    ui->IncomeBtn->setIcon(TitleButton::glyphIcon(TitleButton::PagePlus, 16));
    ui->OutcomeBtn->setIcon(TitleButton::glyphIcon(TitleButton::PageMinus, 16));
    ui->FilterBtn->setIcon(TitleButton::glyphIcon(TitleButton::Funnel, 24));
    ui->TotalStatusImage->setPixmap(TitleButton::glyphPixmap(TitleButton::Speech, 16, devicePixelRatioF()));
}

void TPursoForm::connectHandlers()
{
    using EH = ErrorHandler;
    connect(ui->CloseBtn, &QAbstractButton::clicked, this, EH::guard(this, &TPursoForm::CloseBtnClick));
    connect(ui->MinimizeBtn, &QAbstractButton::clicked, this, EH::guard(this, &TPursoForm::MinBtnClick));
    connect(ui->MaximizeBtn, &QAbstractButton::clicked, this, EH::guard(this, &TPursoForm::MaximizeBtnClick));
    connect(ui->OptionsBtn, &QAbstractButton::clicked, this, EH::guard(this, &TPursoForm::OptionsBtnClick));
    connect(ui->FilterBtn, &QAbstractButton::clicked, this, EH::guard(this, &TPursoForm::FilterBtnClick));
    connect(ui->IncomeBtn, &QAbstractButton::clicked, this, EH::guard([this] { IncomeOutcomeBtnClick(ui->IncomeBtn); }));
    connect(ui->OutcomeBtn, &QAbstractButton::clicked, this, EH::guard([this] { IncomeOutcomeBtnClick(ui->OutcomeBtn); }));
    connect(ui->PursoLabelTop, &TitleLabel::clicked, this, EH::guard(this, &TPursoForm::AboutClick));
    connect(ui->PursoLabelTop, &TitleLabel::mouseMoved, this, EH::guard(this, &TPursoForm::PursoLabelTopMouseMove));
    connect(ui->PursoLabelTop, &TitleLabel::mouseLeft, this, EH::guard(this, &TPursoForm::PursoLabelTopMouseLeave));
}

void TPursoForm::FormCreate()
{
    const QString title = u"Purso "_s + QString::fromUtf16(AppVersion);
    // With an empty caption the window system names the window after the application.
    QCoreApplication::setApplicationName(title);
    ErrorHandler::setApplicationTitle(title);

    cxLocalizer1->setLanguage(u"Russian"_s);
    cxLocalizer1->setActive(true);
    cxLocalizer1->setLocale(Localizer::Russian);

    InitWidth = ui->MinimizeBtn->x() + ui->MinimizeBtn->width() + 6;
    InitHeight = ui->StatusText->y() + ui->StatusText->height() + 6;
    resize(InitWidth, InitHeight);

    // SummaryQuery opens with the first balance line, so that the time to the login window does
    // not grow with the records: the records check reads the first sums meanwhile.
    ensureBalanceIndex(MainADOConnection);
}

void TPursoForm::FormShow()
{
    const bool fullRights = !AddOnly;
    ui->OptionsBtn->setEnabled(fullRights);
    ui->OptionsBtn->setVisible(fullRights);
    applyReviewWindowRights(fullRights);
    UpdateBalans();
}

void TPursoForm::applyReviewWindowRights(bool fullRights)
{
    if (!FilterForm)
        return;
    FilterForm->cxDBNavigator1->button(DbNavigator::Delete)->setEnabled(fullRights);
    FilterForm->cxDBNavigator1->button(DbNavigator::Insert)->setEnabled(fullRights);
    FilterForm->FiltercxGrid->setDeleting(fullRights);
    FilterForm->FiltercxGrid->setEditing(fullRights);
    FilterForm->FiltercxGrid->setInserting(fullRights);
}

void TPursoForm::UpdateBalans()
{
    QString text = u"Вы вошли как <b>"_s + LinkLabel::escaped(shownUserName()) + u"</b><br>"_s;
    const BalanceSums sums = balanceSums();
    text += u"Баланс: <b>"_s + (sums.debt + sums.other).toString() + u"</b>"_s;
    if (sums.debt.units() != 0)
        text += u" в т.ч. сумма займов: <b>"_s + sums.debt.toString() + u"</b>"_s;
    ui->StatusText->setText(text);
}

BalanceSums TPursoForm::balanceSums()
{
    m_awaitingFirstBalance = false;
    // The check's sums hold while no connection, this one included, has changed the file since
    // the check began; they were read after that.
    const std::optional<BalanceSums> first = std::exchange(m_firstBalance, std::nullopt);
    if (first && MainADOConnection->version() == m_versionAtCheck)
        return *first;
    if (SummaryQuery->isActive())
        SummaryQuery->requery();
    else
        SummaryQuery->open();
    return readBalanceSums(*SummaryQuery);
}

// ---- The records check ----------------------------------------------------------------

void TPursoForm::startRecordsCheck()
{
    m_recordsCheck = std::make_unique<RecordsCheck>(MainADOConnection->filePath());
    m_versionAtCheck = MainADOConnection->version();
    m_awaitingFirstBalance = true;
    m_firstBalance.reset();
    connect(m_recordsCheck.get(), &RecordsCheck::balanceRead, this, &TPursoForm::takeFirstBalance, Qt::QueuedConnection);
    connect(m_recordsCheck.get(), &RecordsCheck::damageFound, this, &TPursoForm::recordsDamaged, Qt::QueuedConnection);
    connect(m_recordsCheck.get(), &RecordsCheck::failed, this, &ErrorHandler::showMessage, Qt::QueuedConnection);
    m_recordsCheck->start();
}

void TPursoForm::takeFirstBalance(qint64 debtUnits, qint64 otherUnits)
{
    if (m_awaitingFirstBalance)
        m_firstBalance = BalanceSums{db::Currency::fromUnits(debtUnits), db::Currency::fromUnits(otherUnits)};
}

void TPursoForm::recordsDamaged(const QString &message)
{
    // From now on the connection refuses every write, as when the engine itself finds damage.
    MainADOConnection->markDamaged();
    if (m_shown)
        ErrorHandler::showMessage(message);
    else
        Q_EMIT damagedBeforeLogin(message);
}

// The user's line keeps to the label's width, so that a long name never pushes the balance
// out of sight: the name is shortened with "…" instead.
QString TPursoForm::shownUserName() const
{
    const QFont plain = ui->StatusText->font();
    QFont bold = plain;
    bold.setBold(true);
    const int available = ui->StatusText->width() - QFontMetrics(plain).horizontalAdvance(u"Вы вошли как "_s);
    return QFontMetrics(bold).elidedText(UserName, Qt::ElideRight, available);
}

// ---- Title bar ------------------------------------------------------------------------

void TPursoForm::CloseBtnClick()
{
    close();
}

void TPursoForm::MinBtnClick()
{
    resize(ui->MaximizeBtn->x() + ui->MaximizeBtn->width() + 2, ui->TitleDragBar->height());
    ui->MaximizeBtn->show();
}

void TPursoForm::MaximizeBtnClick()
{
    ui->MaximizeBtn->hide();
    resize(InitWidth, InitHeight);
    const int screen = screenWidth();
    if (screen - x() < width())
        move(screen - width() - 1, y());
}

void TPursoForm::AboutClick()
{
    AboutForm->PageControl->setCurrentWidget(AboutForm->AboutTabSheet);
    AboutForm->exec();
}

void TPursoForm::PursoLabelTopMouseMove()
{
    ui->PursoLabelTop->setTextColor(Qt::yellow);
}

void TPursoForm::PursoLabelTopMouseLeave()
{
    ui->PursoLabelTop->setTextColor(Qt::white);
}

// ---- Buttons --------------------------------------------------------------------------

void TPursoForm::IncomeOutcomeBtnClick(QObject *sender)
{
    const int tag = sender->property("Tag").toInt();
    if (tag == 1) {
        InOutForm->InOutTitleLabel->setText(u"Доходы"_s);
        InOutForm->IsDebtLabel->setText(u"Это берём в кредит"_s);
    } else if (tag == 2) {
        InOutForm->InOutTitleLabel->setText(u"Расходы"_s);
        InOutForm->IsDebtLabel->setText(u"Это даём в долг"_s);
    }
    InOutForm->Tag = tag;
    // Window managers show the title label's text as the window's title.
    InOutForm->setWindowTitle(InOutForm->InOutTitleLabel->text());
    InOutForm->show();
    InOutForm->raise();
    InOutForm->activateWindow();
}

void TPursoForm::OptionsBtnClick()
{
    OptionsForm->exec();
}

void TPursoForm::FilterBtnClick()
{
    FilterForm->show();
    FilterForm->raise();
    FilterForm->activateWindow();
}

// ---- Window ---------------------------------------------------------------------------

void TPursoForm::setVisible(bool visible)
{
    // Centred before the window system first maps the window: a window moved while it is
    // being mapped may stand elsewhere than Qt believes, under some window managers.
    if (visible && !m_centred) {
        m_centred = true;
        FormDialog::centreOnScreen(this, QGuiApplication::primaryScreen());
    }
    QWidget::setVisible(visible);
}

void TPursoForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // The main window shows only after a login.
    m_shown = true;
    ErrorHandler::run([this] { FormShow(); });
}

void TPursoForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The gradient and its frame fill the window below the title bar at any size.
    const QRect body(0, ui->TitleDragBar->height(), width(), qMax(0, height() - ui->TitleDragBar->height()));
    ui->JvGradient1->setGeometry(body);
    ui->Bevel1->setGeometry(body);
}

void TPursoForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Closing the main window ends the program, though the entry or review window be open.
    if (event->isAccepted())
        QCoreApplication::quit();
}
