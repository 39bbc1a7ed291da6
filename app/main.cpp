/*
 * Starts the application, shows the main form, and runs the event loop.
 */
#include "app/TFrmVellumor.h"
#include "app/VellumorApplication.h"

int main(int argc, char** argv) {
    vellumor::TVellumorApplication app(argc, argv);
    vellumor::TFrmVellumor form;
    form.show();
    return app.exec();
}
