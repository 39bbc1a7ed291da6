// From a slider move to the repainted picture area, on a 6000 x 4000 picture: the transparency
// handler's stages (4, 5, 6, 7, 9) and a repaint at the fitted zoom. Also the repaint alone, at the
// fitted zoom and at real size, where only the visible part is converted.
// Run with QT_QPA_PLATFORM=offscreen (set by main when missing).
#include <memory>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "app/AppFolder.h"
#include "app/ImageEnViewWidget.h"
#include "app/TFrmVellumor.h"
#include "app/VellumorApplication.h"

namespace {

using vellumor::TFrmVellumor;

QTemporaryDir* workFolder = nullptr;
std::unique_ptr<TFrmVellumor> form;

QString BigPicture() {
    static QString path;
    if (!path.isEmpty()) return path;
    QImage image(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] = qRgb(x * 255 / 6000, y * 255 / 4000, (x ^ y) & 255);
    }
    path = workFolder->filePath(QStringLiteral("big.jpg"));
    image.save(path, "JPEG", 90);
    return path;
}

// One window with the big picture open, shared by the benchmarks.
TFrmVellumor& Window() {
    if (!form) {
        form = std::make_unique<TFrmVellumor>();
        form->show();
        QCoreApplication::processEvents();
        form->LoadPicture(BigPicture());
        QCoreApplication::processEvents();
        if (!form->ImageLoaded()) qFatal("the benchmark picture did not open");
    }
    return *form;
}

void Repaint(TFrmVellumor& form) {
    form.ImageEnDis->viewport()->repaint();
}

void BM_SliderToRepaintedScreen(benchmark::State& state) {
    TFrmVellumor& form = Window();
    form.ImageEnDis->SetZoom(100);
    form.BtnFitClick();
    QCoreApplication::processEvents();
    int position = 10;
    for (auto _ : state) {
        position = position == 10 ? 11 : 10;
        form.TrackBarTranBegin->setValue(position);
        Repaint(form);
    }
    state.counters["zoom_percent"] = form.ImageEnDis->Zoom();
}
BENCHMARK(BM_SliderToRepaintedScreen)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_RepaintFitted(benchmark::State& state) {
    TFrmVellumor& form = Window();
    form.BtnFitClick();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        form.DisplayDocument().Update();  // forget the cached picture
        Repaint(form);
    }
}
BENCHMARK(BM_RepaintFitted)->Unit(benchmark::kMillisecond);

void BM_ScrollAtRealSize(benchmark::State& state) {
    TFrmVellumor& form = Window();
    form.BtnRealClick();
    QCoreApplication::processEvents();
    QScrollBar* bar = form.ImageEnDis->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = (value + 97) % bar->maximum();
        bar->setValue(value);
        Repaint(form);
    }
}
BENCHMARK(BM_ScrollAtRealSize)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    vellumor::TVellumorApplication app(argc, argv);
    QTemporaryDir folder;
    workFolder = &folder;
    // Keep the window's settings file away from the build folder.
    vellumor::OverrideAppFolder(folder.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    form.reset();
    return 0;
}
