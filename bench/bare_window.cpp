// The baseline of the idle measurement: a bare Qt Widgets window of the main
// window's size, doing nothing.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare window"));
  window.resize(1024, 614);
  window.show();
  return QApplication::exec();
}
