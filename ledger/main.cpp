/*
 * Builds the application object, sets its window icon and runs StartUp.
 */
#include "Application.h"
#include "ProgramIcon.h"
#include "StartUp.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    QApplication::setWindowIcon(programIcon());
    return StartUp::run();
}
