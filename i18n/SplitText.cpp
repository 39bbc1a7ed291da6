/*
 * Splits a text once at its first delimiter, putting the part after it ahead of the part before.
 */
#include "i18n/SplitText.h"

namespace vellumor {

void SplitText(const QString& text, const QString& delimiter, QStringList& lines) {
    lines.clear();
    const qsizetype at = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    if (at < 0) {
        lines << text;
        return;
    }
    lines << text.mid(at + delimiter.size()) << text.left(at);
}

}  // namespace vellumor
