#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TWaitForm;
}

/// A small window that says what the program is busy with while it cannot answer: shown before
/// a long piece of work on the user-interface thread, and gone with the object.
///
///     TWaitForm notice(TWaitForm::BuildingBalanceIndex);
///     notice.showAndPaint();
///     connection->execute(...);
class TWaitForm : public QWidget
{
    Q_OBJECT
public:
    enum Reason {
        BuildingBalanceIndex, ///< the balance index is being made at a file's first start
        FileBusy,             ///< another program holds the database file
    };

    explicit TWaitForm(Reason reason, QWidget *parent = nullptr);
    ~TWaitForm() override;

    /// Shows the window at the centre of the screen, with the wait cursor over it, and paints it
    /// at once: the work that follows keeps the event loop from doing so.
    void showAndPaint();

    QString text() const;

private:
    std::unique_ptr<Ui::TWaitForm> ui;
};
