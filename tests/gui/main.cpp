// The gui tests run on real widgets under Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/testing.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::keepTraceEvents(true);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
