// The bare Qt Widgets application the whole-process start-up is measured
// against: a modal box with an OK button first, then one main window, as
// LinkDex shows them, and nothing else.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  {
    QDialog about;
    about.setWindowTitle("Bare about");
    auto* layout = new QVBoxLayout(&about);
    layout->addWidget(new QLabel("A bare window"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    layout->addWidget(buttons);
    about.exec();
  }
  QMainWindow window;
  window.setWindowTitle("Bare window");
  window.resize(1024, 614);
  window.show();
  return QApplication::exec();
}
