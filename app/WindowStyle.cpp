/*
 * Supplies the main window's look: conversions from TColor, the dialog fonts and a single style
 * sheet string. WindowStyleSheet first renders each palette constant to CSS rgb() text, then
 * appends rule blocks. The blocks address widgets by object name, such as #RzPanel1 or
 * #RzPageControl1, or by class. The %n placeholders in each block are filled through QString::arg,
 * which replaces the lowest-numbered ones in argument order. The result only takes effect once it
 * is applied to a widget, and it relies on those object names being set on the widgets.
 */
#include "app/WindowStyle.h"

#include <QFontDatabase>

namespace vellumor {

// The QColor is opaque, built from the red, green and blue channels that SplitColor yields.
QColor ToQColor(TColor color) {
    const RGB c = SplitColor(color);
    return QColor(c.r, c.g, c.b);
}

// For example, channels 255, 128, 0 give "rgb(255, 128, 0)".
QString CssColor(TColor color) {
    const RGB c = SplitColor(color);
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.r).arg(c.g).arg(c.b);
}

// Tahoma when it is installed, otherwise the system's general font; both are set to 8 points.
QFont DesignedFont() {
    QFont font;
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        font = QFont(QStringLiteral("Tahoma"));
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    }
    font.setPointSize(8);
    return font;
}

// Same font as DesignedFont, only bold.
QFont TitleFont() {
    QFont font = DesignedFont();
    font.setBold(true);
    return font;
}

