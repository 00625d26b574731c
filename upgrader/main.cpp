#include "Application.h"
#include "RenovoIcon.h"
#include "TForm2.h"

int main(int argc, char *argv[])
{
    // No title of its own: message boxes of the error handler take the executable's name.
    Application app(argc, argv);
    Application::setWindowIcon(RenovoIcon::icon());

    TForm2 Form2;
    Form2.show();
    return app.exec();
}
