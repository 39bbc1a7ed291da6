#pragma once
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "imaging/Color.h"
#include "imaging/TIEBitmap.h"

namespace vellumor {

class TImageEnView;

enum TFlipDirection : std::uint8_t { fdHorizontal = 0, fdVertical = 1 };
inline constexpr TFlipDirection FlipHorizontal = fdHorizontal;
inline constexpr TFlipDirection FlipVertical = fdVertical;

// The processing object of a view: every operation works on the view's CurrentBitmap, whole,
// inside one frame (image-layer check, pixel-format gate, optional undo copy, the operation, the
// view's Update and change notification, progress 100 and finish).
class TImageEnProc {
public:
    explicit TImageEnProc(TImageEnView& view) : view_(view) {}

    bool AutoConvertFormat = true;
    // Undo copies cost a full copy of the picture per step and nothing reads them: off by default.
    bool AutoUndo = false;
    int UndoLimit = 1;
    std::function<void(int percent)> OnProgress;
    std::function<void()> OnFinishWork;

    TColor Background() const;
    TImageEnView& View() { return view_; }
    // Recorded undo copies, newest last (caption, picture).
    const std::deque<std::pair<std::string, TIEBitmap>>& UndoList() const { return undo_; }

    // Canvas resize with anchors 0 left/top, 1 centre, 2 right/bottom.
    void ResizeCanvas(int newWidth, int newHeight, int horizontalAnchor, int verticalAnchor, int fillAlpha);
    void Flip(TFlipDirection direction);
    void MakeGray();
    void MakeMonochrome();
    void Wave(int amplitude, int waveLength, int phase, bool radialScale);
    void SetAlphaForColorRange(std::uint8_t alpha, RGB low, RGB high);

    // --- the frame, for operations ---
    // The current bitmap; EIEException "Active layer does not contain bitmap" when the current
    // layer holds none.
    TIEBitmap& CheckedBitmap();
    // Runs the image-layer check and the pixel-format gate (empty `accepted` = any format) and
    // records the undo copy. Returns null when the format is refused (AutoConvertFormat off).
    TIEBitmap* BeginOperation(std::initializer_list<TIEPixelFormat> accepted,
                              const std::function<std::string()>& undoCaption);
    void EndOperation();
    void ReportProgress(int percent) const {
        if (OnProgress) OnProgress(percent);
    }
    bool HasProgressHandler() const { return bool(OnProgress); }

private:
    void RecordUndo(const std::string& caption, const TIEBitmap& bitmap);

    TImageEnView& view_;
    std::deque<std::pair<std::string, TIEBitmap>> undo_;
};

}  // namespace vellumor
