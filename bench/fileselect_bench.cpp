// The file selector opened on a folder of 200 files until every row has its
// icon and the dialog has been drawn, against Qt's stock dialog (its own
// icon provider, which reads files to guess their type) on the same folder,
// the two taking turns in one loop. Prints the median and range of each and
// of their ratio.
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageLogContext>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dlgpack/dlgpack.h"
#include "platform/names.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int FILES_PER_KIND = 50;
constexpr int ROUNDS = 21;

// 50 files each of .idx, .txt, .html and no name extension, removed at the end.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "linkdex-fileselect-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    for (int i = 0; i < FILES_PER_KIND; ++i) {
      const std::string n = std::to_string(i);
      std::ofstream(path_ + "/index" + n + ".idx") << std::string(240, 'x') << "\r\n";
      std::ofstream(path_ + "/notes" + n + ".txt") << "notes " << n << "\n";
      std::ofstream(path_ + "/page" + n + ".html") << "<html><body>" << n << "</body></html>\n";
      std::ofstream(path_ + "/plain" + n) << "no name extension " << n << "\n";
    }
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  int files() const { return 4 * FILES_PER_KIND; }

 private:
  std::string path_;
};

// While a file dialog runs: once its model lists every file of the folder
// with an icon, draws the dialog, notes the time and closes it.
class ListedCloser {
 public:
  ListedCloser(const Folder& folder) : folder_(folder) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(0);
  }
  Clock::time_point listed;
  bool done = false;

 private:
  void poll() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!model) return;
    const QModelIndex root = model->index(dialog->directory().absolutePath());
    if (model->rowCount(root) < folder_.files()) return;
    for (int row = 0; row < model->rowCount(root); ++row) {
      if (model->data(model->index(row, 0, root), Qt::DecorationRole).isNull()) return;
    }
    (void)dialog->grab();
    listed = Clock::now();
    done = true;
    timer_.stop();
    dialog->reject();
  }
  const Folder& folder_;
  QTimer timer_;
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double oursOnce(const Folder& folder) {
  ListedCloser closer(folder);
  std::string start = folder.path() + "/", name;
  const Clock::time_point begin = Clock::now();
  FILESELECT(start, name, "Read [Web Sites]", "*", 1024, 60, FILESELECT_OPEN);
  if (!closer.done) std::abort();
  return ms(closer.listed - begin);
}

double stockOnce(const Folder& folder) {
  ListedCloser closer(folder);
  const Clock::time_point begin = Clock::now();
  QFileDialog dialog(nullptr, QStringLiteral("Read [Web Sites]"),
                     QString::fromStdString(folder.path()));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.exec();
  if (!closer.done) std::abort();
  return ms(closer.listed - begin);
}

struct Spread {
  double median, low, high;
};
Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const Folder folder;
  // One of each first: the icon theme and type database load once a run.
  oursOnce(folder);
  stockOnce(folder);
  std::vector<double> ours, stock, ratio;
  for (int round = 0; round < ROUNDS; ++round) {
    double a, b;
    if (round % 2 == 0) {
      a = oursOnce(folder);
      b = stockOnce(folder);
    } else {
      b = stockOnce(folder);
      a = oursOnce(folder);
    }
    ours.push_back(a);
    stock.push_back(b);
    ratio.push_back(a / b);
  }
  const auto print = [](const char* what, const Spread& s, const char* unit) {
    std::printf("%-28s median %7.2f%s  range %.2f - %.2f\n", what, s.median, unit, s.low, s.high);
  };
  std::printf("%d rounds, %d files, one of each first\n", ROUNDS, folder.files());
  print("file selector", spreadOf(ours), " ms");
  print("Qt's stock dialog", spreadOf(stock), " ms");
  print("ratio selector / stock", spreadOf(ratio), "   ");
  return 0;
}
