// Flow tests run the real program in-process under the offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/app.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  platform::startApplication(argc, argv);
  return RUN_ALL_TESTS();
}
