// The widgets these tests build need an application object; the offscreen platform needs no display.
// With the window at hand it is the program's own, so errors reach the program's error report.
#include <gtest/gtest.h>

#include <QApplication>

#ifdef VELLUMOR_HAVE_APP
#include "app/VellumorApplication.h"
using TTestApplication = vellumor::TVellumorApplication;
#else
using TTestApplication = QApplication;
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TTestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
