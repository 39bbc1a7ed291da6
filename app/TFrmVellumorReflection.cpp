// The reflection controls: each handler re-runs the build stages that depend on its control.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include "app/ColorSwatch.h"
#include "app/DialogService.h"
#include "app/DialogSettings.h"
#include "app/SideButton.h"
#include "app/SpinEdit.h"
#include "app/TFrmVellumor.h"

namespace vellumor {

int TFrmVellumor::GetReflectionSide() const {
    for (const TSideButton* button : {BtnLeft, BtnTop, BtnRight, BtnBottom})
        if (button->isChecked()) return button->property("Tag").toInt();
    return rsNone;
}

int TFrmVellumor::GetColorMode() const {
    if (RadioButtonH->isChecked()) return cmGray;
    if (RadioButtonBW->isChecked()) return cmBlackWhite;
    return cmColorful;
}

ReflectionParams TFrmVellumor::ReadReflectionParams() const {
    ReflectionParams p;
    p.Side = GetReflectionSide();
    p.BeginAlpha = TransparencyToAlpha(TrackBarTranBegin->value());
    p.EndAlpha = TransparencyToAlpha(100 - TrackBarTranEnd->value());
    p.SizePercent = 100 - TrackBarSize->value();
    p.Space = SpinEditSpc->value();
    p.Amplitude = SpinEditZF->value();
    p.WaveLength = SpinEditBC->value();
    p.Phase = SpinEditXW->value();
    p.ColorMode = GetColorMode();
    p.BackgroundColor = PanelBkColor->Color();
    p.ReflectionLayer = reflectionLayer_;
    p.WaveEnabled = CheckBoxWave->isChecked();
    p.KeepAlpha = !CheckBoxRemoveAlpa->isChecked();
    return p;
}

void TFrmVellumor::UpdatePercentLabels() {
    Label1->setText(QStringLiteral("%1%").arg(TrackBarTranBegin->value()));
    Label2->setText(QStringLiteral("%1%").arg(100 - TrackBarTranEnd->value()));
    Label9->setText(QStringLiteral("%1%").arg(100 - TrackBarSize->value()));
}

void TFrmVellumor::EnterStale() {
    imageLoaded_ = false;
    BtnSaveAs->setEnabled(false);
}

void TFrmVellumor::RunRebuild(const std::function<void()>& rebuild) {
    try {
        rebuild();
    } catch (...) {
        // A half-finished rebuild must not be worked on further or saved.
        EnterStale();
        throw;
    }
}

void TFrmVellumor::BtnLeftClick() {
    if (!CanActOnPicture()) return;
    RunRebuild([this] { BuildReflection(*display_, *sourceImage_, ReadReflectionParams()); });
}

void TFrmVellumor::TrackBarTranBeginChange() {
    UpdatePercentLabels();
    if (!CanActOnPicture()) return;
    RunRebuild([this] { RebuildReflectionLayer(*display_, *sourceImage_, ReadReflectionParams()); });
}

void TFrmVellumor::SpinEditSpcChange() {
    if (!CanActOnPicture()) return;
    RunRebuild([this] { RebuildBaseLayer(*display_, *sourceImage_, ReadReflectionParams()); });
}

void TFrmVellumor::CheckBoxRemoveAlpaClick() {
    if (!CanActOnPicture()) return;
    RunRebuild([this] { RebuildForAlphaChange(*display_, *sourceImage_, ReadReflectionParams()); });
}

void TFrmVellumor::PanelBkColorClick() {
    const std::optional<TColor> chosen = Dialogs().RunColorDialog(this, ColorDialog1->Title, PanelBkColor->Color());
    if (!chosen) return;
    PanelBkColor->SetColor(*chosen);
    CheckBoxRemoveAlpaClick();
}

}  // namespace vellumor
