#include "TWaitForm.h"
#include "ui_TWaitForm.h"

#include "FormDialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

TWaitForm::TWaitForm(Reason reason, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , ui(std::make_unique<Ui::TWaitForm>())
{
    ui->setupUi(this);
    ui->Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::WaitCursor);
    ui->WaitLabel->setText(reason == BuildingBalanceIndex
                               ? u"Подготовка файла базы данных к работе: строится индекс для строки баланса. "
                                 u"Это делается один раз и может занять несколько секунд."_s
                               : u"Файл базы данных занят другой программой. Ожидание…"_s);
}

TWaitForm::~TWaitForm() = default;

QString TWaitForm::text() const
{
    return ui->WaitLabel->text();
}

void TWaitForm::showAndPaint()
{
    FormDialog::centreOnScreen(this, QGuiApplication::primaryScreen());
    show();
    // The window system maps the window and asks for its first paint through events; a short
    // turn of them, without the user's input, gets the window on the screen.
    QElapsedTimer waited;
    waited.start();
    while (!isVisible() || waited.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    repaint();
}
