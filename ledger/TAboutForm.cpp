#include "TAboutForm.h"
#include "ui_TAboutForm.h"

#include "ErrorHandler.h"
#include "LinkLabel.h"
#include "ModalResult.h"
#include "ProgramIcon.h"
#include "TPursoForm.h"

#include <QDesktopServices>
#include <QFile>
#include <QResizeEvent>
#include <QScreen>
#include <QUrl>

#include <utility>

TAboutForm *AboutForm = nullptr;

// The help text and the advert pictures live in a static library, whose resources are linked
// in only when named.
static void initAboutResources()
{
    Q_INIT_RESOURCE(about);
}

namespace {

const QString FormerVersionPage = QStringLiteral("http://old.example.org/purso132/");
const QString HomePage = QStringLiteral("http://www.example.com/");

TAboutForm::UrlOpener &urlOpener()
{
    static TAboutForm::UrlOpener opener;
    return opener;
}

} // namespace

TAboutForm::TAboutForm(QWidget *parent)
    : FormDialog(parent, Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::TAboutForm>())
{
    initAboutResources();
    ui->setupUi(this);
    PageControl = ui->PageControl;
    AboutTabSheet = ui->AboutTabSheet;
    AlsoTabSheet = ui->AlsoTabSheet;
    HelpTabSheet = ui->HelpTabSheet;

    // The page control and the close button keep their designed distances from the window's
    // right edge.
    m_pageControlMargin = width() - PageControl->width();

    setFallbackFonts();

    loadHelpText();
    connectHandlers();
    FormCreate();
}

TAboutForm::~TAboutForm() = default;

TAboutForm::UrlOpener TAboutForm::setUrlOpener(UrlOpener opener)
{
    return std::exchange(urlOpener(), std::move(opener));
}

void TAboutForm::connectHandlers()
{
    connect(ui->CloseBtn, &QAbstractButton::clicked, this,
            ErrorHandler::guard(this, &TAboutForm::CloseBtnClick));
    connect(PageControl, &QTabWidget::currentChanged, this,
            ErrorHandler::guard(this, &TAboutForm::PageControlChange));
    connect(ui->RegInfoLabel, &LinkLabel::linkClicked, this,
            ErrorHandler::guard(this, &TAboutForm::RegInfoLabelLinkClick));
    for (LinkLabel *label : {ui->JvLinkLabel2, ui->JvLinkLabel3, ui->JvLinkLabel4, ui->JvLinkLabel5}) {
        connect(label, &LinkLabel::linkClicked, this,
                [this, label](int linkNumber, const QString &linkText, const QString &linkParam) {
                    ErrorHandler::run([&] { AdvertLinkClick(label, linkNumber, linkText, linkParam); });
                });
    }
}

void TAboutForm::setFallbackFonts()
{
    // Any serif face is closer to the design than the default sans; the label then takes the
    // width of its caption, keeping its left edge.
    QFont nameFont = ui->Label1->font();
    nameFont.setStyleHint(QFont::Serif);
    ui->Label1->setFont(nameFont);
    ui->Label1->adjustSize();
}

void TAboutForm::loadHelpText()
{
    QFile file(QStringLiteral(":/about/help.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    ui->HelpMemo->setPlainText(text);
}

void TAboutForm::FormCreate()
{
    ui->IconImage->setPixmap(programIcon().pixmap(ui->IconImage->size()));
    ui->versionLabel->setText(QStringLiteral("Версия ") + QString::fromUtf16(AppVersion));
    AboutBaseWidth = 285;
    resize(AboutBaseWidth, height());
}

void TAboutForm::CloseBtnClick()
{
    done(mrOk);
}

void TAboutForm::PageControlChange()
{
    const bool helpShown = PageControl->currentWidget() == HelpTabSheet;
    resize(helpShown ? 2 * AboutBaseWidth : AboutBaseWidth, height());
}

void TAboutForm::AdvertLinkClick(LinkLabel *sender, int, const QString &, const QString &)
{
    openAddress(sender->property("hint").toString());
}

void TAboutForm::RegInfoLabelLinkClick(int, const QString &linkText, const QString &)
{
    if (linkText.contains(u'@')) {
        openAddress(QStringLiteral("mailto:") + linkText);
        return;
    }
    if (linkText.contains(u"Purso"))
        openAddress(FormerVersionPage);
    if (linkText.contains(u".com"))
        openAddress(HomePage);
}

void TAboutForm::openAddress(const QString &address)
{
    if (urlOpener())
        urlOpener()(address);
    else
        QDesktopServices::openUrl(QUrl(address)); // a missing browser or mail program is not our error
}

void TAboutForm::setVisible(bool visible)
{
    // The show handler fits the width, and the first showing centres the window, before the
    // window system maps it: a window moved while it is being mapped may stand elsewhere than
    // Qt believes, under some window managers. Having been moved, the dialog no longer
    // centres itself over its parent.
    if (visible && !isVisible()) {
        PageControlChange();
        if (!m_placed) {
            centreOnDesktop();
            m_placed = true;
        }
    }
    FormDialog::setVisible(visible);
}

void TAboutForm::resizeEvent(QResizeEvent *event)
{
    PageControl->resize(width() - m_pageControlMargin, PageControl->height());
    FormDialog::resizeEvent(event);
}

void TAboutForm::centreOnDesktop()
{
    QScreen *desktop = screen();
    if (!desktop)
        return;
    const QRect area = desktop->virtualGeometry();
    const int left = area.left() + area.width() / 2 - width() / 2;
    const int top = area.top() + area.height() / 2 - height() / 2;
    move(qMax(left, area.left()), qMax(top, area.top()));
}
