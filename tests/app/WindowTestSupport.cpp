/*
 * Test doubles and helpers behind the window tests: a dialog service whose dialogs record what
 * they were asked and pop their replies from queues the test fills beforehand, writers for small
 * PNG pictures, byte snapshots of bitmaps, and a fixture that builds and shows one main window. In
 * SetUp the app folder is redirected and the fake dialogs installed before the window is
 * constructed, so both are in place from the window's first moment. OpenThroughDialog and
 * DropFiles drive the window as a user would, then pump the event loop so queued work has run
 * before the test checks results.
 */
#include "WindowTestSupport.h"

#include <cstring>

#include <QApplication>
#include <QDropEvent>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "app/AppFolder.h"
#include "app/ImageEnViewWidget.h"

namespace vellumor::test {

// Every call is recorded first, even with no answer queued; an empty queue answers kIdOk,
// otherwise replies are used in the order the test pushed them.
int TFakeDialogs::MessageBox(QWidget*, const QString& text, const QString& caption, int flags) {
    Messages.push_back({text, caption, flags});
    if (MessageAnswers.empty()) return kIdOk;
    const int answer = MessageAnswers.front();
    MessageAnswers.pop_front();
    return answer;
}

// A queued answer with an empty FileName stands for cancelling and is used up like any other, so
// the next queued answer goes to the following dialog.
std::optional<TOpenDialogResult> TFakeDialogs::RunOpenDialog(QWidget*, const TOpenDialogRequest& request) {
    OpenRequests.push_back(request);
    if (OpenAnswers.empty()) return std::nullopt;
    const TOpenDialogResult answer = OpenAnswers.front();
    OpenAnswers.pop_front();
    if (answer.FileName.isEmpty()) return std::nullopt;
    return answer;
}

std::optional<TSaveDialogResult> TFakeDialogs::RunSaveDialog(QWidget*, const TSaveDialogRequest& request) {
    ++SaveDialogRuns;
    SaveRequests.push_back(request);
    // The hook runs after the request is recorded and before any answer is taken, so it can change
    // what the request points at (its WriterParams, say) as a user would while the dialog is up.
    if (DuringSaveDialog) DuringSaveDialog(request);
    if (SaveAnswers.empty()) return std::nullopt;
    const TSaveDialogResult answer = SaveAnswers.front();
    SaveAnswers.pop_front();
    if (answer.FileName.isEmpty()) return std::nullopt;
    return answer;
}

// Here a queued std::nullopt is the cancel answer, unlike the name-based open and save fakes; if
// BeforeColorDialog throws, the request is already recorded but no answer is used.
std::optional<TColor> TFakeDialogs::RunColorDialog(QWidget*, const QString&, TColor initial) {
    ColorRequests.push_back(initial);
    if (BeforeColorDialog) BeforeColorDialog();
    if (ColorAnswers.empty()) return std::nullopt;
    auto answer = ColorAnswers.front();
    ColorAnswers.pop_front();
    return answer;
}

// The reference is taken before the unique_ptr is moved into the service, since after the move
// `fake` is empty.
TFakeDialogs& InstallFakeDialogs() {
    auto fake = std::make_unique<TFakeDialogs>();
    TFakeDialogs& ref = *fake;
    SetDialogService(std::move(fake));
    return ref;
}

QString WriteTestPicture(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // Example: pixel (40, 60) gets red 280 mod 256 = 24 and green 300 mod 256 = 44.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, 128));
    // A failed save marks the test failed but the path is still returned to the caller.
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

QString WriteScenePicture(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(40, 110, 190));
    sky.setColorAt(0.7, QColor(250, 190, 120));
    sky.setColorAt(1, QColor(255, 225, 170));
    p.fillRect(image.rect(), sky);
    // The gradient radius, 0.18 of the height, is larger than the drawn disc's 0.14, so the disc's
    // rim sits about 78 % of the way from the centre colour to the edge colour.
    QRadialGradient sun(width * 0.7, height * 0.55, height * 0.18);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(1, QColor(255, 200, 90));
    p.setBrush(sun);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(width * 0.7, height * 0.55), height * 0.14, height * 0.14);
    // Two hills, each closed along the bottom edge; the far one is drawn first so the darker near
    // one covers it.
    QPainterPath far;
    far.moveTo(0, height);
    far.cubicTo(width * 0.2, height * 0.55, width * 0.45, height * 0.75, width * 0.6, height * 0.7);
    far.cubicTo(width * 0.8, height * 0.62, width * 0.9, height * 0.8, width, height * 0.72);
    far.lineTo(width, height);
    p.setBrush(QColor(70, 90, 140));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(0, height);
    near.cubicTo(width * 0.25, height * 0.78, width * 0.5, height * 0.95, width, height * 0.85);
    near.lineTo(width, height);
    p.setBrush(QColor(30, 60, 70));
    p.drawPath(near);
    p.end();
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

std::vector<std::uint8_t> PixelBytes(const TIEBitmap& bitmap) {
    const std::uint8_t* bits = bitmap.Bits();
    // A bitmap with no pixel buffer gives an empty vector instead of a read through null;
    // otherwise BitsSize() bytes are copied from Bits().
    return bits ? std::vector<std::uint8_t>(bits, bits + bitmap.BitsSize()) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> AlphaBytes(const TIEBitmap& bitmap) {
    const TIEBitmap* alpha = bitmap.AlphaPlaneIfAny();
    // No alpha plane also gives an empty vector, so two bitmaps without alpha compare equal here.
    return alpha ? PixelBytes(*alpha) : std::vector<std::uint8_t>{};
}

void WindowTest::SetUp() {
    // A temporary folder that could not be made stops SetUp here, before its path is used.
    ASSERT_TRUE(dir_.isValid());
    // Each window reads and writes its own settings file.
    OverrideAppFolder(dir_.path());
    // dialogs_ borrows the object the service now owns; it is valid only while that fake stays
    // installed.
    dialogs_ = &InstallFakeDialogs();
    form_ = std::make_unique<TFrmVellumor>();
    form_->show();
    // Lets the events queued by show() run so the window is shown and laid out before the test
    // body starts.
    QCoreApplication::processEvents();
}

void WindowTest::TearDown() {
    // The window is destroyed while the fake is still installed; only then is the service cleared,
    // which leaves dialogs_ pointing at nothing.
    form_.reset();
    SetDialogService(nullptr);
}

void WindowTest::OpenThroughDialog(const QString& fileName, int frame) {
    // The answer is queued before the click, because the click's handler asks the fake for it.
    dialogs_->OpenAnswers.push_back(TOpenDialogResult{fileName, frame});
    QTest::mouseClick(form_->BtnOpen, Qt::LeftButton);
    QCoreApplication::processEvents();
}

void WindowTest::DropFiles(QWidget* target, const QStringList& fileNames) {
    // Neither event takes ownership of the mime data, so it is freed by hand once both events have
    // been sent.
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& name : fileNames) urls << QUrl::fromLocalFile(name);
    mime->setUrls(urls);
    // The drag-enter goes first, as in a real drag, so a widget that checks the data on enter has
    // done so before the drop arrives.
    const QPointF at(10, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    delete mime;
}

}  // namespace vellumor::test
