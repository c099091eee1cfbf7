// lumden: the desktop program. No command-line options; the directory it is
// started in is the program directory.
#include <QApplication>

#include "shell/gui/program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  lumden::gui::Program program;
  program.start();
  return QApplication::exec();
}
