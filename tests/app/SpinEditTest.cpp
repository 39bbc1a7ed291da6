// The spin edits keep whole numbers inside their range, also while typing.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/SpinEdit.h"

namespace vellumor {
namespace {

// Uses the same range as the Space spin edit. selectAll() makes the first typed key replace the
// starting "0" instead of adding to it.
class SpinEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        spin_.setRange(-500, 500);
        spin_.setValue(0);
        spin_.show();
        spin_.selectAll();
    }
    TRzSpinEdit spin_;
};

TEST_F(SpinEditTest, TypedNumbersTakeEffectAtOnceAndNeverLeaveTheRange) {
    QSignalSpy changes(&spin_, &QSpinBox::valueChanged);
    // Typing the digits one by one gives 5, 50 and 500, each emitted at once. The fourth and fifth
    // digits would give 5000 and 50000; these are held at 500, so no emitted value passes the
    // maximum.
    QTest::keyClicks(&spin_, QStringLiteral("50000"));
    EXPECT_EQ(spin_.value(), 500);
    ASSERT_FALSE(changes.isEmpty());
    for (const QList<QVariant>& change : changes) EXPECT_LE(change[0].toInt(), 500);
    EXPECT_EQ(changes.first()[0].toInt(), 5);
}

TEST_F(SpinEditTest, NegativeNumbersWithALeadingSign) {
    // After -499 the last 9 would give -4999, below -500. Both the value and the text stay at -499
    // rather than jumping to the bound.
    QTest::keyClicks(&spin_, QStringLiteral("-4999"));
    EXPECT_EQ(spin_.value(), -499);
    EXPECT_EQ(spin_.text(), QStringLiteral("-499"));
}

TEST_F(SpinEditTest, LettersAreRefused) {
    spin_.setValue(12);
    spin_.selectAll();
    QTest::keyClicks(&spin_, QStringLiteral("ab"));
    EXPECT_EQ(spin_.value(), 12);
}

// Backspace deletes the selected text. The empty field reads as 0 but is not refilled with a "0".
TEST_F(SpinEditTest, BlankReadsAsZeroAndStaysBlank) {
    spin_.setValue(37);
    spin_.selectAll();
    QTest::keyClick(&spin_, Qt::Key_Backspace);
    EXPECT_EQ(spin_.value(), 0);
    EXPECT_TRUE(spin_.text().isEmpty());
}

// Arrow keys step by one and page keys by ten: 0, then 1, then 11, then back to 1 and 0.
TEST_F(SpinEditTest, StepsOfOneAndTen) {
    spin_.setValue(0);
    QTest::keyClick(&spin_, Qt::Key_Up);
    EXPECT_EQ(spin_.value(), 1);
    QTest::keyClick(&spin_, Qt::Key_PageUp);
    EXPECT_EQ(spin_.value(), 11);
    QTest::keyClick(&spin_, Qt::Key_PageDown);
    QTest::keyClick(&spin_, Qt::Key_Down);
    EXPECT_EQ(spin_.value(), 0);
}

TEST_F(SpinEditTest, ValuesSetByTheProgramAreBroughtIntoTheRange) {
    spin_.setValue(900);
    EXPECT_EQ(spin_.value(), 500);
    spin_.setValue(-901);
    EXPECT_EQ(spin_.value(), -500);
}

}  // namespace
}  // namespace vellumor
