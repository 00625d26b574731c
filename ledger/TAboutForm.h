#pragma once

#include "FormDialog.h"
#include <QString>

#include <functional>
#include <memory>

class LinkLabel;
class QTabWidget;

namespace Ui {
class TAboutForm;
}

/// The about and help window: the program's icon, version and credits, four other products of
/// the maker, and the user's guide.
///
/// Callers pick the page and show it modally:
///
///     AboutForm->PageControl->setCurrentWidget(AboutForm->HelpTabSheet);
///     AboutForm->exec();
///
/// It is 285 pixels wide, twice that on the help page so that the guide fits, and is centred on
/// the desktop the first time it shows only; later showings keep its place.
class TAboutForm : public FormDialog
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    ~TAboutForm() override;

    /// Opens a web or "mailto:" address; whether that succeeds is nobody's concern.
    using UrlOpener = std::function<void(const QString &address)>;
    /// Replaces the desktop's URL handler (tests record the addresses instead); an empty
    /// opener restores it. Returns the opener that was in place.
    static UrlOpener setUrlOpener(UrlOpener opener);

    QTabWidget *PageControl = nullptr;
    QWidget *AboutTabSheet = nullptr;
    QWidget *AlsoTabSheet = nullptr;
    QWidget *HelpTabSheet = nullptr;

    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void CloseBtnClick();
    void PageControlChange();
    void AdvertLinkClick(LinkLabel *sender, int linkNumber, const QString &linkText,
                         const QString &linkParam);
    void RegInfoLabelLinkClick(int linkNumber, const QString &linkText, const QString &linkParam);

    void connectHandlers();
    void setFallbackFonts();
    void loadHelpText();
    void centreOnDesktop();
    static void openAddress(const QString &address);

    std::unique_ptr<Ui::TAboutForm> ui;
    int AboutBaseWidth = 0;
    int m_pageControlMargin = 0;
    bool m_placed = false;
};

extern TAboutForm *AboutForm;
