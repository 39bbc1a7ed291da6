// The window tests need one application object for the whole run, of the program's own class so
// that the default error report is in place.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/AppFolder.h"
#include "app/VellumorApplication.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    vellumor::TVellumorApplication app(argc, argv);
    // Settings files written by the windows under test stay out of the build folder.
    QTemporaryDir appFolder;
    vellumor::OverrideAppFolder(appFolder.path());
    return RUN_ALL_TESTS();
}