QString WindowStyleSheet() {
    // Each colour is converted once here and reused by several blocks below.
    const QString window = CssColor(kWindowColor);
    const QString frame = CssColor(kFrameColor);
    const QString selStart = CssColor(kSelectionStart);
    const QString selEnd = CssColor(kSelectionEnd);
    const QString selFrame = CssColor(kSelectionFrame);
    const QString statusEnd = CssColor(kStatusGradientEnd);
    const QString statusBorder = CssColor(kStatusBorder);
    const QString mark = CssColor(kMarkStart);
    const QString separator = CssColor(kSeparatorColor);
    const QString groupStop = CssColor(kGroupGradientStop);

    QString css;
    // Only %1 is used here, so a single arg fills it.
    css += QStringLiteral("#FrmVellumor, #RzPanel2, #RzPanel3, #RzPanel7, #RzPanel8 { background: %1; }\n").arg(window);

    // Menu bar and our menus (other menus, such as the dialogs' context menus, keep the desktop look).
    css += QStringLiteral(
               "QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
               " color: white; border: none; padding: 1px 2px; }\n"
               "QMenuBar::item { background: transparent; color: white; padding: 3px 4px; margin: 1px 0px;"
               " border: 1px solid transparent; }\n"
               "QMenuBar::item:selected, QMenuBar::item:pressed { background: %1; border: 1px solid %3;"
               " color: black; }\n")
               .arg(selStart, selEnd, selFrame);
    // "vellumor--TAdvMenu" names the class vellumor::TAdvMenu; Qt style sheets write "::" in class
    // names as "--". In this block, %1 and %2 are the selection gradient, %3 the selection frame,
    // %4 the separator and %5 the top of the indicator's gradient.
    css += QStringLiteral(
               "vellumor--TAdvMenu { background: transparent; border: none; padding: 2px 0px; }\n"
               "vellumor--TAdvMenu::item { background: transparent; color: black; padding: 4px 26px 4px 30px;"
               " border: 1px solid transparent; margin: 0px 2px; }\n"
               "vellumor--TAdvMenu::item:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
               " border: 1px solid %3; color: white; }\n"
               "vellumor--TAdvMenu::item:disabled { color: #9aa1a8; }\n"
               "vellumor--TAdvMenu::item:disabled:selected { background: transparent; border: 1px solid transparent; }\n"
               "vellumor--TAdvMenu::separator { height: 1px; background: %4; margin: 3px 4px 3px 28px; }\n"
               "vellumor--TAdvMenu::icon { padding-left: 6px; }\n"
               "vellumor--TAdvMenu::indicator { width: 12px; height: 12px; left: 6px; border: 1px solid %3;"
               " border-radius: 6px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %5, stop:1 white); }\n"
               "vellumor--TAdvMenu::indicator:checked { image: url(:/icons/radio_mark.svg); }\n")
               .arg(selStart, selEnd, selFrame, separator, mark);

    // Top bar tool buttons.
    css += QStringLiteral(
               "#RzPanel1 QToolButton { border: 1px solid transparent; border-radius: 3px; background: transparent;"
               " color: black; padding: 2px; }\n"
               "#RzPanel1 QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1,"
               " stop:1 %2); border: 1px solid %3; color: white; }\n"
               "#RzPanel1 QToolButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2,"
               " stop:1 %1); border: 1px solid %3; color: white; }\n"
               "#RzPanel1 QToolButton:disabled { color: #8a9299; }\n")
               .arg(selStart, selEnd, selFrame);

    // Zoom bar buttons.
    css += QStringLiteral(
               "#RzPanel6 QToolButton { border: 1px solid transparent; border-radius: 3px; background: transparent; }\n"
               "#RzPanel6 QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white,"
               " stop:1 %1); border: 1px solid %2; }\n"
               "#RzPanel6 QToolButton:pressed { background: %1; border: 1px solid %2; }\n")
               .arg(selStart, selFrame);

    // Picture frame and zoom bar.
    css += QStringLiteral("#RzPanel4 { background: %1; border: 1px solid %2; }\n").arg(window, frame);
    // No arg call follows, since this rule has no placeholder.
    css += QStringLiteral("#RzPanel5, #RzPanel6 { background: transparent; }\n");

    // Status bar.
    css += QStringLiteral(
               "#RzStatusBar1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
               " border: none; border-top: 1px solid %3; }\n"
               "#RzStatusBar1::item { border: none; }\n"
               "#RzStatusPane1 { background: transparent; color: black; padding-left: 3px; }\n")
               .arg(window, statusEnd, statusBorder);

    // Settings pages.
    css += QStringLiteral(
               "#RzPageControl1::pane { border: 1px solid %1; background: %2; top: -1px; }\n"
               "#RzPageControl1 QTabBar::tab { height: 18px; padding: 0px 12px; margin-right: 2px;"
               " border: 1px solid %1; border-bottom: none; border-top-left-radius: 6px;"
               " border-top-right-radius: 6px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
               " stop:0 white, stop:1 %3); color: #3c5366; }\n"
               "#RzPageControl1 QTabBar::tab:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
               " stop:0 white, stop:0.5 %2, stop:1 %2); color: black; margin-bottom: -1px; }\n"
               "#RzPageControl1 QTabBar::tab:!selected { margin-top: 3px; }\n"
               "#RzPageControl1 QTabBar::tab:hover:!selected { background: qlineargradient(x1:0, y1:0, x2:0,"
               " y2:1, stop:0 white, stop:1 %4); }\n"
               "#TabSheet1, #TabSheet2 { background: %2; }\n")
               .arg(frame, window, groupStop, selStart);

    // Sliders: a slim 4-pixel track with a flat frame and our own thumb; no ticks.
    css += QStringLiteral(
               "#RzPageControl1 QSlider::groove:horizontal { height: 4px; background: %1; border: 1px solid %2; margin: 0px 5px; }\n"
               "#RzPageControl1 QSlider::handle:horizontal { image: url(:/icons/thumb.svg); width: 11px; height: 18px;"
               " margin: -8px -5px; }\n")
               .arg(window, frame);

    // Spin edits and check boxes keep the platform look, on the page colour.
    css += QStringLiteral("QLabel { background: transparent; }\n");
    // The selector matches only widgets whose dynamic property title compares equal to "true".
    css += QStringLiteral("QLabel[title=\"true\"], QCheckBox[title=\"true\"] { color: %1; font-weight: bold; }\n")
               .arg(CssColor(kTitleColor));

    // Progress bar on the picture area: flat, no text.
    css += QStringLiteral(
               "#PanelProgress { background: %1; border: none; }\n"
               "#ProgressBarPreview { background: %1; border: none; }\n"
               "#ProgressBarPreview::chunk { background: %2; }\n")
               .arg(window, selFrame);
    // The rules are joined in the order shown, one block per area of the window.
    return css;
}

}  // namespace vellumor
