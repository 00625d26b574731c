// The upgrader's button pressed in a process of its own, so that a test can kill it half-way:
//   purso-upgrade-runner <folder>                      presses it for <folder>, prints the boxes' texts
//   purso-upgrade-runner --make-former <file> <rows>   makes a former-version file with that many records
// It writes "pressing" on a line of its own just before the press.
#include "ModalAnswerer.h"
#include "TestDatabase.h"
#include "TForm2.h"

#include <QApplication>
#include <QPushButton>
#include <cstdio>

namespace {

void makeFormer(const QString &path, int rows)
{
    TestDatabase::make(path, TestDatabase::Shape::Former);
    auto connection = TestDatabase::connect(path);
    connection->execute(QStringLiteral(
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                            "INSERT INTO MoneyTable (WhoID, Data, qMoney, CategoryID, Reason) "
                            "SELECT 1 + i % 3, date('2010-01-01', '+' || (i % 3000) || ' days'), (i % 1000 - 400) * 10000, "
                            "1 + i % 4, 'запись ' || i FROM n"),
                        {rows});
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == u"--make-former") {
        makeFormer(args.at(2), args.at(3).toInt());
        return 0;
    }
    if (args.size() != 2)
        return 2;
    TForm2 form;
    form.setFolder(args.at(1));
    form.show();
    ModalAnswerer answerer;
    std::fputs("pressing\n", stdout);
    std::fflush(stdout);
    form.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    for (const QString &text : answerer.texts())
        std::printf("%s\n", qPrintable(text));
    return 0;
}
